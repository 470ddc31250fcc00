// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountingWait.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/WriterStaging.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace files = platform::files;
using files::AtomicFile;
using platform::Failure;
using platform::FailureCode;

namespace {

// Runs the operation and expects it to be refused as read-only. The path is compared letter for
// letter, so the failure has to name the file as the caller wrote it, C:\LOGO.SYS in capitals
// included. An operation that returns normally is a test failure too.
void expectReadOnlyFailure(const std::function<void()>& operation, const std::string& path) {
    try {
        operation();
        ADD_FAILURE() << "a read-only " << path << " was written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied) << failure.what();
        EXPECT_EQ(failure.path(), path);
        EXPECT_NE(failure.description().find("read-only"), std::string::npos) << failure.what();
    }
}

// Gives the number of a process that has ended. Waiting for the child matters, because until then
// it would remain as a zombie and its number would still count as in use. The child leaves by
// _exit so that it runs none of the exit handlers it inherited from the test program.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Each behaviour holds whether the new content is staged in an unnamed file or, as on file
// systems without them, under a partial file's name.
class WriterTest : public SandboxTest, public testing::WithParamInterface<bool> {
protected:
    // The way of staging is chosen before any file is written through the code under test. Both
    // files start with known contents, so a test can tell the old startup from the copied one.
    void SetUp() override {
        files::allowUnnamedStaging(GetParam());
        writeFile(sandbox.driveC() / "Vantrel" / "logow.sys", "new shutdown");
        writeFile(startup(), "old startup");
    }
    // The switch outlives the fixture object, so it is set back for the tests that run after this
    // one.
    void TearDown() override { files::allowUnnamedStaging(true); }
    fs::path startup() const { return sandbox.driveC() / "logo.sys"; }
    static void copyToStartup() { files::copy("c:\\vantrel\\logow.sys", "c:\\logo.sys"); }
};

INSTANTIATE_TEST_SUITE_P(Staging, WriterTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& staging) {
                             return staging.param ? "Unnamed" : "Named";
                         });

TEST_P(WriterTest, NamesNothingButThePartialFileWhileWriting) {
    AtomicFile replacement("c:\\logo.sys");
    replacement.write(bytesOf("half"));
    // Vantrel and logo.sys are there from the start. An unnamed staging file adds no name, which
    // leaves 2, while a named one appears beside them as the third.
    EXPECT_EQ(namesIn(sandbox.driveC()).size(), GetParam() ? 2u : 3u);
    replacement.commit();
    EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
    EXPECT_EQ(readFile(startup()), "half");
}

// The two spellings name one file. Emptying the target before the source was read would lose the
// content, so the copy has to leave it as it is.
TEST_P(WriterTest, ACopyOntoItselfStaysIntact) {
    files::copy("c:\\logo.sys", "C:\\LOGO.SYS");
    EXPECT_EQ(readFile(startup()), "old startup");
    EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
}

// Replacing or deleting a file needs write permission only for its folder, so the system alone
// would let both happen. The refusal has to come from looking at the file's own mode, and none of
// these modes has a write bit.
TEST_P(WriterTest, ReadOnlyTargetsAreNeitherReplacedNorDeleted) {
    for (const unsigned mode : {0444u, 0400u, 0555u, 0000u}) {
        SCOPED_TRACE(mode);
        fs::permissions(startup(), fs::perms(mode));
        expectReadOnlyFailure(copyToStartup, "c:\\logo.sys");
        expectReadOnlyFailure([] { files::remove("C:\\LOGO.SYS"); }, "C:\\LOGO.SYS");
        // Creating the writer is already refused, before any content is given to it. Here the
        // failure carries the host path, as that is what the caller passed.
        expectReadOnlyFailure([&] { AtomicFile::atHostPath(startup()); }, startup().string());
        EXPECT_EQ(modeOf(startup()), mode);
        // Mode 0000 would keep the file from being read below, so the owner's permissions are
        // given back first.
        fs::permissions(startup(), fs::perms(0600));
        EXPECT_EQ(readFile(startup()), "old startup");
        EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
    }
}

TEST_P(WriterTest, AReplacedFileKeepsItsModeAndAProgramGainsItsExecuteBits) {
    // New files depend on the umask, so it is fixed here: 0666 without 022 is 0644 for data, and
    // 0777 without 022 is 0755 for a program.
    const ScopedUmask mask(022);
    const fs::path source = sandbox.driveC() / "Vantrel" / "logow.sys";
    struct Case {
        std::optional<unsigned> oldMode;  // none: a new file
        AtomicFile::Kind kind;
        unsigned mode;
    };
    // A program gains execute bits only where there are read bits: 0644 becomes 0755, but 0600
    // becomes 0700 and not 0711. Data keeps the old mode unchanged, even 0200, which its owner
    // cannot read.
    const Case cases[] = {
        {0600, AtomicFile::Kind::Data, 0600},
        {0640, AtomicFile::Kind::Data, 0640},
        {0604, AtomicFile::Kind::Data, 0604},
        {0755, AtomicFile::Kind::Data, 0755},
        {0200, AtomicFile::Kind::Data, 0200},
        {0644, AtomicFile::Kind::Program, 0755},
        {0600, AtomicFile::Kind::Program, 0700},
        {std::nullopt, AtomicFile::Kind::Data, 0644},
        {std::nullopt, AtomicFile::Kind::Program, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The file of the case before is removed, so that its mode cannot carry over and the cases
        // without an old mode really start without a file.
        fs::remove(startup());
        if (c.oldMode) {
            writeFile(startup(), "old startup");
            fs::permissions(startup(), fs::perms(*c.oldMode));
        }
        files::copyHostFile(source, startup(), c.kind);
        EXPECT_EQ(modeOf(startup()), c.mode);
        fs::permissions(startup(), fs::perms(0600));  // 0200 is no read permission
        EXPECT_EQ(readFile(startup()), "new shutdown");
    }
}

// Replacing by a rename would put a regular file where the link was. The links therefore have to
// be followed to the end, and the new file has to take the place of the last name.
TEST_P(WriterTest, ASymlinkStaysAndTheFileItNamesIsReplacedInItsOwnFolder) {
    const fs::path elsewhere = sandbox.root() / "elsewhere";
    writeFile(elsewhere / "real.sys", "old real");
    writeFile(elsewhere / "chained.sys", "old chained");
    writeFile(elsewhere / "protected.sys", "old protected");
    fs::permissions(elsewhere / "protected.sys", fs::perms(0444));
    fs::remove(startup());
    // A relative link counts from the folder it lies in, not from the working directory, so
    // following it has to start there.
    fs::create_symlink("../../../elsewhere/real.sys", startup());
    fs::create_directories(sandbox.driveC() / "Windows");
    // This makes a chain of two links, the first absolute and the second relative to elsewhere.
    // Both have to survive, and only chained.sys at the end gets the new content.
    fs::create_symlink(elsewhere / "link.sys", sandbox.driveC() / "Windows" / "LOGOW.SYS");
    fs::create_symlink("chained.sys", elsewhere / "link.sys");
    // There is no new.sys yet. Writing through a link that leads nowhere has to make the file it
    // names.
    fs::create_symlink("../../../elsewhere/new.sys", sandbox.driveC() / "logos.sys");
    fs::create_symlink(elsewhere / "protected.sys", sandbox.driveC() / "protected.sys");

    copyToStartup();
    files::copy("c:\\vantrel\\logow.sys", "c:\\windows\\logow.sys");
    files::copy("c:\\vantrel\\logow.sys", "c:\\logos.sys");
    // The read-only file is the one behind the link, but the failure names the link, which is the
    // path the caller gave.
    expectReadOnlyFailure([] { files::copy("c:\\vantrel\\logow.sys", "c:\\protected.sys"); },
                          "c:\\protected.sys");

    for (const char* link : {"logo.sys", "Windows/LOGOW.SYS", "logos.sys"})
        EXPECT_TRUE(fs::is_symlink(sandbox.driveC() / link)) << link;
    EXPECT_TRUE(fs::is_symlink(elsewhere / "link.sys"));
    for (const char* file : {"real.sys", "chained.sys", "new.sys"})
        EXPECT_EQ(readFile(elsewhere / file), "new shutdown") << file;
    EXPECT_EQ(readFile(elsewhere / "protected.sys"), "old protected");
    // Listing both folders also shows that no partial file was left behind, neither beside the
    // links nor beside the real files.
    EXPECT_EQ(namesIn(elsewhere), (std::vector<std::string>{"chained.sys", "link.sys", "new.sys",
                                                            "protected.sys", "real.sys"}));
    EXPECT_EQ(namesIn(sandbox.driveC()),
              (std::vector<std::string>{"Vantrel", "Windows", "logo.sys", "logos.sys", "protected.sys"}));
}

TEST_P(WriterTest, AWritableTargetInAClosedFolderIsRewrittenInPlaceOnlyWhereAsked) {
    struct stat before {};
    // The inode number is kept to tell a rewrite from a replacement later, since a replacement
    // would bring a different one.
    ASSERT_EQ(::stat(startup().c_str(), &before), 0);
    const ClosedFolder folder(sandbox.driveC());
    if (!folder.closed()) GTEST_SKIP() << "the file system has no immutable flag";

    // In a closed folder no new file can be put in the old one's place. Without the caller's
    // consent the copy fails and the old content stays.
    EXPECT_THROW(copyToStartup(), Failure);
    EXPECT_EQ(readFile(startup()), "old startup");

    AtomicFile inPlace("c:\\logo.sys", AtomicFile::ClosedFolder::RewriteInPlace);
    // The new content is shorter than the old on purpose. Writing 5 bytes over the 11 of "old
    // startup" without cutting the rest off would leave "shorttartup".
    inPlace.write(bytesOf("short"));
    // Even when rewriting in place, the target is not touched before commit.
    EXPECT_EQ(readFile(startup()), "old startup");
    inPlace.commit();
    EXPECT_EQ(readFile(startup()), "short");
    struct stat after {};
    ASSERT_EQ(::stat(startup().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(modeOf(startup()), before.st_mode & 07777);

    try {
        // There is no logos.sys to rewrite, and none can be made in a closed folder, so the
        // constructor itself has to refuse.
        const AtomicFile refused("c:\\logos.sys", AtomicFile::ClosedFolder::RewriteInPlace);
        ADD_FAILURE() << "a new file was made in a closed folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied) << failure.what();
        EXPECT_EQ(failure.path(), "c:\\logos.sys");
    }
    EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
}

TEST_P(WriterTest, TheNextWriteIntoAFolderRemovesItsStalePartialFiles) {
    const std::string ended = std::to_string(endedProcess());
    // The parent of the test program is still running, so its number stands for a writer that may
    // yet finish its partial file.
    const std::string running = std::to_string(::getppid());
    // The second name lacks the leading dot, the third has four digits at the end instead of
    // eight, and the fourth has a letter before the process number. A name that differs in any
    // such way may be the user's own file and has to stay.
    const std::vector<std::string> kept = {
        "." + std::string("logo.sys.partial-") + running + "-0123abcd",  // its writer still runs
        "logo.sys.partial-" + ended + "-0123abcd",                       // no partial file's name
        ".logo.sys.partial-" + ended + "-0123",
        ".logo.sys.partial-x" + ended + "-0123abcd",
    };
    for (const std::string& name : kept) writeFile(sandbox.driveC() / name, "kept");
    writeFile(sandbox.driveC() / (".logo.sys.partial-" + ended + "-0123abcd"), "stale");
    // This one belongs to another target. It goes as well, because the tidying covers the whole
    // folder and not just the name being written.
    writeFile(sandbox.driveC() / (".settings.partial-" + ended + "-89abcdef"), "stale");

    copyToStartup();

    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"Vantrel", "logo.sys"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(sandbox.driveC()), expected);
}

// A FIFO or a device is written into, as a shell's redirection writes into it: replacing it by a
// regular file would leave its reader without the content.
TEST_P(WriterTest, AFifoTargetIsWrittenIntoAndStaysAFifo) {
    fs::remove(startup());
    ASSERT_EQ(::mkfifo(startup().c_str(), 0644), 0);
    // Open before the write, so that the writer finds its reader and nothing blocks.
    const int reader = ::open(startup().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening a FIFO for reading with O_NONBLOCK succeeds without a writer. The same flag keeps
    // the read below from hanging if nothing was written.
    ASSERT_GE(reader, 0);
    copyToStartup();
    std::string received(64, '\0');
    const ssize_t count = ::read(reader, received.data(), received.size());
    ::close(reader);
    // A failed read gives -1, which would turn into a huge size when converted. Taking it as 0
    // leaves an empty string and a plain mismatch.
    received.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    EXPECT_EQ(received, "new shutdown");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(startup())));
    EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
}

// Without a reader the open would wait for ever: a reader is waited for within the time limit
// (here three turns of the waiting), and one that comes meanwhile gets the content.
TEST_P(WriterTest, AFifoWithoutAReaderIsWaitedForWithinTheTimeLimitThenRefused) {
    fs::remove(startup());
    ASSERT_EQ(::mkfifo(startup().c_str(), 0644), 0);
    {
        // The waiting is counted in turns instead of real time, so the test ends quickly while the
        // message still speaks of the full 60 seconds.
        const CountingWait waiting(3);
        const Failure failure = failureOf(copyToStartup);
        EXPECT_EQ(failure.code(), FailureCode::PathFileAccess);
        EXPECT_NE(failure.description().find("c:\\logo.sys (it is a FIFO that no program opened for "
                                             "reading within 60 seconds)"),
                  std::string::npos)
            << failure.description();
        EXPECT_EQ(waiting.turns, 3);
    }
    int reader = -1;
    {
        const CountingWait waiting(3, [&](int turn) {
            // The reader arrives in the second of three turns, after the waiting has begun and
            // before it is given up.
            if (turn == 2) reader = ::open(startup().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        });
        copyToStartup();
    }
    // Had the waiting never reached its second turn, reader would still be -1 and there would be
    // nothing to read from.
    ASSERT_GE(reader, 0);
    std::string received(64, '\0');
    const ssize_t count = ::read(reader, received.data(), received.size());
    ::close(reader);
    received.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    EXPECT_EQ(received, "new shutdown");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(startup())));
    EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
}

TEST_P(WriterTest, ADeviceTargetIsWrittenIntoAndNeverReplaced) {
    struct Case {
        const char* name;
        unsigned minor;  // of the memory devices: 3 takes everything, 7 is always full
        bool fails;
    };
    for (const Case& c : {Case{"null.sys", 3, false}, Case{"full.sys", 7, true}}) {
        SCOPED_TRACE(c.name);
        const fs::path device = sandbox.driveC() / c.name;
        // Making device nodes takes privileges that a test run often lacks, so this is a reason to
        // skip and not a failure.
        if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, c.minor)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
        // A node can be made and still not be opened, as on a file system mounted with nodev. The
        // probe tells this apart from a failure of the copy.
        const int probe = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened here: " << std::strerror(errno);
        ::close(probe);
        const std::string dosPath = std::string("c:\\") + c.name;
        if (c.fails) {
            try {
                files::copy("c:\\vantrel\\logow.sys", dosPath);
                ADD_FAILURE() << "a write into a full device succeeded";
            } catch (const Failure& failure) {
                // The full device refuses the bytes themselves, so the error has to be noticed
                // from the write and passed on as a full disk.
                EXPECT_EQ(failure.code(), FailureCode::DiskFull) << failure.what();
            }
        } else {
            files::copy("c:\\vantrel\\logow.sys", dosPath);
        }
        // Whether the write worked or failed, the name still has to be the device and not a
        // regular file put in its place.
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
    }
    EXPECT_EQ(namesIn(sandbox.driveC()),
              (std::vector<std::string>{"Vantrel", "full.sys", "logo.sys", "null.sys"}));
}

// The child stops mid-write; the signal that ends it must take the partial file along.
TEST_P(WriterTest, TermHupAndIntEndAWriterWithoutLeavingItsPartialFile) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        // Through the pipe the child tells that its content is staged. A signal sent earlier could
        // end it before there was any partial file to remove.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            AtomicFile replacement("c:\\logo.sys");
            replacement.write(bytesOf("half"));
            const char sent = 'r';
            if (::write(ready[1], &sent, 1) != 1) ::_exit(3);
            // The child waits here for its signal. It must not go on, or it would run the rest of
            // the tests as a second copy of the program.
            for (;;) ::pause();
        }
        // The parent closes its own writing end before it reads. If the child ends early, the read
        // then returns 0 and the test fails instead of waiting for ever.
        char received = 0;
        ::close(ready[1]);
        ASSERT_EQ(::read(ready[0], &received, 1), 1);
        ::close(ready[0]);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child has to end by the signal itself. Removing the partial file and then leaving
        // with an ordinary exit code would hide from the parent process why it ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(namesIn(sandbox.driveC()), (std::vector<std::string>{"Vantrel", "logo.sys"}));
        EXPECT_EQ(readFile(startup()), "old startup");
    }
}

}  // namespace

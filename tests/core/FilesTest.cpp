// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountingWait.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace files = platform::files;
using platform::Failure;
using platform::FailureCode;

namespace {

// Exercises the file operations on a drive C: that is a plain host folder inside a sandbox. Before
// each test three small files are laid down on the host side; the tests then act through DOS
// paths, often in another case than the names on disk, and check the outcome on the host. Expected
// failures are compared by code and by the path the caller gave. Several tests also look at what
// is left behind: the old content, and no extra name in the folder.
class FilesTest : public SandboxTest {
protected:
    void SetUp() override {
        writeFiles(sandbox.driveC(), {{"logo.sys", "old startup"},
                                      {"Windows/LOGOW.SYS", "old shutdown"},
                                      {"Vantrel/logow.sys", "new shutdown"}});
    }
    fs::path shutdownScreen() const { return sandbox.driveC() / "Windows" / "LOGOW.SYS"; }
};

TEST_F(FilesTest, FailuresCarryTheirNumberAndTheUsersPath) {
    const auto length = [](const char* path) { return [=] { files::length(path); }; };
    const auto copyTo = [](const char* target) {
        return [=] { files::copy("c:\\vantrel\\logow.sys", target); };
    };
    expectFailures(failuresOfEveryDrive());
    // A target below something that is no folder, be it missing or the file logo.sys, is
    // PathNotFound, while a target that is itself a folder is PathFileAccess. The path expected is
    // the one passed in, not the host path it leads to.
    const std::vector<FailureCase> cases = {
        {length("q:\\logo.sys"), FailureCode::PathNotFound, "q:\\logo.sys"},
        {length(""), FailureCode::BadFileName, ""},
        {[] { files::makeDirectory("c:\\none\\sub"); }, FailureCode::PathNotFound, "c:\\none\\sub"},
        {copyTo("c:\\none\\logow.sys"), FailureCode::PathNotFound, "c:\\none\\logow.sys"},
        {copyTo("c:\\logo.sys\\logow.sys"), FailureCode::PathNotFound, "c:\\logo.sys\\logow.sys"},
        {copyTo("c:\\windows"), FailureCode::PathFileAccess, "c:\\windows"},
        {[] { files::RawFile("c:\\none.sys", files::RawFile::Mode::Read); }, FailureCode::FileNotFound,
         "c:\\none.sys"},
    };
    expectFailures(cases);
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
}

TEST_F(FilesTest, ExistsLengthRemoveAndMakeDirectory) {
    EXPECT_TRUE(files::exists("C:\\WINDOWS\\logow.sys"));
    EXPECT_TRUE(files::exists("c:\\windows\\"));
    EXPECT_FALSE(files::exists("c:\\none.sys"));
    // A drive that is not there makes exists answer false, where length in the test above fails
    // with PathNotFound.
    EXPECT_FALSE(files::exists("q:\\logo.sys"));
    EXPECT_EQ(files::length("c:\\Windows\\logow.sys"), 12u);

    files::remove("C:\\LOGO.SYS");
    EXPECT_FALSE(fs::exists(sandbox.driveC() / "logo.sys"));

    files::makeDirectory("c:\\Program Files");
    EXPECT_TRUE(fs::is_directory(sandbox.driveC() / "Program Files"));
}

TEST_F(FilesTest, CopyReplacesTheTargetWholeKeepingItsPermissions) {
    std::string picture(200000, '\0');
    // The values repeat every 251 bytes, which fits no power-of-two block size, so a block lost,
    // doubled or out of place shows in the comparison. Zero bytes and values above 127 are among
    // them.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = char(i * 7 % 251);
    writeFile(sandbox.work() / "My Picture.bmp", picture);
    fs::permissions(shutdownScreen(), fs::perms(0640));

    files::copy("my picture.bmp", "c:\\windows\\logow.sys");

    EXPECT_EQ(readFile(shutdownScreen()), picture);
    EXPECT_EQ(modeOf(shutdownScreen()), 0640u);
    EXPECT_EQ(namesIn(shutdownScreen().parent_path()), std::vector<std::string>{"LOGOW.SYS"});
}

TEST_F(FilesTest, CopyMakesANewTargetWithTheUsersUmask) {
    // A new file asks for 0666 and the mask takes 027 from it: 0666 & ~027 is 0640. The guard must
    // live until the copy is done.
    const ScopedUmask mask(027);
    files::copy("c:\\vantrel\\logow.sys", "c:\\windows\\LogoS.sys");
    EXPECT_EQ(readFile(sandbox.driveC() / "Windows" / "LogoS.sys"), "new shutdown");
    EXPECT_EQ(modeOf(sandbox.driveC() / "Windows" / "LogoS.sys"), 0640u);
}

TEST_F(FilesTest, CopyOntoItselfKeepsTheFile) {
    files::copy("c:\\windows\\logow.sys", "c:\\windows\\logow.sys");
    // Spelled in another case, the path is still the same file, so comparing the two strings would
    // not notice it; emptying the target before reading would lose the content.
    files::copy("c:\\windows\\logow.sys", "C:\\WINDOWS\\LOGOW.SYS");
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
}

TEST_F(FilesTest, FailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
    // A folder as source opens but fails on the first read, after the temporary file is made.
    expectFailure([] { files::copy("c:\\vantrel", "c:\\windows\\logow.sys"); },
                  FailureCode::PathFileAccess, "c:\\vantrel");
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
    EXPECT_EQ(namesIn(shutdownScreen().parent_path()), std::vector<std::string>{"LOGOW.SYS"});
}

TEST_F(FilesTest, CopyIntoAReadOnlyFolderIsPermissionDenied) {
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
    // The folder loses its write permission, not the file: a replacement needs a new name made in
    // the folder, so even a writable LOGOW.SYS cannot be replaced.
    fs::permissions(shutdownScreen().parent_path(), fs::perms(0555));
    expectFailure([] { files::copy("c:\\vantrel\\logow.sys", "c:\\windows\\logow.sys"); },
                  FailureCode::PermissionDenied, "c:\\windows\\logow.sys");
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
}

TEST_F(FilesTest, AtomicFileReplacesOnlyOnCommit) {
    {
        files::AtomicFile dropped("c:\\windows\\logow.sys");
        dropped.write(bytesOf("half"));
    }
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
    EXPECT_EQ(namesIn(shutdownScreen().parent_path()), std::vector<std::string>{"LOGOW.SYS"});

    files::AtomicFile replacement("c:\\windows\\logow.sys");
    EXPECT_EQ(replacement.target(), shutdownScreen());
    replacement.write(bytesOf("new "));
    replacement.write(bytesOf("content"));
    EXPECT_EQ(readFile(shutdownScreen()), "old shutdown");
    replacement.commit();
    EXPECT_EQ(readFile(shutdownScreen()), "new content");
}

TEST_F(FilesTest, RawFileReadsAndWritesAtPositions) {
    {
        files::RawFile file("c:\\raw.bin", files::RawFile::Mode::ReadWriteCreate);
        // Writing at 4 in an empty file leaves bytes 0 to 3 as zeros and gives a size of 4 + 4 =
        // 8.
        file.writeAt(4, bytesOf("abcd"));
        EXPECT_EQ(file.size(), 8u);
        std::vector<std::uint8_t> all(8);
        file.readAt(0, all);
        EXPECT_EQ(all, bytesOf(std::string_view("\0\0\0\0abcd", 8)));
        std::vector<std::uint8_t> tail(10);
        // From 6 there are 8 - 6 = 2 bytes left: readSomeAt returns that count, while readAt below
        // takes the short read as a DeviceIo failure.
        EXPECT_EQ(file.readSomeAt(6, tail), 2u);
        EXPECT_EQ(tail[0], 'c');
        std::vector<std::uint8_t> beyond(4);
        expectFailure([&] { file.readAt(6, beyond); }, FailureCode::DeviceIo, "c:\\raw.bin");
    }
    {
        files::RawFile file(sandbox.driveC() / "raw.bin", files::RawFile::Mode::ReadWrite);
        file.writeAt(0, bytesOf("X"));
    }
    EXPECT_EQ(readFile(sandbox.driveC() / "raw.bin"), std::string("X\0\0\0abcd", 8));

    files::RawFile readOnly("c:\\raw.bin", files::RawFile::Mode::Read);
    EXPECT_THROW(readOnly.writeAt(0, bytesOf("Y")), Failure);
}

// A FIFO has no positions: what its writer sends is read whole. Without a writer the open would
// wait for ever: a writer is waited for within the time limit (here three turns of the waiting).
TEST_F(FilesTest, AFifoIsReadWholeFromAWriterThatComesWithinTheTimeLimit) {
    const fs::path fifo = sandbox.driveC() / "piped.sys";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        // Three turns stand for the whole time limit, so the test need not wait the 60 seconds
        // that the message names.
        const CountingWait waiting(3);
        const Failure failure =
            failureOf([] { files::RawFile("c:\\piped.sys", files::RawFile::Mode::Read); });
        EXPECT_EQ(failure.code(), FailureCode::PathFileAccess);
        EXPECT_NE(failure.description().find(
                      "it is a FIFO that no program opened for writing within 60 seconds"),
                  std::string::npos)
            << failure.description();
        EXPECT_EQ(waiting.turns, 3);
    }
    const CountingWait waiting(3, [&](int turn) {
        if (turn != 2) return;
        // A non-blocking open for writing fails on a FIFO that nobody has open for reading, so a
        // valid descriptor proves that RawFile holds its end while it waits.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // Thirteen bytes fit in the pipe's buffer, so the write returns before anyone has read
        // them; the close after it marks the end of the content.
        EXPECT_EQ(::write(writer, "piped picture", 13), 13);
        ::close(writer);
    });
    files::RawFile file("c:\\piped.sys", files::RawFile::Mode::Read);
    ASSERT_EQ(file.size(), 13u);
    std::vector<std::uint8_t> content(13);
    file.readAt(0, content);
    EXPECT_EQ(textOf(content), "piped picture");
}

}  // namespace

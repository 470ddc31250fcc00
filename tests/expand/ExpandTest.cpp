// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "Sandbox.h"
#include "platform/expand/ExpandProblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::ExpandProblem;

namespace {

// The three programs come from the build as string macros: the expand under test, and mscompress
// and msexpand as independent tools to check it against.
const fs::path ourExpand = VANTREL_BIN_DIR "/expand";
const fs::path mscompress = VANTREL_MSCOMPRESS;
const fs::path msexpand = VANTREL_MSEXPAND;

// The fixed start value gives the same bytes on each run, so a failure can be repeated. The
// distribution works on int because the standard does not allow char there.
std::string randomBytes(std::size_t count, unsigned randomStart) {
    std::mt19937 generator(randomStart);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(generator));
    return bytes;
}

std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string text() {
    std::string lines;
    // The lines differ only in their number, so the text is full of repeats for the compressor to
    // refer back to. It is also far longer than the small limits and lengths that later tests set
    // against it.
    for (int line = 0; line < 2000; ++line) {
        lines += "Line " + std::to_string(line) + ": the startup screen is c:\\logo.sys\r\n";
    }
    return lines;
}

// The tests run expand as a separate process and judge it by its exit status, its error output and
// the files it leaves. A typical one makes an input with compressed(), runs expand() on it and
// compares the result with the original bytes or with msexpanded(). All of these share folder_, so
// the helpers' own files show up in entries(); a test that compares listings takes the first one
// after its inputs are made.
class ExpandTest : public ::testing::Test {
protected:
    // The SZDD form of `bytes`, as mscompress writes it next to a file called `name`.
    fs::path compressed(const std::string& name, const std::string& bytes) {
        writeFile(folder_ / name, bytes);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one. The original stays in the folder beside its compressed
        // form.
        EXPECT_EQ(runChild(ChildRun(mscompress, {(folder_ / name).string()})).exitCode, 0);
        return folder_ / (name + "_");
    }

    // The caller may pass a run that already holds a size limit or a working folder; program and
    // arguments are overwritten here. The run is taken by value, so the caller's copy can serve
    // again.
    ChildResult expand(const fs::path& source, const fs::path& destination, ChildRun run = {}) {
        run.program = ourExpand;
        run.arguments = {source.string(), destination.string()};
        return runChild(run);
    }

    // msexpand works here from standard input to standard output. Its output file stays in folder_
    // and is reused by the next call.
    std::string msexpanded(const fs::path& source) {
        fs::path output = folder_ / "msexpand.out";
        ChildRun run(msexpand);
        run.standardInput = source;
        run.standardOutput = output;
        EXPECT_EQ(runChild(run).exitCode, 0);
        return readFile(output);
    }

    // Names in the folder, so that a temporary file left behind shows.
    std::vector<std::string> entries() const { return namesIn(folder_); }

    // sandbox_ must be declared before folder_, whose initializer calls it: members are
    // initialized in the order of their declaration.
    Sandbox sandbox_;
    fs::path folder_ = sandbox_.work();
};

// A table of cases, each with a name that its test and its printed parameter go by.
template <typename Case>
concept NamedCase = std::same_as<decltype(Case::name), const char*>;

// GoogleTest finds this by argument lookup, since it stands in the same namespace as the case
// types. Without it, a failing parameter would be printed as raw bytes. The constraint keeps the
// template away from types without a name.
template <NamedCase Case>
void PrintTo(const Case& given, std::ostream* out) {
    *out << given.name;
}

template <NamedCase Case>
class ExpandCases : public ExpandTest, public ::testing::WithParamInterface<Case> {
public:
    // GoogleTest builds the test's name from this, so the names in a table must be unique and
    // consist of letters, digits and underscores, without blanks.
    static std::string caseName(const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; }
};

// SZDD made by hand, literals only, for inputs that mscompress garbles: it stores a stray byte
// for empty input and mangles any input shorter than 16 bytes.
std::string literalSzdd(const std::string& bytes) {
    // The nine bytes are the eight of the signature and the method letter. The literal is split
    // before the A because "\x33A" would be read as one hexadecimal escape.
    std::string file(
        "SZDD\x88\xf0\x27\x33"
        "A",
        9);
    file.push_back('\0');  // no missing character
    // The length takes four bytes, lowest first: 256 becomes 00 01 00 00. With it the header is 14
    // bytes long.
    for (int shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<char>((bytes.size() >> shift) & 0xff));
    }
    // Each group of up to eight bytes follows a flag byte. substr stops at the end of the input,
    // so the last group may be shorter than its flags announce; the declared length tells where
    // the data ends. Ten input bytes give groups of 8 and 2, so 12 bytes after the header. Empty
    // input gives the header alone.
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        file.push_back('\xff');  // the next eight items are literals
        file += bytes.substr(at, 8);
    }
    return file;
}

enum class Compressor { Mscompress, ByHand };

struct RoundTripCase {
    const char* name;
    std::string bytes;
    // Chosen per case, because mscompress cannot be used for the shortest inputs.
    Compressor compressor;
};

using ExpandRoundTrip = ExpandCases<RoundTripCase>;

TEST_P(ExpandRoundTrip, GivesBackTheInputAsMsexpandDoes) {
    const RoundTripCase& given = GetParam();
    fs::path source = folder_ / "input.dat_";
    if (given.compressor == Compressor::Mscompress) {
        source = compressed("input.dat", given.bytes);
    } else {
        writeFile(source, literalSzdd(given.bytes));
    }
    fs::path destination = folder_ / "output.dat";

    ChildResult result = expand(source, destination);

    // Without a successful run there may be no file to read, so the test stops here.
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(result.errorOutput, "");
    std::string expanded = readFile(destination);
    // The strings are compared inside EXPECT_TRUE so that a failure prints two sizes and not a
    // mebibyte of data.
    EXPECT_TRUE(expanded == given.bytes)
        << "expanded " << expanded.size() << " of " << given.bytes.size() << " bytes";
    // The same compressed file goes through msexpand as well. An input that mscompress had spoilt
    // would then fail the check against the original while the two expanders still agree.
    EXPECT_TRUE(expanded == msexpanded(source));
}

// The inputs pull in different directions: random bytes offer hardly any repeats, the run of zeros
// is nothing but repeats, and the text lies between them. The 256 different byte values show that
// none is treated specially.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ExpandRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", "", Compressor::ByHand},
                      RoundTripCase{"OneByte", "A", Compressor::ByHand},
                      RoundTripCase{"AllByteValues", allByteValues(), Compressor::Mscompress},
                      RoundTripCase{"RandomMebibyte", randomBytes(1 << 20, 1), Compressor::Mscompress},
                      RoundTripCase{"LongRunOfZeros", std::string(100000, '\0'), Compressor::Mscompress},
                      RoundTripCase{"Text", text(), Compressor::Mscompress}),
    ExpandRoundTrip::caseName);

// The header's length is what counts: msexpand gives the stray byte back, we do not.
TEST_F(ExpandTest, KeepsToTheLengthInTheHeader) {
    fs::path destination = folder_ / "empty.out";

    // One surplus byte under a declared length of 0 is accepted here, while the ExpandLength case
    // "Nothing" has 5000 bytes under the same length and must be refused. A change to the length
    // check has to keep both.
    ChildResult result = expand(compressed("empty", ""), destination);

    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(destination), "");
}

struct CorruptCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture anything. It receives
    // a sound compressed file and returns the damaged one.
    std::string (*spoil)(const std::string& compressed);
    const char* complaint;
    ExpandProblem problem;
};

using ExpandCorrupt = ExpandCases<CorruptCase>;

TEST_P(ExpandCorrupt, FailsAndLeavesTheDestinationAsItWas) {
    const CorruptCase& given = GetParam();
    fs::path source = folder_ / "spoilt.tx_";
    writeFile(source, given.spoil(readFile(compressed("input.txt", text()))));
    fs::path absent = folder_ / "absent.txt";
    fs::path existing = folder_ / "existing.txt";
    writeFile(existing, "old content");
    // Taken after the inputs have been made, so that only what expand itself leaves behind can
    // make a difference.
    std::vector<std::string> before = entries();

    // The first destination must not come into being, which the listing shows; the second must
    // keep its content, which is read back afterwards.
    for (const fs::path& destination : {absent, existing}) {
        ChildResult result = expand(source, destination);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(given.problem));
        // A result of 0 from find means that the message begins with these words. The lines below
        // also want the source named and exactly one line of output.
        EXPECT_EQ(result.errorOutput.find("expand: " + std::string(given.complaint)), 0u)
            << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(source.string()), std::string::npos);
        EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1);
    }
    EXPECT_EQ(readFile(existing), "old content");
    EXPECT_EQ(entries(), before);
}

// Missing data behind a sound header is a length mismatch, even when only the last byte is gone.
// Damage to the header is another problem with another exit status. Ten bytes keep the signature
// and the method but lose the length, and that counts as no SZDD file at all.
INSTANTIATE_TEST_SUITE_P(
    Damage, ExpandCorrupt,
    ::testing::Values(CorruptCase{"CutInHalf",
                                  [](const std::string& c) { return c.substr(0, c.size() / 2); },
                                  "Compressed data cut short", ExpandProblem::LengthMismatch},
                      CorruptCase{"LastByteMissing",
                                  [](const std::string& c) { return c.substr(0, c.size() - 1); },
                                  "Compressed data cut short", ExpandProblem::LengthMismatch},
                      CorruptCase{"BadSignature",
                                  [](const std::string& c) {
                                      std::string spoilt = c;
                                      spoilt[0] = 'X';
                                      return spoilt;
                                  },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"HeaderCutShort", [](const std::string& c) { return c.substr(0, 10); },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"UnknownMethod",
                                  [](const std::string& c) {
                                      std::string spoilt = c;
                                      // Byte 8 is the method letter, right after the eight
                                      // signature bytes. With the signature intact, the complaint
                                      // is about the method.
                                      spoilt[8] = 'B';
                                      return spoilt;
                                  },
                                  "Unknown SZDD compression method", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"PlainText", [](const std::string&) { return text(); },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged}),
    ExpandCorrupt::caseName);

// The length in the header, bytes 10 to 13.
std::string withDeclaredLength(std::string compressed, std::uint32_t length) {
    // Lowest byte first: 5001, hexadecimal 1389, is written as 89 13 00 00. The argument must be
    // at least 14 bytes long, and as it is a copy, the caller's bytes stay as they were.
    for (int i = 0; i < 4; ++i) compressed[10 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return compressed;
}

struct LengthCase {
    const char* name;
    std::uint32_t declared;
    const char* complaint;
    // The text that expand puts in brackets at the end of its message.
    const char* lengths;
};

using ExpandLength = ExpandCases<LengthCase>;

// 5000 bytes of data under a header that declares another length: no file is installed, and the
// message gives both lengths.
TEST_P(ExpandLength, DataOfAnotherLengthThanDeclaredIsRefused) {
    const LengthCase& given = GetParam();
    const fs::path source = folder_ / "vantrel.ex_";
    // compressed() writes its result to this very path, because it adds "_" to "vantrel.ex". The
    // sound file is read first and then overwritten with the changed header.
    writeFile(source, withDeclaredLength(readFile(compressed("vantrel.ex", randomBytes(5000, 4))),
                                         given.declared));
    const fs::path existing = folder_ / "vantrel.exe";
    writeFile(existing, "the program installed before");
    const std::vector<std::string> before = entries();

    for (const fs::path& destination : {existing, folder_ / "new.exe"}) {
        const ChildResult result = expand(source, destination);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(ExpandProblem::LengthMismatch));
        // The whole message is compared, so a change in its wording, its order or its final
        // newline fails here.
        EXPECT_EQ(result.errorOutput, "expand: " + std::string(given.complaint) + ": " + source.string() +
                                          " (" + given.lengths + ")\n");
    }
    EXPECT_EQ(readFile(existing), "the program installed before");
    EXPECT_EQ(entries(), before);
}

// The declared lengths lie on both sides of the real 5000. A smaller one makes the data too long,
// a larger one makes it cut short, and 4999 and 5001 pin the boundary to a single byte.
INSTANTIATE_TEST_SUITE_P(
    Declared, ExpandLength,
    ::testing::Values(
        LengthCase{"Nothing", 0, "Compressed data longer than its header says",
                   "expands to 5000 bytes, the header says 0"},
        LengthCase{"Less", 1000, "Compressed data longer than its header says",
                   "expands to 5000 bytes, the header says 1000"},
        LengthCase{"OneByteLess", 4999, "Compressed data longer than its header says",
                   "expands to 5000 bytes, the header says 4999"},
        LengthCase{"OneByteMore", 5001, "Compressed data cut short", "expands to 5000 of 5001 bytes"},
        LengthCase{"More", 1u << 20, "Compressed data cut short", "expands to 5000 of 1048576 bytes"}),
    ExpandLength::caseName);

// Each problem ends expand with the exit status that the contract gives it, whatever its words.
TEST_F(ExpandTest, EveryProblemHasAnExitStatusOfItsOwn) {
    const fs::path good = compressed("input.txt", text());
    const fs::path damaged = folder_ / "damaged.tx_";
    writeFile(damaged, "no SZDD at all");
    const fs::path tooLong = folder_ / "long.tx_";
    // The header promises 10 bytes for a text of many thousands.
    writeFile(tooLong, withDeclaredLength(readFile(good), 10));
    const fs::path aFolder = folder_ / "folder.tx_";
    // A folder as source does exist, so it must not be reported as missing; it falls under the
    // general Failed.
    fs::create_directory(aFolder);
    writeFile(folder_ / "file", "a file where a folder should be");
    ChildRun fileSizeLimit;
    // The limit is smaller than the expanded text, and expand is expected to report it as a full
    // disk. No disk has to be filled for the test.
    fileSizeLimit.fileSizeLimit = 1000;
    struct Case {
        ExpandProblem problem;
        fs::path source;
        fs::path destination;
        ChildRun run;
    };
    // Two rows stand for DestinationNotAFolder: the plain file may be the direct parent of the
    // destination or lie further up its path.
    const Case cases[] = {
        {ExpandProblem::None, good, folder_ / "out.txt", {}},
        {ExpandProblem::Failed, aFolder, folder_ / "out.txt", {}},
        {ExpandProblem::CompressedFileMissing, folder_ / "absent.tx_", folder_ / "out.txt", {}},
        {ExpandProblem::CompressedFileDamaged, damaged, folder_ / "out.txt", {}},
        {ExpandProblem::LengthMismatch, tooLong, folder_ / "out.txt", {}},
        {ExpandProblem::DestinationFolderMissing, good, folder_ / "absent" / "out.txt", {}},
        {ExpandProblem::DestinationNotAFolder, good, folder_ / "file" / "out.txt", {}},
        {ExpandProblem::DestinationNotAFolder, good, folder_ / "file" / "deeper" / "out.txt", {}},
        // sysfs takes no new file from anyone, the superuser included.
        {ExpandProblem::DestinationRefused, good, "/sys/kernel/out.txt", {}},
        {ExpandProblem::DiskFull, good, folder_ / "out.txt", fileSizeLimit},
    };
    std::vector<ExpandProblem> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string() + " -> " + c.destination.string());
        // The row that succeeds leaves out.txt behind; removing it lets every row start without a
        // destination. Where there is none, remove simply returns false.
        fs::remove(folder_ / "out.txt");
        const ChildResult result = expand(c.source, c.destination, c.run);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(c.problem)) << result.errorOutput;
        // The way back from the status to the problem must agree too, so two problems cannot share
        // a status.
        EXPECT_EQ(platform::problemOfExitStatus(result.exitCode), c.problem);
        seen.push_back(c.problem);
    }
    // Each entry of the table needs a row above. A problem added to kExpandExits without a case
    // here makes this loop fail.
    for (const platform::ExpandExit& exit : platform::kExpandExits)
        EXPECT_NE(std::find(seen.begin(), seen.end(), exit.problem), seen.end())
            << "status " << exit.status;
}

TEST_F(ExpandTest, MissingSourceIsReportedAndCreatesNothing) {
    fs::path source = folder_ / "vantrel.ex_";

    ChildResult result = expand(source, folder_ / "vantrel.exe");

    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.errorOutput, "expand: File not found: " + source.string() + "\n");
    // Neither the destination nor a temporary file may be there.
    EXPECT_TRUE(entries().empty());
}

TEST_F(ExpandTest, MissingDestinationFolderIsReported) {
    fs::path destination = folder_ / "no such folder" / "vantrel.exe";

    ChildResult result = expand(compressed("vantrel.ex", "program"), destination);

    EXPECT_NE(result.exitCode, 0);
    // The message gives the whole destination, not just the folder that is missing.
    EXPECT_EQ(result.errorOutput, "expand: Path not found: " + destination.string() + "\n");
}

TEST_F(ExpandTest, DiskFullLeavesTheOldDestinationWhole) {
    fs::path source = compressed("big.dat", randomBytes(256 * 1024, 2));
    fs::path destination = folder_ / "big.out";
    writeFile(destination, "old content");
    std::vector<std::string> before = entries();
    ChildRun limited;
    // Random data expands to 256 KiB, four times this limit, so writing stops partway. The limit
    // applies to expand only, as compressed() ran without it.
    limited.fileSizeLimit = 64 * 1024;

    ChildResult result = expand(source, destination, limited);

    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.errorOutput, "expand: Disk full: " + destination.string() + "\n");
    // The old content can only survive if the new data is not written straight into the existing
    // file.
    EXPECT_EQ(readFile(destination), "old content");
    EXPECT_EQ(entries(), before);
}

// Names with blanks, quotes, a backslash and a leading "-" are plain data, relative to the
// working folder, never options or DOS paths.
TEST_F(ExpandTest, TakesAnyNameAsItStands) {
    const std::string content = "readme text for the installer\r\n";
    // Only the compressed file is renamed; input.txt stays under its own name and appears in the
    // listing at the end.
    fs::rename(compressed("input.txt", content), folder_ / "-s 'q'.tx_");
    const std::string destination = "--out \"file\" a\\b.txt";
    writeFile(folder_ / destination, "old content");
    ChildRun inFolder;
    inFolder.workingFolder = folder_;

    // Both names are passed without a folder, so they begin with "-" exactly as expand sees them.
    ChildResult result = expand("-s 'q'.tx_", destination, inFolder);

    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(folder_ / destination), content);
    EXPECT_EQ(entries(), (std::vector<std::string>{destination, "-s 'q'.tx_", "input.txt"}));
}

TEST_F(ExpandTest, MakesOnlyProgramsExecutable) {
    // The first content begins like an ELF program and the second with "#!"; these two should come
    // out executable, the text not.
    const std::pair<std::string, bool> files[] = {
        {std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             randomBytes(5000, 3),
         true},
        {"#!/bin/sh\nexit 0\n", true},
        {text(), false},
    };
    int made = 0;
    for (const auto& [content, executable] : files) {
        // Each round needs a new name, because a destination that already exists keeps its mode,
        // and that would hide the choice being tested.
        fs::path destination = folder_ / ("installed" + std::to_string(++made));
        ASSERT_EQ(expand(compressed("file", content), destination).exitCode, 0);
        fs::perms permissions = fs::status(destination).permissions();
        EXPECT_EQ((permissions & fs::perms::owner_exec) != fs::perms::none, executable);
        EXPECT_NE(permissions & fs::perms::owner_read, fs::perms::none);
        // All rounds use the name "file", so the compressed form is cleared away before mscompress
        // writes the next one.
        fs::remove(folder_ / "file_");
    }
}

TEST_F(ExpandTest, RefusesAnEmptyName) {
    fs::path source = compressed("input.txt", text());
    // Each side is left empty once while the other is filled in. The message is the same for both.
    const std::pair<fs::path, fs::path> namePairs[] = {{"", folder_ / "out"}, {source, ""}};
    for (const auto& [from, to] : namePairs) {
        ChildResult result = expand(from, to);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.errorOutput, "expand: Bad file name or number (an empty name)\n");
    }
}

// What vantrel_szdd_compress wrote during the build: SZDD that msexpand reads, with no
// missing character stored.
TEST_F(ExpandTest, BuildTimeCompressionWritesSzddForMsexpand) {
    const std::pair<fs::path, fs::path> built[] = {
        {BUILT_FROM_FILE, BUILT_FROM_FILE_COMPRESSED},
        {BUILT_FROM_TARGET, BUILT_FROM_TARGET_COMPRESSED},
    };
    for (const auto& [original, compressedFile] : built) {
        std::string compressedBytes = readFile(compressedFile);
        // More than 14 bytes means that there is data after the header.
        ASSERT_GT(compressedBytes.size(), 14u) << compressedFile;
        // The tenth byte is the zero for the missing character. The explicit length keeps it in
        // the expected string, which would otherwise end before it.
        EXPECT_EQ(compressedBytes.substr(0, 10), std::string("SZDD\x88\xf0\x27\x33"
                                                             "A\0",
                                                             10));
        EXPECT_TRUE(msexpanded(compressedFile) == readFile(original)) << compressedFile;
    }
}

// A replaced destination keeps its mode; a read-only one is left alone; a symlink stays.
TEST_F(ExpandTest, ReplacesOnlyWhatTheUserMayWriteKeepingModeAndLinks) {
    const fs::path source = compressed("readme.tx", text());
    const fs::path destination = folder_ / "readme.txt";
    // With 0755 the file stays executable although its new content is plain text: the old mode
    // wins over the look of the content when a file is replaced.
    for (const unsigned mode : {0600u, 0640u, 0755u}) {
        writeFile(destination, "old");
        fs::permissions(destination, fs::perms(mode));
        ASSERT_EQ(expand(source, destination).exitCode, 0);
        EXPECT_EQ(fs::status(destination).permissions(), fs::perms(mode)) << mode;
        EXPECT_TRUE(readFile(destination) == text());
    }

    writeFile(destination, "old");
    // The folder is still writable, so a rename over the file would succeed. The refusal must
    // follow from the file's own mode.
    fs::permissions(destination, fs::perms(0444));
    const ChildResult refused = expand(source, destination);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.errorOutput.find(destination.string()), std::string::npos) << refused.errorOutput;
    EXPECT_EQ(readFile(destination), "old");
    EXPECT_EQ(fs::status(destination).permissions(), fs::perms(0444));

    // The real file lies in another folder than its link, so the new content has to reach the
    // target of the link and not take the place of the link.
    const fs::path linked = folder_ / "kept" / "readme.txt";
    fs::create_directories(linked.parent_path());
    writeFile(linked, "old");
    const fs::path link = folder_ / "link.txt";
    fs::create_symlink(linked, link);
    ASSERT_EQ(expand(source, link).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(readFile(linked) == text());
    // The full listing shows that no temporary file was left beside the link or the destination.
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"kept", "link.txt", "readme.tx", "readme.tx_", "readme.txt"}));
}

TEST_F(ExpandTest, WantsExactlyTwoArguments) {
    // "--help" is no option here: it is a single argument and gets the same usage line and status
    // 2 as none or three.
    const std::vector<std::string> argumentLists[] = {{}, {"--help"}, {"a", "b", "c"}};
    for (const auto& arguments : argumentLists) {
        ChildResult result = runChild(ChildRun(ourExpand, arguments));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorOutput, "usage: expand SOURCE DESTINATION\n");
    }
}

}  // namespace

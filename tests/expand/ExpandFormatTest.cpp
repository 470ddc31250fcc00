// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpandFixture.h"

#include "platform/expand/ExpandProblem.h"

#include <concepts>

using platform::ExpandProblem;

namespace {

using ExpandTest = ExpandFixture;

// Runs expand on SZDD files and checks the exit status, the message and the folder afterwards.
// Tables of named cases drive the parameterised tests: an entry gives the input, or the way to
// spoil it, and the shared test body writes the file into folder_, runs expand and compares. Good
// input is also given to msexpanded as a second opinion, while refused input must leave an
// existing destination and the folder's entries as they were. The last test does not run expand:
// it gives files compressed during the build to msexpanded.
std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// A table of cases, each with a name that its test and its printed parameter go by.
template <typename Case>
concept NamedCase = std::same_as<decltype(Case::name), const char*>;

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The constraint
// asks for a name declared exactly as const char*, so a case with a std::string name would not
// match.
template <NamedCase Case>
void PrintTo(const Case& given, std::ostream* out) {
    *out << given.name;
}

// Joins the fixture's folder and helpers to a table's parameter. A table needs its own alias,
// since the alias names the suite in both TEST_P and INSTANTIATE_TEST_SUITE_P.
template <NamedCase Case>
class ExpandCases : public ExpandFixture, public ::testing::WithParamInterface<Case> {
public:
    // GoogleTest takes only letters, digits and underscores here, and no duplicates within a
    // suite, so a case is called "OneByteLess" and not "one byte less".
    static std::string caseName(const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; }
};

// SZDD made by hand, literals only, for inputs that mscompress garbles: it stores a stray byte
// for empty input and mangles any input shorter than 16 bytes.
std::string literalSzdd(const std::string& bytes) {
    // The literal is split before "A" because A is a hex digit and would otherwise be read as part
    // of \x33. The 9 counts eight signature bytes and the method byte.
    std::string file(
        "SZDD\x88\xf0\x27\x33"
        "A",
        9);
    file.push_back('\0');  // no missing character
    // Writes the length as four bytes, lowest first: one byte of input gives 01 00 00 00. That
    // completes a header of 9 + 1 + 4 = 14 bytes.
    for (int shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<char>((bytes.size() >> shift) & 0xff));
    }
    // Empty input skips the loop and leaves the bare header. The last group may be short, as
    // substr stops at the end: "A" becomes a flag byte and one literal, 16 bytes in all, so a
    // reader has to stop at the declared length and not expect eight items.
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        file.push_back('\xff');  // the next eight items are literals
        file += bytes.substr(at, 8);
    }
    return file;
}

// Chooses who makes the compressed file. Inputs under 16 bytes have to be ByHand.
enum class Compressor { Mscompress, ByHand };

struct RoundTripCase {
    const char* name;
    // A std::string and not a C string, because the inputs contain zero bytes that count.
    std::string bytes;
    Compressor compressor;
};

using ExpandRoundTrip = ExpandCases<RoundTripCase>;

TEST_P(ExpandRoundTrip, GivesBackTheInputAsMsexpandDoes) {
    const RoundTripCase& given = GetParam();
    fs::path source = folder_ / "input.dat_";
    if (given.compressor == Compressor::Mscompress) {
        // compressed() returns the path of the file it made, which replaces the name set above;
        // that name serves the hand-made file alone.
        source = compressed("input.dat", given.bytes);
    } else {
        writeFile(source, literalSzdd(given.bytes));
    }
    fs::path destination = folder_ / "output.dat";

    ChildResult result = expand(source, destination);

    // Stops here on failure, since there may be no destination to read.
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(result.errorOutput, "");
    std::string expanded = readFile(destination);
    // Compares inside EXPECT_TRUE so that a failure prints two sizes and not up to a mebibyte of
    // binary data.
    EXPECT_TRUE(expanded == given.bytes)
        << "expanded " << expanded.size() << " of " << given.bytes.size() << " bytes";
    EXPECT_TRUE(expanded == msexpanded(source));
}

// AllByteValues has 256 bytes and so is long enough for mscompress; the two shorter inputs are
// made by hand.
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
    // Here mscompress is given the empty input on purpose, unlike in the round trip, to get a file
    // with data beyond its declared length.
    fs::path destination = folder_ / "empty.out";

    ChildResult result = expand(compressed("empty", ""), destination);

    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(destination), "");
}

struct CorruptCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing. It gets the
    // whole compressed file and returns the bytes to write in its place.
    std::string (*spoil)(const std::string& compressed);
    // The words expected straight after "expand: ".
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
    // Taken after the test has written its own files, so that the comparison at the end shows up a
    // new destination or a leftover temporary file.
    std::vector<std::string> before = entries();

    for (const fs::path& destination : {absent, existing}) {
        ChildResult result = expand(source, destination);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(given.problem));
        // Position 0 means that the message starts with the complaint; a complaint further along,
        // or none, fails.
        EXPECT_EQ(result.errorOutput.find("expand: " + std::string(given.complaint)), 0u)
            << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(source.string()), std::string::npos);
        // One newline means one line of output, with no second message after the first.
        EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1);
    }
    EXPECT_EQ(readFile(existing), "old content");
    EXPECT_EQ(entries(), before);
}

// Where the cut falls decides the problem. Data lost after the header is a LengthMismatch, but 10
// of the header's 14 bytes lack the length field, so that file counts as CompressedFileDamaged.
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
                                      // Offset 0 is the S of the signature.
                                      spoilt[0] = 'X';
                                      return spoilt;
                                  },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"HeaderCutShort", [](const std::string& c) { return c.substr(0, 10); },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"UnknownMethod",
                                  [](const std::string& c) {
                                      std::string spoilt = c;
                                      // Offset 8 is the method byte, just after the signature. The
                                      // signature stays good, so the complaint has to be about the
                                      // method.
                                      spoilt[8] = 'B';
                                      return spoilt;
                                  },
                                  "Unknown SZDD compression method", ExpandProblem::CompressedFileDamaged},
                      CorruptCase{"PlainText", [](const std::string&) { return text(); },
                                  "Not an SZDD compressed file", ExpandProblem::CompressedFileDamaged}),
    ExpandCorrupt::caseName);

struct LengthCase {
    const char* name;
    // As wide as the header's four-byte length field.
    std::uint32_t declared;
    const char* complaint;
    // The text expected in brackets at the end of the message.
    const char* lengths;
};

using ExpandLength = ExpandCases<LengthCase>;

// 5000 bytes of data under a header that declares another length: no file is installed, and the
// message gives both lengths.
TEST_P(ExpandLength, DataOfAnotherLengthThanDeclaredIsRefused) {
    const LengthCase& given = GetParam();
    const fs::path source = folder_ / "vantrel.ex_";
    writeFile(source, withDeclaredLength(readFile(compressed("vantrel.ex", randomBytes(5000, 4))),
                                         given.declared));
    const fs::path existing = folder_ / "vantrel.exe";
    writeFile(existing, "the program installed before");
    const std::vector<std::string> before = entries();

    for (const fs::path& destination : {existing, folder_ / "new.exe"}) {
        const ChildResult result = expand(source, destination);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(ExpandProblem::LengthMismatch));
        // Compares the whole message. For the case Less it is "expand: Compressed data longer than
        // its header says: ", the source path, then " (expands to 5000 bytes, the header says
        // 1000)" and a newline.
        EXPECT_EQ(result.errorOutput, "expand: " + std::string(given.complaint) + ": " + source.string() +
                                          " (" + given.lengths + ")\n");
    }
    EXPECT_EQ(readFile(existing), "the program installed before");
    EXPECT_EQ(entries(), before);
}

// 4999 and 5001 lie one byte either side of the true 5000, where the wording changes from "longer
// than its header says" to "cut short". The exit status is the same for both.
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

// What vantrel_szdd_compress wrote during the build: SZDD that msexpand reads, with no
// missing character stored.
TEST_F(ExpandTest, BuildTimeCompressionWritesSzddForMsexpand) {
    const std::pair<fs::path, fs::path> built[] = {
        {BUILT_FROM_FILE, BUILT_FROM_FILE_COMPRESSED},
        {BUILT_FROM_TARGET, BUILT_FROM_TARGET_COMPRESSED},
    };
    for (const auto& [original, compressedFile] : built) {
        std::string compressedBytes = readFile(compressedFile);
        // A header alone takes 14 bytes, so a larger file has some data too.
        ASSERT_GT(compressedBytes.size(), 14u) << compressedFile;
        // The length 10 is given because the tenth byte is zero, and a string built from the bare
        // literal would end before it.
        EXPECT_EQ(compressedBytes.substr(0, 10), std::string("SZDD\x88\xf0\x27\x33"
                                                             "A\0",
                                                             10));
        EXPECT_TRUE(msexpanded(compressedFile) == readFile(original)) << compressedFile;
    }
}

}  // namespace

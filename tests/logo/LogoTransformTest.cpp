// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include "platform/base/Failure.h"
#include "DiskImages.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// Every byte value occurs in the header block and in each pixel block.
Bytes sampleLogo() {
    Bytes bytes(logoLength);
    // 131 is odd, so i * 131 + 7 runs through all 256 byte values in every 256 consecutive
    // positions. The cast keeps the low eight bits.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

// Builds the expected header by setting the low byte of the count to the starting entry and the
// next byte to zero. The two upper bytes stay as the source had them. The vector is taken by
// value, so the caller's copy is unchanged.
Bytes withStartingEntry(Bytes bytes, std::uint8_t startingEntry) {
    bytes[startingEntryOffset] = startingEntry;
    bytes[startingEntryZeroOffset] = 0;
    return bytes;
}

// Computes the expected pixels without calling flip, so a fault there cannot hide in the
// expectation. It begins after the header block because header and palette bytes must not be
// mirrored, even where their values reach the starting entry.
Bytes withPixelsMirrored(Bytes bytes, int startingEntry) {
    for (std::size_t i = headerBlockLength; i < bytes.size(); ++i)
        if (bytes[i] >= startingEntry)
            bytes[i] = static_cast<std::uint8_t>(255 - (bytes[i] - startingEntry));
    return bytes;
}

// A fresh user per test, with a sample logo as source.
class LogoFiles : public SandboxTest {
protected:
    // Runs before each test and writes only the source, so the target does not exist until a test
    // creates it.
    void SetUp() override { writeFile(source_, sampleLogo()); }

    // Members are initialised in declaration order, so this folder has to stay above the two paths
    // built from it.
    fs::path work_ = sandbox.work();
    fs::path source_ = work_ / "FLOWER.BMP";
    fs::path target_ = work_ / "flower.sys";
};

// The maker's source and target on drive C: that is a disk image, the target the source itself.
TEST_F(LogoFiles, TransformsOnADriveThatIsADiskImage) {
    const fs::path image = sandbox.root() / "win95.img";
    // The returned offset tells the image helpers where the volume starts, and the same value must
    // be used for writing and reading the file.
    const std::uint64_t offset = test_images::makePartitionedImage(image, 16, 40960);
    const Bytes logo = sampleLogo();
    test_images::putFile(image, offset, "FLOWER.BMP", std::string(logo.begin(), logo.end()));
    fs::create_directories(sandbox.data() / "vantrel" / "dosdevices");
    // The link named "c:" is what maps the drive letter to the image, so it must exist before the
    // first DOS path is used.
    fs::create_symlink(image, sandbox.data() / "vantrel" / "dosdevices" / "c:");
    EXPECT_TRUE(passesLogoLengthTest("c:\\flower.bmp"));
    // The two spellings differ only in letter case and name one file, so the result is read back
    // under the source's name.
    transformLogo("c:\\flower.bmp", "c:\\Flower.bmp", defaultStartingEntry, true);
    const std::string result = test_images::typeFile(image, offset, "FLOWER.BMP");
    EXPECT_TRUE(Bytes(result.begin(), result.end()) ==
                withPixelsMirrored(withStartingEntry(logo, 236), 236));
}

TEST_F(LogoFiles, LengthTestOnAPathIsFalseWhenNoLengthCanBeFound) {
    writeFile(work_ / "short.bmp", Bytes(logoLength - 1));
    EXPECT_TRUE(passesLogoLengthTest(source_.string()));
    EXPECT_FALSE(passesLogoLengthTest((work_ / "short.bmp").string()));
    EXPECT_FALSE(passesLogoLengthTest((work_ / "absent.bmp").string()));
    // FLOWER.BMP in this folder would match the pattern and has the right length, so a false
    // result shows that wildcards are not expanded.
    EXPECT_FALSE(passesLogoLengthTest((work_ / "*.BMP").string()));
    EXPECT_FALSE(passesLogoLengthTest(std::string_view()));
}

TEST_F(LogoFiles, WithoutReverseTheTargetDiffersOnlyAtTheStartingEntry) {
    transformLogo(source_.string(), target_.string(), defaultStartingEntry, false);
    EXPECT_EQ(readBytes(target_), withStartingEntry(sampleLogo(), 236));
}

TEST_F(LogoFiles, ImportantColoursCountTakesTheStartingEntryAndKeepsItsUpperBytes) {
    struct Case {
        std::uint8_t startingEntry;
        Bytes sourceCount;  // offsets 50-53
        Bytes targetCount;
    };
    // Only the two low bytes change. In the second row 12 34 56 78 becomes EC 00 56 78, as 236 is
    // EC in hexadecimal; the last row shows that FF in the upper bytes survives too.
    const Case cases[] = {
        {236, {0, 0, 0, 0}, {0xEC, 0, 0, 0}},
        {236, {0x12, 0x34, 0x56, 0x78}, {0xEC, 0, 0x56, 0x78}},
        {1, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 0, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Bytes source = sampleLogo();
        std::copy(c.sourceCount.begin(), c.sourceCount.end(), source.begin() + 50);
        writeFile(source_, source);
        transformLogo(source_.string(), target_.string(), c.startingEntry, true);
        const Bytes target = readBytes(target_);
        EXPECT_EQ(Bytes(target.begin() + 50, target.begin() + 54), c.targetCount)
            << "S=" << int(c.startingEntry);
    }
}

TEST_F(LogoFiles, ReverseMirrorsOnlyPixelsInTheCycledRun) {
    // These cover the ends and the middle of the range: 1 mirrors all values but 0, 128 mirrors
    // the upper half, and 255 leaves each pixel as it was.
    const std::uint8_t startingEntries[] = {1, 128, 236, 255};
    for (const std::uint8_t startingEntry : startingEntries) {
        transformLogo(source_.string(), target_.string(), startingEntry, true);
        EXPECT_EQ(readBytes(target_),
                  withPixelsMirrored(withStartingEntry(sampleLogo(), startingEntry), startingEntry))
            << "S=" << int(startingEntry);
    }
}

TEST_F(LogoFiles, ReverseOnItsOwnResultInPlaceRestoresThePixels) {
    transformLogo(source_.string(), target_.string(), 200, true);
    // Source and target are the same file here. The second mirroring undoes the first, but the
    // starting entry is set rather than toggled, so the header still holds 200 and the expectation
    // is not the plain sample.
    transformLogo(target_.string(), target_.string(), 200, true);
    EXPECT_EQ(readBytes(target_), withStartingEntry(sampleLogo(), 200));
}

// The case-blind drive finds one file under both spellings; it is rewritten in place.
TEST_F(LogoFiles, SameFileInAnotherLetterCaseIsTransformedInPlace) {
    const fs::path driveC = sandbox.driveC();
    fs::create_directories(driveC);
    writeFile(driveC / "LOGO.SYS", sampleLogo());

    transformLogo("c:\\LOGO.SYS", "C:\\logo.sys", 240, true);

    // A single name proves that no second file in the other spelling was created beside the first
    // on the case-sensitive host.
    EXPECT_EQ(namesIn(driveC), std::vector<std::string>{"LOGO.SYS"});
    EXPECT_EQ(readBytes(driveC / "LOGO.SYS"),
              withPixelsMirrored(withStartingEntry(sampleLogo(), 240), 240));
}

TEST_F(LogoFiles, TargetEndsWithTheLogoUnlessItWasLonger) {
    const Bytes logo = withStartingEntry(sampleLogo(), 236);
    Bytes tail(5000);
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(i * 3 + 1);
    Bytes longer(logoLength, 0xEE);
    longer.insert(longer.end(), tail.begin(), tail.end());
    // The expected long result is the new logo followed by the old bytes from logoLength on,
    // 129078 + 5000 bytes in all. The tail has a varying pattern, so shifted or overwritten bytes
    // would show.
    Bytes logoWithTail = logo;
    logoWithTail.insert(logoWithTail.end(), tail.begin(), tail.end());
    struct Case {
        const char* name;
        Bytes oldTarget;
        Bytes newTarget;
    };
    const Case cases[] = {
        {"short", Bytes(10, 0xEE), logo},
        {"logo length", Bytes(logoLength, 0xEE), logo},
        {"longer", longer, logoWithTail},
    };
    for (const Case& c : cases) {
        writeFile(target_, c.oldTarget);
        transformLogo(source_.string(), target_.string(), 236, false);
        EXPECT_EQ(readBytes(target_), c.newTarget) << c.name;
    }
}

TEST_F(LogoFiles, BlockOperationGetsTheFourPixelBlocksOnlyWhenReversing) {
    std::vector<Bytes> blocksSeen;
    // Copies each block before overwriting it with 5A. The copies show what the transform passed
    // in, and the fill shows that the operation's result is what reaches the target.
    const BlockOperation record = [&blocksSeen](std::span<std::uint8_t> block) {
        blocksSeen.emplace_back(block.begin(), block.end());
        std::fill(block.begin(), block.end(), std::uint8_t{0x5A});
    };

    // Without reversing, the operation must not be called at all. The list is therefore still
    // empty when the next run starts to append to it.
    transformLogo(source_.string(), target_.string(), 236, false, record);
    EXPECT_TRUE(blocksSeen.empty());

    transformLogo(source_.string(), target_.string(), 236, true, record);
    const Bytes source = sampleLogo();
    ASSERT_EQ(blocksSeen.size(), blockOffsets.size());
    for (std::size_t i = 0; i < blockOffsets.size(); ++i) {
        // The block offsets count from the start of the file, not from the first pixel, so they
        // apply directly to the source bytes.
        const auto start = source.begin() + static_cast<std::ptrdiff_t>(blockOffsets[i]);
        EXPECT_EQ(blocksSeen[i], Bytes(start, start + blockLength)) << "block " << i;
    }
    Bytes expected = withStartingEntry(source, 236);
    // The four blocks together cover all the pixels, so everything after the header block is
    // expected to hold the fill value.
    std::fill(expected.begin() + headerBlockLength, expected.end(), std::uint8_t{0x5A});
    EXPECT_EQ(readBytes(target_), expected);
}

TEST_F(LogoFiles, MissingSourceLeavesTheTargetUncreated) {
    fs::remove(source_);
    try {
        transformLogo(source_.string(), target_.string(), 236, false);
        // FAIL returns from the test at once, so the folder check below is reached only after the
        // expected exception.
        FAIL() << "no failure";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::FileNotFound);
    }
    // The source was the only file and has been removed, so an empty folder rules out both a
    // target and a leftover temporary file.
    EXPECT_TRUE(namesIn(work_).empty());
}

TEST_F(LogoFiles, MissingTargetFolderFailsAndCreatesNothing) {
    EXPECT_THROW(transformLogo(source_.string(), (work_ / "absent" / "logo.sys").string(), 236, false),
                 platform::Failure);
    EXPECT_EQ(namesIn(work_), std::vector<std::string>{"FLOWER.BMP"});
}

TEST_F(LogoFiles, FailurePartWayLeavesTheOldTargetWholeAndNoTemporaryFile) {
    const Bytes oldTarget(logoLength + 100, 0xEE);
    // The counter is never reset between cases. That works because only the last case uses this
    // operation; a further case sharing it would start from a count already at 3 and never throw.
    int blocksDone = 0;
    const BlockOperation failOnThirdBlock = [&blocksDone](std::span<std::uint8_t>) {
        if (++blocksDone == 3) throw platform::Failure(platform::FailureCode::DeviceIo, "flip");
    };
    struct Case {
        const char* name;
        Bytes source;
        BlockOperation flipBlock;
    };
    // The first two cases use an operation that does nothing, so their failure can only come from
    // the short source. The last has a full source and fails after two blocks have been handled.
    const Case cases[] = {
        {"source one byte short", Bytes(logoLength - 1, 0x11), [](std::span<std::uint8_t>) {}},
        {"source without pixel data", Bytes(headerBlockLength, 0x11), [](std::span<std::uint8_t>) {}},
        {"third block fails", sampleLogo(), failOnThirdBlock},
    };
    for (const Case& c : cases) {
        writeFile(source_, c.source);
        writeFile(target_, oldTarget);
        EXPECT_THROW(transformLogo(source_.string(), target_.string(), 236, true, c.flipBlock),
                     platform::Failure)
            << c.name;
        EXPECT_EQ(readBytes(target_), oldTarget) << c.name;
        EXPECT_EQ(namesIn(work_), (std::vector<std::string>{"FLOWER.BMP", "flower.sys"})) << c.name;
    }
}

TEST_F(LogoFiles, AReadOnlyTargetIsLeftAndALinkedOneIsReplacedWhereItLies) {
    const Bytes oldTarget(logoLength, 0xEE);
    writeFile(target_, oldTarget);
    // On POSIX systems, renaming a new file over an old one depends on the folder's permissions,
    // not on the old file's mode. The refusal expected here therefore has to come from respecting
    // the target's own mode.
    fs::permissions(target_, fs::perms(0444));
    try {
        transformLogo(source_.string(), target_.string(), 236, false);
        // Unlike FAIL, this lets the test go on, so the content check and the link part still run.
        ADD_FAILURE() << "a read-only target was replaced";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::PermissionDenied) << failure.what();
    }
    EXPECT_EQ(readBytes(target_), oldTarget);

    const fs::path elsewhere = sandbox.root() / "elsewhere";
    fs::create_directory(elsewhere);
    writeFile(elsewhere / "logo.sys", oldTarget);
    // A relative link is resolved from the folder that holds it, so the text leads from the work
    // folder to its sibling.
    fs::create_symlink("../elsewhere/logo.sys", work_ / "link.sys");
    transformLogo(source_.string(), (work_ / "link.sys").string(), 236, false);
    EXPECT_TRUE(fs::is_symlink(work_ / "link.sys"));
    EXPECT_EQ(readBytes(elsewhere / "logo.sys"), withStartingEntry(sampleLogo(), 236));
    EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{"logo.sys"});
}

// As the transform's steps overwrite the target, a folder that takes no new file does not stop it.
TEST_F(LogoFiles, InAFolderThatTakesNoNewFileAWritableTargetIsRewrittenInPlace) {
    Bytes longer(logoLength + 300, 0xEE);
    writeFile(target_, longer);
    // The inode number is kept to tell rewriting from replacing, since a replaced file would
    // normally get a new one.
    struct stat before {};
    ASSERT_EQ(::stat(target_.c_str(), &before), 0);
    // The guard object has to live until the end of the test, because the last check needs the
    // folder still closed. All files must be written before this point, except through the
    // transform.
    const ClosedFolder folder(work_);
    if (!folder.closed()) GTEST_SKIP() << "the file system has no immutable flag";

    transformLogo(source_.string(), target_.string(), 200, true);
    Bytes expected = withPixelsMirrored(withStartingEntry(sampleLogo(), 200), 200);
    expected.insert(expected.end(), longer.begin() + logoLength, longer.end());
    EXPECT_EQ(readBytes(target_), expected);
    transformLogo(target_.string(), target_.string(), 200, true);
    // The second run mirrors the pixels back, so the expectation starts again from the unmirrored
    // sample. The 300 old bytes past the logo must have survived both runs.
    expected = withStartingEntry(sampleLogo(), 200);
    expected.insert(expected.end(), longer.begin() + logoLength, longer.end());
    EXPECT_EQ(readBytes(target_), expected) << "a transform onto itself in place";
    struct stat after {};
    ASSERT_EQ(::stat(target_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // With no existing file to rewrite, the transform has no way to produce this target and must
    // fail.
    EXPECT_THROW(transformLogo(source_.string(), (work_ / "new.sys").string(), 200, true),
                 platform::Failure);
    EXPECT_EQ(namesIn(work_), (std::vector<std::string>{"FLOWER.BMP", "flower.sys"}));
}

}  // namespace
}  // namespace vantrel::logo

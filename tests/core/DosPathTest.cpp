// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sandbox.h"

#include "platform/base/XdgFolders.h"
#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"

#include <algorithm>

namespace fs = std::filesystem;
using platform::Failure;
using platform::FailureCode;

namespace {

// Checks the way from DOS paths to host paths and back. SetUp lays out C: as the default folder,
// D: as a link and E: as a real folder under dosdevices; resolveDosPath and driveFolder are then
// asked for host paths, and dosPathOf, shownPath and withDosPath for what the user is shown.
// Expected places are given relative to the sandbox root, since its own place is known only at run
// time. The last test makes its own sandbox and checks how the XDG variables, or else the home
// folder, move the base folders.
class DosPathTest : public SandboxTest {
protected:
    void SetUp() override {
        // "readme" and "README" side by side are something FAT could not hold; they show that an
        // exact match wins over one that differs in case.
        writeFiles(
            sandbox.driveC(),
            {{"logo.sys", ""}, {"Windows/LOGOW.SYS", ""}, {"Both/readme", ""}, {"Both/README", ""}});
        fs::create_directories(sandbox.root() / "games-disk" / "Games");
        fs::create_directories(devices() / "e:" / "Stuff");
        // The target counts from the link's own folder: three steps up from
        // data/vantrel/dosdevices is the sandbox root.
        fs::create_symlink("../../../games-disk",
                           devices() / "d:");  // relative, as Wine makes them
        writeFile(sandbox.work() / "Sub" / "file.txt", "");
    }
    fs::path devices() const { return sandbox.data() / "vantrel" / "dosdevices"; }
};

// Serves both directions: the first test resolves dosPath to `expected`, the second starts from
// `expected` and must get dosPath.
struct Resolution {
    std::string dosPath;
    std::string expected;  // relative to the sandbox, unless absolute
};

TEST_F(DosPathTest, ResolvesDrivesSeparatorsAndCaseLikeFat) {
    // Names take the case found on the disk until one is missing; from there on they stay as
    // typed, so "Missing\windows" keeps its small w although C: has a Windows. ".." stops at a
    // drive's root but is kept in a relative path, and a path that starts with a slash is a host
    // path, left untouched.
    const Resolution cases[] = {
        {"c:\\logo.sys", "data/vantrel/drive_c/logo.sys"},
        {"C:/WINDOWS/logow.sys", "data/vantrel/drive_c/Windows/LOGOW.SYS"},
        {"c:\\windows\\", "data/vantrel/drive_c/Windows"},
        {"c:\\Windows\\\\logow.sys", "data/vantrel/drive_c/Windows/LOGOW.SYS"},
        {"c:\\WINDOWS\\New Logo.sys", "data/vantrel/drive_c/Windows/New Logo.sys"},
        {"c:\\Missing\\windows\\x.sys", "data/vantrel/drive_c/Missing/windows/x.sys"},
        {"\\LOGO.SYS", "data/vantrel/drive_c/logo.sys"},
        {"c:logo.sys", "data/vantrel/drive_c/logo.sys"},
        {"c:\\windows\\.\\..\\logo.sys", "data/vantrel/drive_c/logo.sys"},
        {"c:\\..\\..\\logo.sys", "data/vantrel/drive_c/logo.sys"},
        {"c:\\both\\README", "data/vantrel/drive_c/Both/README"},
        {"c:\\both\\readme", "data/vantrel/drive_c/Both/readme"},
        {"D:\\GAMES\\", "data/vantrel/dosdevices/d:/Games"},
        {"e:\\stuff", "data/vantrel/dosdevices/e:/Stuff"},
        {"Z:\\ETC", "/etc"},
        {"/ETC/Logo.SYS", "/ETC/Logo.SYS"},
        {"Target File", "work/Target File"},
        {"sub\\FILE.TXT", "work/Sub/file.txt"},
        {"..\\WORK\\sub", "work/../work/Sub"},
    };
    for (const Resolution& c : cases) {
        const fs::path expected =
            c.expected.front() == '/' ? fs::path(c.expected) : sandbox.root() / c.expected;
        // Paths compare by their parts without a look at the disk, so "work/../work/Sub" is not
        // equal to "work/Sub".
        EXPECT_EQ(platform::resolveDosPath(c.dosPath), expected) << c.dosPath;
    }
}

// What the user is shown for a host path: its place on the drive that holds it most closely.
TEST_F(DosPathTest, HostPathsAreShownOnTheDriveThatHoldsThem) {
    // Z: is the root of the host's files, so a sandbox at /tmp/s is z:\tmp\s.
    std::string sandboxOnZ = "z:" + sandbox.root().string();
    std::replace(sandboxOnZ.begin(), sandboxOnZ.end(), '/', '\\');
    // games-disk lies on Z: as well, but D: holds it more closely and wins, whether the path goes
    // through the link or straight to its target.
    const Resolution cases[] = {
        {"c:\\Windows\\LOGOW.SYS", "data/vantrel/drive_c/Windows/LOGOW.SYS"},
        {"c:\\New Folder\\x.exe", "data/vantrel/drive_c/New Folder/x.exe"},
        {"c:\\", "data/vantrel/drive_c"},
        {"d:\\Games", "games-disk/Games"},
        {"d:\\Games\\x", "data/vantrel/dosdevices/d:/Games/x"},
        {"e:\\Stuff", "data/vantrel/dosdevices/e:/Stuff"},
        {sandboxOnZ + "\\work\\Sub", "work/Sub"},
        {"z:\\etc\\passwd", "/etc/passwd"},
        {"z:\\", "/"},
    };
    for (const Resolution& c : cases) {
        const fs::path host =
            c.expected.front() == '/' ? fs::path(c.expected) : sandbox.root() / c.expected;
        EXPECT_EQ(platform::dosPathOf(host), c.dosPath) << host;
    }
    // "z:\...\a\b.bmp" would name b.bmp in the folder a: such a name keeps its host path.
    const fs::path slashed = sandbox.work() / "a\\b.bmp";
    EXPECT_EQ(platform::dosPathOf(slashed), slashed.string());
    EXPECT_EQ(platform::shownPath(slashed.string()), slashed.string());
    EXPECT_EQ(platform::shownPath((sandbox.driveC() / "x.bmp").string()), "c:\\x.bmp");
    for (const char* asItIs : {"c:\\x.bmp", "picture.bmp", ""})
        EXPECT_EQ(platform::shownPath(asItIs), asItIs);
    // A host path in a failure is turned into its DOS form; one that the user typed, as below,
    // stays as it is and keeps its detail in brackets.
    const Failure notFound(FailureCode::PathNotFound, (sandbox.driveC() / "Windows").string());
    EXPECT_EQ(platform::withDosPath(notFound), "Path not found: c:\\Windows");
    const Failure typed(FailureCode::PathNotFound, "q:\\x", "no such drive");
    EXPECT_EQ(platform::withDosPath(typed), "Path not found: q:\\x (no such drive)");
}

TEST_F(DosPathTest, RefusesEmptyNamesAndDrivesThatAreNotThere) {
    // The length of 12 keeps the zero byte inside the name; without it the string would end as
    // "c:\logo", a good name.
    const std::pair<std::string, FailureCode> cases[] = {
        {"", FailureCode::BadFileName},
        {std::string("c:\\logo\0.sys", 12), FailureCode::BadFileName},
        {"1:\\logo.sys", FailureCode::BadFileName},
        {"q:\\logo.sys", FailureCode::PathNotFound},
    };
    for (const auto& [dosPath, code] : cases) {
        try {
            platform::resolveDosPath(dosPath);
            ADD_FAILURE() << dosPath << " resolved";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), code) << dosPath;
            EXPECT_EQ(failure.path(), dosPath);
        }
    }
}

TEST_F(DosPathTest, MappingOverridesTheDefaultDriveC) {
    EXPECT_EQ(platform::driveFolder('C'), sandbox.driveC());
    // Until this link exists C: falls back to drive_c. The next call must see the link, so an
    // answer given earlier may not be kept.
    fs::create_symlink(sandbox.root() / "games-disk", devices() / "c:");
    EXPECT_EQ(platform::driveFolder('c'), devices() / "c:");
    EXPECT_EQ(platform::resolveDosPath("c:\\games"), devices() / "c:" / "Games");
    EXPECT_THROW(platform::driveFolder('q'), Failure);
}

TEST(UserFolders, FollowXdgElseHome) {
    Sandbox sandbox;
    const fs::path home = sandbox.home();
    struct Case {
        const char* value;
        fs::path data, config;
    };
    const Case cases[] = {
        {"/srv/user", "/srv/user", "/srv/user"},
        {nullptr, home / ".local/share", home / ".config"},
        {"", home / ".local/share", home / ".config"},
        {"relative/user", home / ".local/share", home / ".config"},  // XDG ignores relative values
    };
    for (const Case& c : cases) {
        setVariable("XDG_DATA_HOME", c.value);
        setVariable("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(platform::dataHome(), c.data);
        EXPECT_EQ(platform::configHome(), c.config);
    }
    // The default C: lies under the data folder, so it moves to the home folder once the variable
    // is gone.
    setVariable("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::driveFolder('c'), home / ".local/share/vantrel/drive_c");
}

}  // namespace

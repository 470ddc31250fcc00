// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallerFixture.h"

#include "platform/base/Failure.h"
#include "platform/drives/LayerPrograms.h"
#include "platform/startmenu/RegEdit.h"
#include "platform/startmenu/ShellLink.h"

#include <QCoreApplication>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::RegEdit;

namespace {

// Checks the two parts behind the installer's start menu entries: the RegEdit control, which tells
// where the Programs shell folder is, and fCreateShellLink, which writes a desktop entry into a
// group folder there. RegEdit is driven by numbered properties and has to be used in order: root,
// key and value name first, then kRead, and kData last. The shortcut tests read the written entry
// back from disk, undo its escapes with the fixture's helpers and compare the resulting command.
// desktop-file-validate and gio serve as outside judges of the same files.
const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

class StartMenuTest : public InstallerFixture {
protected:
    // An entry's file is named after its title, inside a folder named after its group; the letter
    // case must be that on disk.
    std::string entry(const std::string& group, const std::string& title) const {
        return readFile(applications() / group / (title + ".desktop"));
    }
    // Gives the command as a launcher would split it, so the tests compare arguments and do not
    // depend on how the Exec line happens to quote them.
    std::vector<std::string> execOf(const std::string& group, const std::string& title) const {
        return execArguments(entryValue(entry(group, title), "Exec"));
    }
    // Sets the three inputs without reading, so that a test can call kRead itself or leave it out.
    // It is static because the misuse lambdas capture nothing.
    static void prepareRead(RegEdit& control, int root, const QString& key, const QString& value) {
        control.setProperty(RegEdit::kRoot, root);
        control.setProperty(RegEdit::kKeyPath, key);
        control.setProperty(RegEdit::kValueName, value);
    }
};

TEST_F(StartMenuTest, TheProgramsShellFolderIsTheApplicationsFolderWithoutATrailingSlash) {
    // Both spellings of the data home must give the same path: the slash at the end of "/data/"
    // may not turn up doubled in the middle of the result.
    for (const char* dataHome : {"/data", "/data/"}) {
        setenv("XDG_DATA_HOME", (home().string() + dataHome).c_str(), 1);
        RegEdit control;
        prepareRead(control, 1, kShellFolders.toLower(), QStringLiteral("PROGRAMS"));  // names ignore case
        control.call(RegEdit::kRead);
        EXPECT_EQ(control.getProperty(RegEdit::kData).toString().toStdString(), applications().string())
            << dataHome;
        EXPECT_TRUE(fs::is_directory(applications())) << "a shell folder is always there";
    }
}

TEST_F(StartMenuTest, EveryOtherUseOfTheControlIsAFailure) {
    // Each entry has to throw platform::Failure somewhere in its calls. The types are strict: "1"
    // as text is no root, and the number 7 is no key path.
    const std::vector<std::pair<const char*, std::function<void(RegEdit&)>>> misuses{
        {"an unknown property", [](RegEdit& c) { c.setProperty(0x68030002, 1); }},
        {"an unknown property read", [](RegEdit& c) { c.getProperty(0x6003000b); }},
        {"a property called as a method", [](RegEdit& c) { c.call(RegEdit::kData); }},
        {"a root given as text", [](RegEdit& c) { c.setProperty(RegEdit::kRoot, QStringLiteral("1")); }},
        {"a key given as a number", [](RegEdit& c) { c.setProperty(RegEdit::kKeyPath, 7); }},
        {"another root",
         [](RegEdit& c) { prepareRead(c, 2, kShellFolders, "Programs"), c.call(RegEdit::kRead); }},
        {"another key",
         [](RegEdit& c) { prepareRead(c, 1, "Software\\Other", "Programs"), c.call(RegEdit::kRead); }},
        {"another value",
         [](RegEdit& c) { prepareRead(c, 1, kShellFolders, "Desktop"), c.call(RegEdit::kRead); }},
        {"data before a read", [](RegEdit& c) { c.getProperty(RegEdit::kData); }},
        {"data after a failed read",
         [](RegEdit& c) {
             // A good read comes first, so that there is data which the failed read after it must
             // drop; otherwise the Programs folder would pass for the answer about Startup.
             prepareRead(c, 1, kShellFolders, "Programs");
             c.call(RegEdit::kRead);
             c.setProperty(RegEdit::kValueName, QStringLiteral("Startup"));
             // Swallows the failure of the read alone, so the exception that counts for this entry
             // is the one from kData.
             try {
                 c.call(RegEdit::kRead);
             } catch (const platform::Failure&) {
             }
             c.getProperty(RegEdit::kData);
         }},
    };
    for (const auto& [what, misuse] : misuses) {
        // A new control for each misuse: properties or data left by the one before could hide a
        // failure.
        RegEdit control;
        EXPECT_THROW(misuse(control), platform::Failure) << what;
    }
}

// A program whose path holds a "%" starts through setsid, for the sake of GLib.
TEST_F(StartMenuTest, ExecRunsTheTargetWhateverCharactersItsPathHolds) {
    struct Case {
        std::string target;  // as the installer gives it
        fs::path host;
        std::vector<std::string> before;  // what runs the program
    };
    // "c:\" paths become host paths below driveC(), with their backslashes as slashes. The last
    // target starts with "/" and is already a host path, so the backslash in "back\slash" is an
    // ordinary character and has to survive.
    for (const Case& c :
         {Case{"c:\\Vantrel\\vantrel.exe", driveC() / "Vantrel/vantrel.exe", {}},
          Case{R"(c:\My Programs\"Quoted" $HOME `id` ; & | < > ~ * ? # ( ) 'x' %u 100%\vantrel.exe)",
               driveC() /
                   R"(My Programs/"Quoted" $HOME `id` ; & | < > ~ * ? # ( ) 'x' %u 100%/vantrel.exe)",
               {"setsid"}},
          Case{"c:\\-rf\\vantrel.exe", driveC() / "-rf/vantrel.exe", {}},
          Case{"/host/back\\slash/new\nline\ttab/vantrel.exe",
               "/host/back\\slash/new\nline\ttab/vantrel.exe",
               {}}}) {
        SCOPED_TRACE(c.target);
        // Group and title are the same on each pass, so the entry of the row before is replaced.
        platform::fCreateShellLink("Tests", "Entry", QString::fromStdString(c.target), QString());
        std::vector<std::string> command = c.before;
        command.push_back(c.host.string());
        EXPECT_EQ(execOf("Tests", "Entry"), command);
        // Path holds the program's folder. It is a plain string with no quoting layer, so the
        // general escapes alone are undone.
        EXPECT_EQ(unescapedValue(entryValue(entry("Tests", "Entry"), "Path")),
                  c.host.parent_path().string());
        expectValidDesktopFile(applications() / "Tests/Entry.desktop");
    }
}

// GLib-based menus load the entry, and it starts the program, whatever the destination's name.
TEST_F(StartMenuTest, GioLaunchesTheProgramWhateverCharactersItsPathHolds) {
    for (const std::string folder :
         {"Vantrel", "My Programs", "100%", "100%=x", "%u %f %%", "a=b",
          R"("Quoted" $HOME `id` ; & | < > ~ * ? # ( ) 'x')", "-rf", "new\nline\ttab"}) {
        SCOPED_TRACE(folder);
        const fs::path program = driveC() / folder / "vantrel.exe";
        const fs::path ran = driveC() / folder / "ran";
        // The script leaves an empty file "ran" beside itself, finding its folder from $0. The
        // file therefore appears in the right place only if the program was started by its real
        // path.
        writeFile(program, "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n");
        // Without the execute permission the launch would fail whatever the entry says.
        fs::permissions(program, fs::perms::owner_all);
        platform::fCreateShellLink("Tests", "Entry",
                                   QString::fromStdString("c:\\" + folder + "\\vantrel.exe"), QString());
        const fs::path entryFile = applications() / "Tests/Entry.desktop";
        expectValidDesktopFile(entryFile);
        expectGioLaunches(entryFile);
        // gio does not wait for the program that it starts.
        for (int wait = 0; wait < 500 && !fs::exists(ran); ++wait) ::usleep(10000);
        // The wait above allows 500 times 10 ms, five seconds in all, and ends as soon as the file
        // appears.
        EXPECT_TRUE(fs::exists(ran)) << "the program did not run";
    }
}

TEST_F(StartMenuTest, DocumentsOpenAsTheStartCommandOpensThemAndArgumentsFollow) {
    platform::fCreateShellLink("Docs", "Help", "c:\\V\\vantrel.hlp", QString());
    EXPECT_EQ(execOf("Docs", "Help"),
              (std::vector<std::string>{(platform::userProgramFolder() / "winhelp").string(),
                                        (driveC() / "V/vantrel.hlp").string()}));
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::userProgramFolder() / "winhelp"))
        << "the help viewer is kept for the user beyond the medium";
    // The arguments are split at spaces outside quotes: "b c" stays one argument, and the two
    // spaces before d do not make an empty one.
    platform::fCreateShellLink("Docs", "Readme", "c:\\V\\readme.txt", R"(-a "b c"  d)");
    EXPECT_EQ(
        execOf("Docs", "Readme"),
        (std::vector<std::string>{"xdg-open", (driveC() / "V/readme.txt").string(), "-a", "b c", "d"}));
    platform::fCreateShellLink("Docs", "Run", "c:\\V\\vantrel.exe", "/x");
    EXPECT_EQ(execOf("Docs", "Run"),
              (std::vector<std::string>{(driveC() / "V/vantrel.exe").string(), "/x"}));
}

TEST_F(StartMenuTest, TheGroupIsFoundInAnyLetterCaseAndShowsAsASubmenuOfAllItsEntries) {
    // The folder exists in capitals beforehand; "vantrel" and "Vantrel" below must both find it,
    // which leaves one folder in all.
    fs::create_directories(applications() / "VANTREL");
    platform::fCreateShellLink("vantrel", "One", "c:\\V\\vantrel.exe", QString());
    platform::fCreateShellLink("Vantrel", "Two & <More>", "c:\\V\\vantrel.hlp", QString());
    EXPECT_EQ(std::distance(fs::directory_iterator(applications()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(applications() / "VANTREL/One.desktop"));
    // The title stands unescaped in the entry, while the menu file, being XML, needs &amp;, &lt;
    // and &gt; for the same text.
    EXPECT_EQ(entryValue(entry("VANTREL", "Two & <More>"), "Name"), "Two & <More>");

    const fs::path directory = home() / "data/desktop-directories/startmenu-VANTREL.directory";
    EXPECT_EQ(entryValue(readFile(directory), "Name"), "VANTREL");
    expectValidDesktopFile(directory);
    // The menu names entries by desktop file ID, in which the folder separator becomes a dash:
    // VANTREL/One.desktop is VANTREL-One.desktop. The second shortcut must list the first one's
    // entry as well as its own.
    const std::string menu = readFile(home() / "config/menus/applications-merged/startmenu-VANTREL.menu");
    EXPECT_NE(menu.find("            <Filename>VANTREL-One.desktop</Filename>\n"
                        "            <Filename>VANTREL-Two &amp; &lt;More&gt;.desktop</Filename>\n"),
              std::string::npos)
        << menu;

    platform::fCreateShellLink("New Group", "Three", "c:\\V\\vantrel.exe", QString());
    EXPECT_TRUE(fs::exists(applications() / "New Group/Three.desktop")) << "a missing group is made";
}

TEST_F(StartMenuTest, AShortcutThatCannotBeWrittenIsAFailure) {
    // A slash in the title would name a file in another folder, and the group ".." further down
    // would lead out of the applications folder.
    EXPECT_THROW(platform::fCreateShellLink("G", "a/b", "c:\\V\\vantrel.exe", QString()),
                 platform::Failure);
    EXPECT_THROW(platform::fCreateShellLink("G", "", "c:\\V\\vantrel.exe", QString()), platform::Failure);
    EXPECT_THROW(platform::fCreateShellLink("..", "x", "c:\\V\\vantrel.exe", QString()),
                 platform::Failure);
    EXPECT_THROW(platform::fCreateShellLink("G", "x", "q:\\V\\vantrel.exe", QString()), platform::Failure);
    // Has to come last: with a file in the folder's place no group can be made, and the cases
    // above would fail for this reason instead of their own.
    writeFile(applications(), "a file where the folder should be");
    EXPECT_THROW(platform::fCreateShellLink("G", "x", "c:\\V\\vantrel.exe", QString()), platform::Failure);
}

}  // namespace

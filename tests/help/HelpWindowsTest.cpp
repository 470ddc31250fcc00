// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include "platform/forms/Services.h"
#include "platform/forms/Twips.h"
#include "vantrel/Windows.h"
#include "vantrel/help/Contact.h"
#include "vantrel/help/Form4.h"
#include "vantrel/help/info.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form2.h"
#include "vantrel/shell/Form3.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

using vantrel::help::Form4;
using vantrel::help::info;
using vantrel::shell::Form1;

namespace {

// Drives the help menus, the instructions window and the about window as a user would, and checks
// which targets they ask to have started. Tests that need the main window come through
// startMainWindow(), the others show the help window directly. Started targets add up in the fake
// launcher in call order, so an expected list covers everything since the test began or last
// cleared it. Expected addresses come from the build's contact constants rather than from
// literals.
const QString kVersionText = QStringLiteral("3.1.32 build 123");

// The endpoints are settings of the build.
QString supportAddress() { return QString::fromUtf8(vantrel::help::contact::kSupportEmail); }
QString supportPage() { return QString::fromUtf8(vantrel::help::contact::kSupportPage); }

// The instructions as the build fills them in from the project's text.
QString configuredInstructions() {
    // Opened without the Text flag, so the CR LF line ends survive and can be compared with the
    // built-in copy.
    QFile source(QStringLiteral(VANTREL_SOURCE_DIR "/vantrel/resources/text/instructions.txt"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    using namespace vantrel::help::contact;
    return QString::fromLatin1(source.readAll())
        .replace(QStringLiteral("@VANTREL_SUPPORT_EMAIL@"), QString::fromUtf8(kSupportEmail))
        .replace(QStringLiteral("@VANTREL_PRODUCT_WEB@"), QString::fromUtf8(kProductWeb))
        .replace(QStringLiteral("@VANTREL_SUPPORT_PAGE@"), QString::fromUtf8(kSupportPage));
}

void click(QWidget* target) {
    const QPoint at = target->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A mouse event's buttons are those still held after it: the left one on a press, none on
        // a release.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Qt delivers a double-click as press, release and then the double-click event in place of a
// second press, so a plain click comes first. The closing release is not sent: the target has to
// act on the double-click event itself.
void doubleClick(QWidget* target) {
    click(target);
    const QPoint at = target->rect().center();
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class HelpWindowsTest : public ProgramFixture {
protected:
    HelpWindowsTest() { vantrel::registerWindows(platform::forms()); }

    // Form1 is not shown here but looked up after Form3 has been shown and time advanced by 4000,
    // so tests begin from the program's own start sequence.
    Form1* startMainWindow() {
        platform::forms().show<vantrel::shell::Form3>();
        advance(4000);
        return platform::forms().find<Form1>();
    }

    // F1 through the window system's key path, so the menu's shortcut is what answers.
    static void pressF1(Form1* main) {
        // A window's shortcut matches only while that window is active, so Form1 is activated
        // before the key is sent.
        QApplication::setActiveWindow(main);
        QTest::keyClick(main, Qt::Key_F1);
    }

    // Refers to the launcher's live list, not to a snapshot: two calls in one test see the entries
    // made between them.
    const QStringList& started() const { return fakes.launcher.started; }
};

TEST_F(HelpWindowsTest, HelpContentsOpensTheHelpFileOfTheProgramDirectory) {
    struct Case {
        const char* directory;
        const char* started;
        const char* helpFile;
    };
    // The directory and the file name are joined with no separator added: "c:\vantrel\" gives
    // "c:\vantrel\vantrel.hlp", while "c:\vantrel" gives "c:\vantrelvantrel.hlp".
    const Case cases[] = {
        {"c:\\vantrel\\", "c:\\vantrel\\vantrel.hlp", "c:\\vantrel\\vantrel.HLP"},
        {"c:\\vantrel", "c:\\vantrelvantrel.hlp", "c:\\vantrelvantrel.HLP"},  // as it stands
    };
    Form1* main = startMainWindow();
    for (const Case& c : cases) {
        // Cleared for each row, so that the two entries expected below are this row's own.
        fakes.launcher.started.clear();
        main->Label4->setCaption(QString::fromLatin1(c.directory));
        pressF1(main);
        main->contents->trigger();
        // One entry is from F1 and one from the Contents item; both must give the same path. The
        // path from helpFile() differs from it only in the capitals of its extension.
        EXPECT_EQ(started(), QStringList(2, QString::fromLatin1(c.started))) << c.directory;
        EXPECT_EQ(platform::helpFile(), QString::fromLatin1(c.helpFile));
    }
}

TEST_F(HelpWindowsTest, AcceptedProgramDirectoryIsUsedByTheNextHelpAtOnce) {
    Form1* main = startMainWindow();
    pressF1(main);
    main->configw->trigger();
    auto* config = platform::forms().find<vantrel::shell::Form2>();
    ASSERT_NE(config, nullptr);
    config->vantreldir->setText(QStringLiteral("d:\\tools\\"));
    config->Command1->click();
    pressF1(main);
    // The first entry shows the directory in use before the change. The second has the new one,
    // taken up without restarting the program or reopening the main window.
    EXPECT_EQ(started(), (QStringList{"c:\\vantrel\\vantrel.hlp", "d:\\tools\\vantrel.hlp"}));
}

TEST_F(HelpWindowsTest, ContactMenusHandTheirTargetsToStart) {
    Form1* main = startMainWindow();
    main->support->trigger();
    main->mail->trigger();
    main->web->trigger();
    // The support and mail items share this target, so it is expected twice. The about window's
    // mail link has a subject of its own.
    const QString query = "mailto:" + supportAddress() + "?Subject=Vantrel_3.1.32_Query";
    EXPECT_EQ(started(), (QStringList{query, query, supportPage()}));
}

TEST_F(HelpWindowsTest, OnlyADoubleClickOnALinkOfTheAboutWindowStartsIt) {
    info* about = platform::forms().show<info>();
    click(about->Label3);
    click(about->Label5);
    EXPECT_TRUE(started().isEmpty());

    // Each double-click begins with a plain click, so exactly one entry per link also shows that
    // the click part adds nothing.
    doubleClick(about->Label3);
    doubleClick(about->Label5);
    EXPECT_EQ(started(),
              (QStringList{"mailto:" + supportAddress() + "?subject=Vantrel3132", supportPage()}));
    EXPECT_EQ(about->Label3->caption(), " " + supportAddress());
    // Label5 shows the product's web address but opens the support page, so its caption and its
    // target are checked against different constants.
    EXPECT_EQ(about->Label5->caption(), " " + QString::fromUtf8(vantrel::help::contact::kProductWeb));
}

// The keyboard reaches the links after OK, a click leaves the focus where it is, and Enter or
// Space on a link, or a screen reader's press of it, does what its double-click does.
TEST_F(HelpWindowsTest, TheAboutWindowsLinksAreFollowedByKeysAndByAScreenReader) {
    info* about = platform::forms().show<info>();
    QApplication::setActiveWindow(about);
    click(about->Label3);
    EXPECT_EQ(about->focusWidget(), about->Command1);
    QTest::keyClick(about->Command1, Qt::Key_Tab);
    EXPECT_EQ(about->focusWidget(), about->Label3);
    // Space is tried on the first link and Return on the second, so both keys are covered in one
    // pass along the Tab order.
    QTest::keyClick(about->Label3, Qt::Key_Space);
    QTest::keyClick(about->Label3, Qt::Key_Tab);
    EXPECT_EQ(about->focusWidget(), about->Label5);
    QTest::keyClick(about->Label5, Qt::Key_Return);
    const QStringList followed{"mailto:" + supportAddress() + "?subject=Vantrel3132", supportPage()};
    EXPECT_EQ(started(), followed);
    EXPECT_TRUE(platform::forms().isOpen<info>()) << "Enter on a link does not press OK";

    struct Link {
        platform::LinkLabel* label;
        QString name;
        QString opens;
    };
    // The accessible name is the caption without its leading space. The description has to say
    // what a press opens: for Label3 it is enough that it mentions e-mail, for Label5 it must
    // contain the page itself.
    for (const Link& link :
         {Link{about->Label3, supportAddress(), "e-mail"},
          Link{about->Label5, QString::fromUtf8(vantrel::help::contact::kProductWeb), supportPage()}}) {
        // Qt keeps and owns the interface it returns, so the test must not delete it.
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(link.label);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->role(), QAccessible::Link);
        EXPECT_EQ(announced->text(QAccessible::Name), link.name);
        EXPECT_TRUE(announced->text(QAccessible::Description).contains(link.opens))
            << announced->text(QAccessible::Description).toStdString();
        QAccessibleActionInterface* actions = announced->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    // The two presses start the same targets in the same order as the keys did, so the list is now
    // the first two entries twice over.
    EXPECT_EQ(started(), followed + followed);
}

TEST_F(HelpWindowsTest, AboutFromTheInstructionsClosesThemAndLeavesOneAboutWindow) {
    Form1* main = startMainWindow();
    main->about->trigger();
    info* first = platform::forms().find<info>();
    ASSERT_NE(first, nullptr);
    main->instructions->trigger();
    // The about window is already open here. Asking for it again from the instructions must bring
    // back that same object, which the pointer comparison below checks.
    platform::forms().find<Form4>()->Command2->click();
    advance(0);
    EXPECT_FALSE(platform::forms().isOpen<Form4>());
    EXPECT_EQ(platform::forms().find<info>(), first);
    EXPECT_TRUE(first->isVisible());

    main->Command4->click();  // Hel&p, then OK
    platform::forms().find<Form4>()->Command1->click();
    first->Command1->click();
    advance(0);
    EXPECT_FALSE(platform::forms().isOpen<Form4>());
    EXPECT_FALSE(platform::forms().isOpen<info>());
}

TEST_F(HelpWindowsTest, AboutWindowShowsTheVersionEveryTimeItOpens) {
    Form1* main = startMainWindow();
    advance(60'000);
    // The window is closed between the two rounds, so a version text filled in only at the first
    // opening would pass round 0 and fail round 1.
    for (int opening = 0; opening < 2; ++opening) {
        main->about->trigger();
        info* about = platform::forms().find<info>();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->Label9->caption(), kVersionText) << opening;
        EXPECT_EQ(about->Label9->font().pointSizeF(), 9.75);
        about->Command1->click();
        advance(0);
    }
}

TEST_F(HelpWindowsTest, InstructionsShowTheBuiltInTextLineForLine) {
    const QString expected = configuredInstructions();
    ASSERT_TRUE(expected.startsWith("Vantrel 32 - Version 3 - Zephalon Software\r\n"));
    // Allows 7368 to 7568 characters, because the endpoints filled in differ in length from build
    // to build.
    EXPECT_NEAR(static_cast<double>(expected.size()), 7468, 100);

    QFile builtIn(QStringLiteral(":/vantrel/help/instructions.txt"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(builtIn.readAll()), expected) << "CR LF kept, endpoints filled in";

    Form4* help = platform::forms().show<Form4>();
    const QString shown = help->Text1->toPlainText();
    // The text box gives its line breaks back as a single LF, so the expected text is converted
    // before comparing.
    EXPECT_EQ(shown, QString(expected).replace("\r\n", "\n"));
    EXPECT_FALSE(shown.contains(u'\r'));
    // Each line is one block, and n line breaks make n + 1 blocks: two CR LF give three.
    EXPECT_EQ(help->Text1->document()->blockCount(), expected.count("\r\n") + 1);
    EXPECT_TRUE(help->Text1->isReadOnly());
}

TEST_F(HelpWindowsTest, InstructionsWindowKeysTakeTheUserThroughItsControls) {
    Form4* help = platform::forms().show<Form4>();
    QApplication::setActiveWindow(help);
    EXPECT_EQ(help->focusWidget(), help->Text1);
    EXPECT_EQ(help->defaultButton(), help->Command1);

    QTest::keyClick(help->Text1, Qt::Key_Tab);
    EXPECT_EQ(help->focusWidget(), help->Command1) << "Tab moves on, it is not typed";
    QTest::keyClick(help->Command1, Qt::Key_Tab);
    EXPECT_EQ(help->focusWidget(), help->Command2);

    // Tab has left the focus on Command2, so it goes back to the text before Return is tried
    // there. This step comes last because it closes the window, and help must not be used
    // afterwards.
    help->Text1->setFocus();
    QTest::keyClick(help->Text1, Qt::Key_Return);
    EXPECT_FALSE(platform::forms().isOpen<Form4>()) << "Enter in the text presses OK";
}

TEST_F(HelpWindowsTest, WindowDesigns) {
    Form4* help = platform::forms().show<Form4>();
    info* about = platform::forms().show<info>();
    QApplication::setActiveWindow(about);
    EXPECT_EQ(about->focusWidget(), about->Command1);

    struct Case {
        platform::Form* form;
        const char* caption;
        QSize client;
        bool inTaskbar;
    };
    // The designs give client sizes in twips, and twipsSize() turns them into the size compared
    // with client(), which leaves the window's frame out.
    for (const Case& c : {Case{help, "Help", platform::twipsSize(5985, 4185), false},
                          Case{about, "Information...", platform::twipsSize(5940, 3675), true}}) {
        EXPECT_EQ(c.form->windowTitle(), c.caption);
        EXPECT_EQ(c.form->client()->size(), c.client) << c.caption;
        const Qt::WindowFlags flags = c.form->windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        // A form kept off the taskbar is a Qt::Dialog, one that is listed is a plain Qt::Window.
        EXPECT_EQ(c.form->windowType(), c.inTaskbar ? Qt::Window : Qt::Dialog) << c.caption;
    }
    EXPECT_EQ(about->Label1->parentWidget(), about->Frame1);
    EXPECT_EQ(about->Label6->parentWidget(), about->Credits);
    EXPECT_EQ(about->Label5->parentWidget(), about->Frame2);
    EXPECT_EQ(about->Label1->text(), "Zephalon Vantrel 3.1.32");
    EXPECT_EQ(about->Label7->text(), "Windows Logo Editor and Animation");
}

}  // namespace

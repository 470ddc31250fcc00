// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncedControls.h"
#include "ProgramFixture.h"

#include "vantrel/Windows.h"
#include "vantrel/animation/AniForm1.h"
#include "vantrel/animation/aniForm2.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/help/Form4.h"
#include "vantrel/help/info.h"
#include "vantrel/names/FormNames.h"
#include "vantrel/preview/BootPreview.h"
#include "vantrel/shell/ChooseDrive.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form2.h"
#include "vantrel/shell/Form3.h"
#include "vantrel/shell/Form6.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

namespace names = vantrel::names;

// The windows of the main program that have a default button, each opened over the main window.
const platform::FormName kWindowsWithADefaultButton[] = {
    names::Form1, names::Form2, names::Form4, names::AniForm1, names::ChooseDrive, names::LogoForm};

// Opens the main window first, so that each window under test lies over it as in the program. The
// helpers gather the controls that Tab reaches and the buttons drawn as default, which the tests
// compare while they move the focus.
class WindowControlsTest : public ProgramFixture {
protected:
    WindowControlsTest() {
        vantrel::registerWindows(platform::forms());
        platform::forms().show(names::Form1);
    }

    static platform::Form* open(platform::FormName name) {
        platform::Form* window = platform::forms().show(name);
        // Qt gives keyboard focus to the active window, and the default frame follows the focus,
        // so showing the window is not enough.
        QApplication::setActiveWindow(window);
        return window;
    }

    // The controls that Tab reaches.
    static std::vector<QWidget*> tabStops(const platform::Form* window) {
        std::vector<QWidget*> stops;
        // The search goes through nested containers too, so controls inside a group box are found.
        // Visibility is asked relative to the window, and disabled controls are left out because
        // Tab skips them.
        for (QWidget* control : window->client()->findChildren<QWidget*>())
            if (control->isVisibleTo(window) && control->isEnabled() &&
                (control->focusPolicy() & Qt::TabFocus))
                stops.push_back(control);
        return stops;
    }

    // The buttons that show the default frame.
    static std::vector<QPushButton*> framed(const platform::Form* window) {
        // Gathers every framed button rather than the first, so that a second frame left behind on
        // another button is noticed.
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isDefault()) buttons.push_back(button);
        return buttons;
    }
};

// As on Windows 95, the default frame is on the focused button, which Enter presses, and on the
// window's default button wherever else the focus is: a text box, the scroll bar, a check box.
TEST_F(WindowControlsTest, TheDefaultButtonIsFramedUnlessTheFocusIsOnAnotherButton) {
    for (const platform::FormName name : kWindowsWithADefaultButton) {
        platform::Form* window = open(name);
        // Stops here rather than going on with a null default button as the expected one, and
        // names the window in the failure.
        ASSERT_NE(window->defaultButton(), nullptr) << name.text;
        for (QWidget* control : tabStops(window)) {
            // The reason is the one that a real Tab key gives, as widgets may react differently to
            // focus that comes from a click or from code.
            control->setFocus(Qt::TabFocusReason);
            // The cast gives null for anything but a push button. Focus on a text box thus expects
            // the frame on the window's default button, while focus on a browse button expects it
            // on that button itself.
            auto* button = qobject_cast<QPushButton*>(control);
            QPushButton* expected = button ? button : window->defaultButton();
            // Comparing whole lists demands exactly one framed button: none, two or the wrong one
            // all fail.
            EXPECT_EQ(framed(window), std::vector<QPushButton*>{expected})
                << name.text << ": focus on " << control->metaObject()->className() << " "
                << control->objectName().toStdString();
        }
    }
}

// A screen reader says what each control does: a control whose text does not say it ("...", a
// path, a number, a picture) has a name that does; the texts on screen stay as they are.
TEST_F(WindowControlsTest, EveryControlIsAnnouncedByWhatItDoes) {
    using ::testing::Contains;
    using Role = QAccessible::Role;
    // One window, how to make it, and the announcements that must be among its controls. An empty
    // list still leaves the general rule in force that no control goes without a proper name.
    struct Case {
        const char* window;
        std::function<platform::Form*()> make;
        std::vector<AnnouncedControl> named;
    };
    // Listed are controls whose name has to come from somewhere other than their own text. The
    // text box and the scroll bar for the starting entry share one name and are told apart by
    // their role.
    const Case cases[] = {
        {"Form3", [] { return new vantrel::shell::Form3; }, {{Role::Graphic, "Vantrel 32 icon"}}},
        {"Form1",
         [] { return new vantrel::shell::Form1; },
         {{Role::Graphic, "Preview of the selected picture"},
          {Role::PushButton, "Browse for a picture"},
          {Role::Grouping, "Screens"}}},
        {"Form6", [] { return new vantrel::shell::Form6; }, {}},
        {"Form2",
         [] { return new vantrel::shell::Form2; },
         {{Role::EditableText, "Windows Directory"}, {Role::EditableText, "Vantrel Directory"}}},
        {"ChooseDrive",
         [] { return new vantrel::shell::ChooseDrive; },
         {{Role::EditableText, "New drive C:, a folder or a disk image file:"}}},
        {"AniForm1",
         [] { return new vantrel::animation::AniForm1; },
         {{Role::EditableText, "Source File"},
          {Role::PushButton, "Browse for a source file"},
          {Role::EditableText, "Target File"},
          {Role::PushButton, "Browse for a target file"},
          {Role::ScrollBar, "Starting Entry"},
          {Role::EditableText, "Starting Entry"}}},
        {"aniForm2",
         [] { return new vantrel::animation::aniForm2; },
         {{Role::Graphic, "Animation of the source file, click to close"}}},
        {"Form4", [] { return new vantrel::help::Form4; }, {{Role::EditableText, "Instructions"}}},
        {"info", [] { return new vantrel::help::info; }, {}},
        {"LogoForm",
         [] { return new vantrel::convert::LogoForm; },
         {{Role::PushButton, "Browse for a picture"},
          {Role::PushButton, "Choose the background colour"},
          {Role::EditableText, "First band colour"},
          {Role::PushButton, "Choose the first band colour"},
          {Role::EditableText, "Second band colour"},
          {Role::PushButton, "Choose the second band colour"},
          {Role::Graphic, "Preview of the logo"}}},
        {"BootPreview",
         [] { return new vantrel::preview::BootPreview; },
         {{Role::Graphic, "Screen of the booting machine"}}},
    };
    for (const Case& c : cases) {
        // Adds the window's name to each failure in this round, since the checks themselves
        // mention just the control.
        SCOPED_TRACE(c.window);
        // The factory returns a bare pointer, and this owns it, so each window is gone before the
        // next is made. The windows are not opened through the registry, so they are checked as
        // constructed.
        const std::unique_ptr<platform::Form> window(c.make());
        const std::vector<AnnouncedControl> controls = announcedControls(*window);
        for (const AnnouncedControl& control : controls)
            EXPECT_TRUE(!control.name.isEmpty() && control.name != "...") << control;
        // Contains leaves the order open and allows further controls, so a new control needs no
        // entry here as long as it has a name.
        for (const AnnouncedControl& named : c.named) EXPECT_THAT(controls, Contains(named));
    }
}

}  // namespace

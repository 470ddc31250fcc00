// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include "vantrel/Windows.h"
#include "vantrel/names/FormNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <vector>

namespace {

namespace names = vantrel::names;

// The windows of the main program that have a default button, each opened over the main window.
const platform::FormName kWindowsWithADefaultButton[] = {
    names::Form1, names::Form2, names::Form4, names::AniForm1, names::ChooseDrive, names::LogoForm};

class WindowControlsTest : public ProgramFixture {
protected:
    WindowControlsTest() {
        vantrel::registerWindows(platform::forms());
        platform::forms().show(names::Form1);
    }

    static platform::Form* open(platform::FormName name) {
        platform::Form* window = platform::forms().show(name);
        QApplication::setActiveWindow(window);
        return window;
    }

    // The controls that Tab reaches.
    static std::vector<QWidget*> tabStops(const platform::Form* window) {
        std::vector<QWidget*> stops;
        for (QWidget* control : window->client()->findChildren<QWidget*>())
            if (control->isVisibleTo(window) && control->isEnabled() &&
                (control->focusPolicy() & Qt::TabFocus))
                stops.push_back(control);
        return stops;
    }

    // The buttons that show the default frame.
    static std::vector<QPushButton*> framed(const platform::Form* window) {
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isDefault()) buttons.push_back(button);
        return buttons;
    }
};

// As on Windows 95, the default frame is on the focused button that Enter presses, and on the
// window's default button wherever else the focus is: a text box, the scroll bar, a check box.
TEST_F(WindowControlsTest, TheDefaultButtonIsFramedUnlessTheFocusIsOnAnotherButton) {
    for (const platform::FormName name : kWindowsWithADefaultButton) {
        platform::Form* window = open(name);
        ASSERT_NE(window->defaultButton(), nullptr) << name.text;
        for (QWidget* control : tabStops(window)) {
            control->setFocus(Qt::TabFocusReason);
            auto* button = qobject_cast<QPushButton*>(control);
            QPushButton* expected = button && button->autoDefault() ? button : window->defaultButton();
            EXPECT_EQ(framed(window), std::vector<QPushButton*>{expected})
                << name.text << ": focus on " << control->metaObject()->className() << " "
                << control->objectName().toStdString();
        }
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <initializer_list>
#include <memory>

class QWidget;

namespace platform {

class Form;

// The box that messageBox shows on the desktop: one OK button, the exclamation icon, the program's
// title, the text as plain text, and wide enough for its title bar to show that title whole.
std::unique_ptr<QMessageBox> desktopMessageBox(const QString& text);

// The room a message box leaves between its frame and its text, in pixels.
int messageBoxMargin();

// The width a title bar needs for a caption: the caption in the bold caption font, beside the
// window's icon and three buttons as wide as the title bar is high.
int titleBarWidth(const QString& caption, const QWidget& window);

// Widens a fixed window whose design is narrower than its title bar needs: `text` grows with it,
// and the controls of `keptRight` keep their places to its right edge.
void widenForCaption(Form& window, QWidget& text, std::initializer_list<QWidget*> keptRight);

}  // namespace platform

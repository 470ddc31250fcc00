// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QMenuBar;
class QPixmap;
#include <QPushButton>

namespace platform {

class ClientArea;

// The name of a window as in its design ("Form1", "AniForm1"), declared once per program as a
// constant, so that a misspelt name does not compile. Each window class holds its own as
// `formName`; code that cannot see a window's class routes by the constant.
struct FormName {
    const char* text;

    QString toString() const { return QString::fromLatin1(text); }
};

enum class Border { None, FixedSingle, Sizable, FixedDialog, FixedToolWindow };

// The design-time properties of a window that the runtime acts on.
struct FormDesign {
    QString caption;
    Border border = Border::FixedSingle;
    QSize clientTwips;       // the client area below the menu bar
    bool controlBox = true;  // system menu and close button
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    bool menuBar = false;
};

// A window of a program: created once by the Forms registry, which runs its load step before it
// becomes visible; unloading destroys it, and a later show creates it afresh.
class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(const FormDesign& design);
    ~Form() override;

    // The parent of the window's controls: the client area, below the menu bar.
    QWidget* client() const;
    QMenuBar* menuBar() const { return menuBar_; }
    // The window's picture, drawn from the client area's top-left corner under the controls.
    void setPicture(const QPixmap& picture);
    // Gives the menu bar its height once its menus exist; the client area moves below it.
    void fitMenuBar();

    // Enter anywhere in the window presses it, unless the focused control uses Enter itself; it
    // shows its frame whenever the focus is on no other button.
    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const { return defaultButton_; }
    // Escape anywhere in the window presses it, as a dialog's Cancel.
    void setCancelButton(QPushButton* button) { cancelButton_ = button; }

    // The load step: runs once, after the controls exist and before the window is visible.
    virtual void Form_Load();

    // Unload: hides and destroys the window; its close handling does not run again.
    void unload();

    // The window-centring rule, in twips, on the window's outer size (frame and menu bar
    // included).
    void centre();
    QSize outerSizeTwips();

protected:
    // The close box or the system menu; by default it unloads the window.
    virtual void closeBoxPressed();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::optional<QMargins> reportedFrame();
    QSize frameSizePixels();
    void arrange(int menuHeight);
    void frameDefaultButton();
    void typeForTitleBar();

    FormDesign design_;
    QMenuBar* menuBar_ = nullptr;
    ClientArea* client_ = nullptr;
    QPointer<QPushButton> defaultButton_;
    QPointer<QPushButton> cancelButton_;
    QMetaObject::Connection focusWatch_;
    bool centreWhenShown_ = false;
};

}  // namespace platform

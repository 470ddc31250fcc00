// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form1.h"

#include "platform/base/Failure.h"
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "vantrel/help/Form4.h"
#include "vantrel/help/HelpCommands.h"
#include "vantrel/help/info.h"
#include "vantrel/resources/Pictures.h"
#include "vantrel/shell/ChooseDrive.h"
#include "vantrel/shell/Form2.h"
#include "vantrel/shell/Form6.h"
#include "vantrel/shell/MainWindowSettings.h"

#include <QMouseEvent>

namespace vantrel::shell {

namespace {

// Builds the main window, connects its controls and menus to their handlers, and loads the stored
// settings into it. The constructor creates everything, then Form_Load copies the settings into
// hidden labels, which hold them while the window is open. Timer1 makes the first-run check after
// that, outside the loading. Most of the handlers at the end only open another form or call a help
// function. A right press on the bare background takes a path of its own, through the event filter
// to the File menu.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Zephalon Vantrel 32-bit"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {6705, 4290},
        .maxButton = false,
        .menuBar = true,
    };
}

// Makes a label that serves as storage: its caption holds a setting, and the user does not see it.
platform::Label* hiddenLabel(QWidget* parent, const char* caption,
                             const platform::TwipsGeometry& geometry) {
    auto* label = new platform::Label(parent, QString::fromLatin1(caption), geometry);
    label->hide();
    return label;
}

// For buttons that must not be pressed until other code enables them.
QPushButton* disabledButton(QWidget* parent, const QString& caption,
                            const platform::TwipsGeometry& geometry) {
    QPushButton* button = platform::makeButton(parent, caption, geometry);
    button->setEnabled(false);
    return button;
}

}  // namespace

// The order is binding: setTabOrder and connectHandlers use the pointers that the create steps
// set, so a control or menu entry has to exist before either runs.
Form1::Form1() : Form(design()) {
    setWindowIcon(QIcon(resources::programIcon()));
    createControls();
    createMenus();
    fitMenuBar();
    setTabOrder();
    connectHandlers();
}

void Form1::createControls() {
    QWidget* area = client();
    open = new platform::Image(area, {120, 0, 4575, 3495});
    // Lets the picture take dropped files, which arrive by the FilesDropped signal that
    // connectHandlers ties to open_OLEDragDrop.
    open->setAcceptsFiles(true);
    // Names for screen readers where a control's text does not say what it does.
    open->setAccessibleName(QStringLiteral("Preview of the selected picture"));
    Frame2 = platform::makeFrame(area, QStringLiteral("File Path"), {120, 3600, 4335, 615});
    Label1 =
        new platform::Label(Frame2, state::selectionPrompt(), {120, 240, 3855, 255}, Qt::AlignHCenter);
    Label1->elideInTheMiddle();  // a long path keeps its file's name in sight
    Get_File_Path = platform::makeButton(Frame2, QStringLiteral("..."), {3960, 240, 255, 255});
    Get_File_Path->setAccessibleName(QStringLiteral("Browse for a picture"));
    Label3 = new platform::Label(area, QStringLiteral("Vantrel Version 3.1.32 11-4-97"),
                                 {4800, 0, 1815, 495}, Qt::AlignHCenter);
    Frame1 = platform::makeFrame(area, QString(), {4800, 720, 1815, 2775});
    Frame1->setAccessibleName(QStringLiteral("Screens"));
    chstart = disabledButton(Frame1, QStringLiteral("Change Start&up"), {120, 240, 1575, 375});
    Command2 = platform::makeButton(Frame1, QStringLiteral("Restore Startup"), {120, 600, 1575, 375});
    chshut = disabledButton(Frame1, QStringLiteral("Change Shut&down"), {120, 1080, 1575, 375});
    Command3 = platform::makeButton(Frame1, QStringLiteral("Restore Shutdown"), {120, 1440, 1575, 375});
    choff = disabledButton(Frame1, QStringLiteral("Change Turn &Off"), {120, 1920, 1575, 375});
    Command5 = platform::makeButton(Frame1, QStringLiteral("Restore Turn Off"), {120, 2280, 1575, 375});
    animate = disabledButton(area, QStringLiteral("&Animate it.."), {4560, 3840, 975, 375});
    Command4 = platform::makeButton(area, QStringLiteral("Hel&p"), {5640, 3840, 975, 375});
    // Enter presses Help unless another button has taken over the default.
    setDefaultButton(Command4);
    // The three hidden labels also lie outside the client area: it is 4290 twips high, and they
    // start at 4560 and 4920. Form_Load replaces the captions given here.
    Label2 = hiddenLabel(area, "Label2", {4920, 4560, 1455, 255});
    Label4 = hiddenLabel(area, "Label4", {2880, 4560, 1935, 255});
    first = hiddenLabel(area, "true", {120, 4920, 1935, 255});
    Timer1 = new platform::Timer(this, 1000);
    // Mouse presses on the client area go to that widget and not to the form, so the form has to
    // watch it to see them.
    area->installEventFilter(this);
}

void Form1::setTabOrder() {
    // Each Change button is followed by the Restore button of the same screen. Get_File_Path is
    // created before the others but comes eighth of the nine, so the order of creation cannot
    // serve.
    QWidget* order[] = {chstart,  Command2, chshut,        Command3, choff,
                        Command5, Command4, Get_File_Path, animate};
    // Each call places one widget right after the one before it, so the pairs have to be set from
    // first to last to form a single chain; the loop starts at 1 because the first has no
    // predecessor.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers() {
    using platform::connectHandler;
    connectHandler(Timer1, &platform::Timer::tick, this, &Form1::Timer1_Timer);
    connectHandler(animate, &QPushButton::clicked, this, &Form1::animate_Click);
    connectHandler(animake, &QAction::triggered, this, &Form1::animake_Click);
    connectHandler(drivec, &QAction::triggered, this, &Form1::drivec_Click);
    connectHandler(mklogo, &QAction::triggered, this, &Form1::mklogo_Click);
    connectHandler(configw, &QAction::triggered, this, &Form1::configw_Click);
    connectHandler(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connectHandler(instructions, &QAction::triggered, this, &Form1::instructions_Click);
    connectHandler(about, &QAction::triggered, this, &Form1::about_Click);
    connectHandler(Exit, &QAction::triggered, this, &Form1::Exit_Click);
    connectHandler(contents, &QAction::triggered, this, &Form1::contents_Click);
    connectHandler(support, &QAction::triggered, this, &Form1::support_Click);
    connectHandler(mail, &QAction::triggered, this, &Form1::mail_Click);
    connectHandler(web, &QAction::triggered, this, &Form1::web_Click);

    // The handler hangs on the caption and not on a button, so whatever changes the selected path
    // in Label1 sets it off.
    connectHandler(Label1, &platform::Label::Change, this, &Form1::Label1_Change);
    connectHandler(Get_File_Path, &QPushButton::clicked, this, &Form1::Get_File_Path_Click);
    connectHandler(Openf, &QAction::triggered, this, &Form1::Openf_Click);
    // A plain connect with a lambda, so runHandler is called by hand here, as in eventFilter.
    connect(open, &platform::Image::FilesDropped, this, [this](const QStringList& droppedFiles) {
        platform::runHandler([&] { open_OLEDragDrop(droppedFiles); });
    });

    connectHandler(chstart, &QPushButton::clicked, this, &Form1::chstart_Click);
    connectHandler(chshut, &QPushButton::clicked, this, &Form1::chshut_Click);
    connectHandler(choff, &QPushButton::clicked, this, &Form1::choff_Click);
    connectHandler(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connectHandler(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connectHandler(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connectHandler(startup, &QAction::triggered, this, &Form1::startup_Click);
    connectHandler(shutdown, &QAction::triggered, this, &Form1::shutdown_Click);
    connectHandler(turnoff, &QAction::triggered, this, &Form1::turnoff_Click);
    connectHandler(Restoreall, &QAction::triggered, this, &Form1::Restoreall_Click);

    connectHandler(vstart, &QAction::triggered, this, &Form1::vstart_Click);
    connectHandler(Vshut, &QAction::triggered, this, &Form1::Vshut_Click);
    connectHandler(Voff, &QAction::triggered, this, &Form1::Voff_Click);
    connectHandler(vboot, &QAction::triggered, this, &Form1::vboot_Click);
    // Runs each time the View menu is about to open, besides the call in Form_Load, because what
    // C: is linked to can change while the window is open.
    connectHandler(view, &QMenu::aboutToShow, this, &Form1::enableBootPreview);
    connectHandler(ebitmap, &QAction::triggered, this, &Form1::ebitmap_Click);
    connectHandler(open, &platform::Image::Click, this, &Form1::open_Click);
    connectHandler(open, &platform::Image::RightButtonDown, this, &Form1::open_MouseDown);
}

void Form1::Form_Load() {
    centre();
    // Starts with the defaults. If the read throws, the assignment does not take place and the
    // defaults go into the labels below.
    MainWindowSettings stored;
    try {
        stored = readMainWindowSettings();
    } catch (const platform::DamagedSettingsFile&) {
        throw;  // the window cannot open: going on would overwrite the damaged file
    } catch (const platform::Failure&) {
        // A store that cannot be read is reported once, and every key keeps its default.
        platform::reportCurrentFailure();
    }
    Label2->setCaption(stored.windowsDirectory);
    Label4->setCaption(stored.programDirectory);
    first->setCaption(stored.firstRun);
    enableBootPreview();
}

// The first-run check runs once in the life of the window.
void Form1::Timer1_Timer() {
    // Switched off before the check, so that no further tick repeats it, even if showing the form
    // fails.
    Timer1->setEnabled(false);
    if (isFirstRun()) platform::forms().show<Form6>();
}

// A right press on the window's own background, not on a control, pops up the File menu.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // childAt takes a position within the client area and gives null where no control lies;
        // the popup needs the global position instead.
        if (press->button() == Qt::RightButton && !client()->childAt(press->position().toPoint())) {
            platform::runHandler([&] { Form_MouseDown(press->globalPosition().toPoint()); });
            // The press is used up here; every other event goes on to the base class.
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// popup returns at once, so the handler has ended while the menu is still open.
void Form1::Form_MouseDown(const QPoint& globalPosition) { File->popup(globalPosition); }

// Opened by name and not by type, as LogoForm is below, so this file needs no header of theirs.
// The button and the menu entry lead to the same form.
void Form1::animate_Click() { platform::forms().show(names::AniForm1); }
void Form1::animake_Click() { platform::forms().show(names::AniForm1); }
void Form1::drivec_Click() { platform::forms().show<ChooseDrive>(); }
void Form1::mklogo_Click() { platform::forms().show(names::LogoForm); }
void Form1::configw_Click() { platform::forms().show<Form2>(); }
void Form1::Command4_Click() { platform::forms().show<help::Form4>(); }
void Form1::instructions_Click() { platform::forms().show<help::Form4>(); }
void Form1::about_Click() { platform::forms().show<help::info>(); }

void Form1::Exit_Click() { platform::forms().end(); }

// The directory is asked for at each click, so a program directory moved by ChooseDrive in the
// meantime is the one used.
void Form1::contents_Click() { help::openHelpContents(programDirectory()); }
void Form1::support_Click() { help::mailSupport(); }
void Form1::mail_Click() { help::mailSupport(); }
void Form1::web_Click() { help::openSupportPage(); }

// The close box ends the program just as the Exit entry does, so a change to one belongs in the
// other too.
void Form1::closeBoxPressed() { platform::forms().end(); }

}  // namespace vantrel::shell

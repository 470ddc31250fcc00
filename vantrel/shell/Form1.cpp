#include "vantrel/shell/Form1.h"

#include "platform/core/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "vantrel/help/HelpCommands.h"
#include "vantrel/resources/Pictures.h"
#include "vantrel/shell/MainSettings.h"

#include <QMenuBar>
#include <QMouseEvent>

namespace vantrel::shell {

namespace {

platform::FormDesign design() {
    platform::FormDesign d;
    d.caption = QStringLiteral("Zephalon Vantrel 32-bit");
    d.border = platform::Border::FixedSingle;
    d.clientTwips = {6705, 4290};
    d.maxButton = false;
    d.menuBar = true;
    return d;
}

platform::Label* hiddenLabel(QWidget* parent, const char* caption,
                             const platform::TwipsGeometry& geometry) {
    auto* label = new platform::Label(parent, QString::fromLatin1(caption), geometry);
    label->hide();
    return label;
}

QPushButton* disabledButton(QWidget* parent, const QString& caption,
                            const platform::TwipsGeometry& geometry) {
    QPushButton* button = platform::makeButton(parent, caption, geometry);
    button->setEnabled(false);
    return button;
}

std::string readSetting(const char* key, const char* fallback) {
    return platform::SettingsStore::forUser().read(settings::kApplication, settings::kSection, key,
                                                   fallback);
}

}  // namespace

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
    open->setAcceptsFiles(true);
    Frame2 = platform::makeFrame(area, QStringLiteral("File Path"), {120, 3600, 4335, 615});
    Label1 = new platform::Label(Frame2,
                                 QStringLiteral("Select A Bitmap &Or Drag It To The Space Above."),
                                 {120, 240, 3855, 255}, Qt::AlignHCenter);
    Get_File_Path = platform::makeButton(Frame2, QStringLiteral("..."), {3960, 240, 255, 255});
    Label3 = new platform::Label(area, QStringLiteral("Vantrel Version 3.1.32 11-4-97"),
                                 {4800, 0, 1815, 495}, Qt::AlignHCenter);
    Frame1 = platform::makeFrame(area, QString(), {4800, 720, 1815, 2775});
    chstart = disabledButton(Frame1, QStringLiteral("Change Start&up"), {120, 240, 1575, 375});
    Command2 = platform::makeButton(Frame1, QStringLiteral("Restore Startup"), {120, 600, 1575, 375});
    chshut = disabledButton(Frame1, QStringLiteral("Change Shut&down"), {120, 1080, 1575, 375});
    Command3 = platform::makeButton(Frame1, QStringLiteral("Restore Shutdown"), {120, 1440, 1575, 375});
    choff = disabledButton(Frame1, QStringLiteral("Change Turn &Off"), {120, 1920, 1575, 375});
    Command5 = platform::makeButton(Frame1, QStringLiteral("Restore Turn Off"), {120, 2280, 1575, 375});
    animate = disabledButton(area, QStringLiteral("&Animate it.."), {4560, 3840, 975, 375});
    Command4 = platform::makeButton(area, QStringLiteral("Hel&p"), {5640, 3840, 975, 375});
    setDefaultButton(Command4);
    Label2 = hiddenLabel(area, "Label2", {4920, 4560, 1455, 255});
    Label4 = hiddenLabel(area, "Label4", {2880, 4560, 1935, 255});
    first = hiddenLabel(area, "true", {120, 4920, 1935, 255});
    Timer1 = new platform::Timer(this, 1000);
    area->installEventFilter(this);
}

void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu(QStringLiteral("&File"));
    Openf = File->addAction(QStringLiteral("&Open"));
    File->addSeparator();
    Restore = File->addMenu(QStringLiteral("&Restore..."));
    Restoreall = Restore->addAction(QStringLiteral("&Restore All"));
    Restore->addSeparator();
    turnoff = Restore->addAction(QStringLiteral("&Turn Off"));
    shutdown = Restore->addAction(QStringLiteral("&Shutdown"));
    startup = Restore->addAction(QStringLiteral("Start&Up"));
    internet = File->addMenu(QStringLiteral("&Internet"));
    web = internet->addAction(QStringLiteral("Zephalon &web site"));
    mail = internet->addAction(QStringLiteral("&Mail Zephalon"));
    File->addSeparator();
    Exit = File->addAction(QStringLiteral("E&xit"));
    Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    edit = bar->addMenu(QStringLiteral("&Edit"));
    ebitmap = edit->addAction(QStringLiteral("Edit &Bitmap"));
    ebitmap->setEnabled(false);

    Tools = bar->addMenu(QStringLiteral("&Tools"));
    configw = Tools->addAction(QStringLiteral("&Configure..."));
    animake = Tools->addAction(QStringLiteral("&Animation Maker"));

    view = bar->addMenu(QStringLiteral("&View"));
    vstart = view->addAction(QStringLiteral("Start&up"));
    Vshut = view->addAction(QStringLiteral("Shut&down"));
    Voff = view->addAction(QStringLiteral("Switch &off"));

    Help = bar->addMenu(QStringLiteral("&Help"));
    contents = Help->addAction(QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    Help->addSeparator();
    instructions = Help->addAction(QStringLiteral("&Instructions"));
    support = Help->addAction(QStringLiteral("Email &Support"));
    Help->addSeparator();
    about = Help->addAction(QStringLiteral("&About"));
}

void Form1::setTabOrder() {
    QWidget* order[] = {chstart, Command2, chshut, Command3, choff,
                        Command5, Command4, Get_File_Path, animate};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers() {
    using platform::connectHandler;
    connectHandler(Timer1, &platform::Timer::tick, this, &Form1::Timer1_Timer);
    connectHandler(animate, &QPushButton::clicked, this, &Form1::animate_Click);
    connectHandler(animake, &QAction::triggered, this, &Form1::animake_Click);
    connectHandler(configw, &QAction::triggered, this, &Form1::configw_Click);
    connectHandler(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connectHandler(instructions, &QAction::triggered, this, &Form1::instructions_Click);
    connectHandler(about, &QAction::triggered, this, &Form1::about_Click);
    connectHandler(Exit, &QAction::triggered, this, &Form1::Exit_Click);
    connectHandler(contents, &QAction::triggered, this, &Form1::contents_Click);
    connectHandler(support, &QAction::triggered, this, &Form1::support_Click);
    connectHandler(mail, &QAction::triggered, this, &Form1::mail_Click);
    connectHandler(web, &QAction::triggered, this, &Form1::web_Click);
}

void Form1::Form_Load() {
    centre();
    Label2->setCaption(QString::fromStdString(
        readSetting(settings::kWindowsDirectory, settings::kDefaultWindowsDirectory)));
    Label4->setCaption(QString::fromStdString(
        readSetting(settings::kProgramDirectoryRead, settings::kDefaultProgramDirectory)));
    first->setCaption(QString::fromStdString(readSetting(settings::kFirstRun, settings::kDefaultFirstRun)));
}

// The first-run check runs once in the life of the window.
void Form1::Timer1_Timer() {
    Timer1->setEnabled(false);
    if (first->caption() == QLatin1String("true")) platform::forms().show(QStringLiteral("Form6"));
}

// A right press on the window's own background, not on a control, pops up the File menu.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton && !client()->childAt(press->position().toPoint())) {
            platform::runHandler([&] { Form_MouseDown(press->globalPosition().toPoint()); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void Form1::Form_MouseDown(const QPoint& globalPosition) { File->popup(globalPosition); }

void Form1::animate_Click() { platform::forms().show(QStringLiteral("AniForm1")); }
void Form1::animake_Click() { platform::forms().show(QStringLiteral("AniForm1")); }
void Form1::configw_Click() { platform::forms().show(QStringLiteral("Form2")); }
void Form1::Command4_Click() { platform::forms().show(QStringLiteral("Form4")); }
void Form1::instructions_Click() { platform::forms().show(QStringLiteral("Form4")); }
void Form1::about_Click() { platform::forms().show(QStringLiteral("info")); }

void Form1::Exit_Click() { platform::forms().end(); }

void Form1::contents_Click() { help::openHelpContents(Label4->caption()); }
void Form1::support_Click() { help::mailSupport(); }
void Form1::mail_Click() { help::mailSupport(); }
void Form1::web_Click() { help::openSupportPage(); }

void Form1::closeBoxPressed() { platform::forms().end(); }

}  // namespace vantrel::shell

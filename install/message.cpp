// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/message.h"

#include "install/Form1.h"
#include "install/Form2.h"
#include "platform/files/DosPath.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Services.h"
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace install {

namespace {

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Zephalon Setup Message"),
        .border = platform::Border::FixedToolWindow,
        .clientTwips = {3795, 1620},
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

// A list of what is missing needs more room than the one-line completed text.
constexpr int kReportWidthTwips = 6495;

}  // namespace

message::message() : Form(design()) {
    Label1 = new platform::Label(
        client(),
        QString::fromLatin1(kCompletedText.data(), static_cast<qsizetype>(kCompletedText.size())),
        {120, 360, 3615, 495}, Qt::AlignHCenter);
    Command2 = platform::makeButton(client(), QStringLiteral("Run Now"), {1200, 1200, 1215, 375});
    Command1 = platform::makeButton(client(), QStringLiteral("Finish"), {2520, 1200, 1215, 375});
    platform::connectHandler(Command1, &QPushButton::clicked, this, &message::Command1_Click);
    platform::connectHandler(Command2, &QPushButton::clicked, this, &message::Command2_Click);
}

void message::Form_Load() {
    if (const Form2* installation = platform::forms().find<Form2>()) {
        const InstallationReport& report = installation->report();
        if (!report.complete()) reportMissingItems(QString::fromStdString(report.completionText()));
        Command2->setVisible(report.programInstalled());
    }
    widenForCaption();
    centre();
    platform::beep();
}

// The window widens and grows downwards to hold the list, whose lines show paths as they are
// ("&" included) and break a path too long for a line anywhere; the buttons keep their places at
// the right, below it. A list taller than the screen leaves scrolls in a frameless area, so that
// the window and its buttons stay on the screen.
void message::reportMissingItems(const QString& text) {
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setUseMnemonic(false);
    Label1->showWholeLines();
    Label1->setCaption(text);
    const int width = platform::toPixels(kReportWidthTwips);
    const int margin = platform::toPixels(120);
    const QRect list(margin, platform::toPixels(360), width - 2 * margin, 0);
    const int belowList = platform::toPixels(240) + Command1->height() + platform::toPixels(45);
    const int room = availableClientHeight() - list.top() - belowList;
    Label1->resize(list.width(), Label1->height());
    int listHeight = Label1->heightForAllLines(text);
    if (listHeight <= room) {
        Label1->setGeometry(list.adjusted(0, 0, 0, listHeight));
    } else {
        listHeight = std::max(room, Label1->height());
        ReportArea = new QScrollArea(client());
        ReportArea->setFrameShape(QFrame::NoFrame);
        ReportArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ReportArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ReportArea->setGeometry(list.adjusted(0, 0, 0, listHeight));
        // A little room between the lines and the scroll bar.
        Label1->resize(list.width() - ReportArea->verticalScrollBar()->sizeHint().width() - margin / 2,
                       Label1->height());
        Label1->resize(Label1->width(), Label1->heightForAllLines(text));
        ReportArea->setWidget(Label1);
        ReportArea->show();
    }
    const int buttonsTop = list.top() + listHeight + platform::toPixels(240);
    const int shift = width - platform::toPixels(3795);
    for (QPushButton* button : {Command2, Command1}) button->move(button->x() + shift, buttonsTop);
    const QSize client(width, buttonsTop + Command1->height() + platform::toPixels(45));
    this->client()->resize(client);
    setFixedSize(client);
}

// The window manager draws the caption in a bold font and beside its buttons: the window is as
// wide as that title bar needs, and the text and the buttons keep their places to its right edge.
void message::widenForCaption() {
    QWidget* text = ReportArea ? static_cast<QWidget*>(ReportArea) : Label1;
    platform::widenForCaption(*this, *text, {Command2, Command1});
}

// The screen's height that windows may take (without panels), less this window's frame.
int message::availableClientHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height()
                                 : platform::toPixels(platform::screenTwips().height());
    return available - (platform::toPixels(outerSizeTwips().height()) - height());
}

void message::Command1_Click() {
    unload();
    platform::forms().end();
}

// Once the installation has run nothing is left to do: closing the window ends the installer,
// as Finish does, rather than leave the backdrop standing with no way out.
void message::closeBoxPressed() { Command1_Click(); }

void message::Command2_Click() {
    unload();
    const QString program = platform::forms().load<Form1>()->destination() + QStringLiteral("vantrel.exe");
    const auto hostPath = platform::resolveDosPath(program.toStdString());
    platform::services().launcher->startProgram(QString::fromStdString(hostPath.string()), {},
                                                platform::WindowStyle::NormalWithFocus);
    platform::forms().end();
}

}  // namespace install

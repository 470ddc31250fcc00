// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form3.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Style.h"
#include "vantrel/resources/Identity.h"
#include "vantrel/resources/Pictures.h"
#include "vantrel/shell/Form1.h"

#include <QEvent>
#include <QPalette>

#include <utility>

namespace vantrel::shell {

namespace {

// Shows the splash until its timer ticks, then replaces it with the main window. A step handed to
// afterSplash waits in this variable, outside the window object, so it outlives the splash and
// runs after the main window has opened.
std::function<void()> stepAfterSplash;

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Vantrel 95"),
        .border = platform::Border::None,
        .clientTwips = {6000, 4470},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

}  // namespace

Form3::Form3() : Form(design()) {
    setPicture(resources::splashPicture().scaled(client()->size()));

    Label2 =
        new platform::Label(client(), QString::fromLatin1(identity::kVersionText), {240, 360, 1575, 255});
    Label2->setFont(platform::arialFont(9.75, true));
    QPalette text = Label2->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    Label2->setPalette(text);
    // The version text waits for the first frame: the first text that the program draws starts
    // Qt's font system (fontconfig reads its whole configuration), which would hold the picture
    // back by a fifth of the time it takes to show. It follows in the next frame.
    Label2->hide();

    Image1 = new platform::Image(client(), {240, 600, 480, 480});
    Image1->setPicture(resources::programIcon());
    Image1->setAccessibleName(QStringLiteral("Vantrel 32 icon"));

    Timer1 = new platform::Timer(this, 4000);
    platform::connectHandler(Timer1, &platform::Timer::tick, this, &Form3::Timer1_Timer);
}

void Form3::Form_Load() { centre(); }

bool Form3::event(QEvent* event) {
    if (event->type() == QEvent::Paint && !std::exchange(firstFramePainted_, true))
        QMetaObject::invokeMethod(Label2, &QWidget::show, Qt::QueuedConnection);
    return Form::event(event);
}

// Holds one step only: a second call before the tick replaces the first.
void Form3::afterSplash(std::function<void()> step) { stepAfterSplash = std::move(step); }

// A failure while the main window is being created still ends the program.
void Form3::Timer1_Timer() {
    // Stopped first, so the change of windows happens once. After unload nothing below uses a
    // member of this window.
    Timer1->setEnabled(false);
    unload();
    platform::runHandlerOrEnd([] { platform::forms().show<Form1>(); });
    // The step is skipped if the main window did not open. exchange empties the variable before
    // the call, so the step cannot run twice.
    if (stepAfterSplash && platform::forms().isOpen<Form1>()) std::exchange(stepAfterSplash, {})();
}

}  // namespace vantrel::shell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/drives/LayerPrograms.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/EventLoopWaiting.h"
#include "platform/forms/Services.h"
#include "platform/process/DetachedChild.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace platform {

namespace {

// Carries out the program's message boxes, beeps, launches and timers with Qt and detached
// processes. installDesktopServices puts one static object for each into the shared services,
// where other code reaches them through their interfaces. A launch target is first sorted into
// address or DOS path; a path is resolved to a host file, and then the help viewer or xdg-open is
// started with it.
class DesktopMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text) override { desktopMessageBox(text)->exec(); }
};

class DesktopBeeper final : public Beeper {
public:
    void beep() override { QApplication::beep(); }
};

// The scheme mark counts anywhere in the text, the two prefixes only at its start. A path such as
// C:\README.TXT matches none of them and is looked up as a file.
bool isAddress(const QString& target) {
    return target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ||
           target.contains(QLatin1String("://")) ||
           target.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

QString helpViewer() { return QString::fromStdString(layerProgram("winhelp").string()); }

class DesktopLauncher final : public Launcher {
public:
    void startProgram(const QString& program, const QStringList& arguments,
                      WindowStyle /*style: every X11 program maps its own window*/) override {
        // The program's name comes first, then each argument as its own element, so a path with
        // spaces stays one argument.
        std::vector<std::string> argumentList{program.toStdString()};
        for (const QString& argument : arguments) argumentList.push_back(argument.toStdString());
        startDetached(argumentList);
    }

    // xdg-open may wait for the program it opens, so it is started detached too.
    void start(const QString& target) override {
        if (isAddress(target)) {
            startProgram("xdg-open", {target}, WindowStyle::Hidden);
            return;
        }
        const QString document = hostPathOf(target);
        if (document.isEmpty()) return;  // start could not find it; the caller never learns
        // Without an executable viewer, a help file goes to xdg-open like any other document.
        if (document.endsWith(QLatin1String(".hlp"), Qt::CaseInsensitive) &&
            QFileInfo(helpViewer()).isExecutable())
            startProgram(helpViewer(), {document}, WindowStyle::Hidden);
        else
            startProgram("xdg-open", {document}, WindowStyle::Hidden);
    }

private:
    // Turns a Failure from the path lookup into an empty string, which start() takes as not found;
    // other exceptions pass through.
    static QString hostPathOf(const QString& dosPath) {
        try {
            return QString::fromStdString(resolveDosPath(dosPath.toStdString()).string());
        } catch (const Failure&) {
            return {};
        }
    }
};

class QtClockTimer final : public ClockTimer {
public:
    explicit QtClockTimer(std::function<void()> tick) {
        // Qt's default coarse timer may be off by 5%, which is 50 ms in a second.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }
    // Ticks repeat at this interval until stop(); starting a running timer begins the interval
    // anew.
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

class QtClock final : public Clock {
public:
    // The caller owns the timer, and destroying it ends the ticks.
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override {
        return std::make_unique<QtClockTimer>(std::move(tick));
    }
};

}  // namespace

void installDesktopServices() {
    // Static, because the services keep bare pointers to these objects after this function
    // returns.
    static DesktopMessageBoxes messageBoxes;
    static DesktopBeeper beeper;
    static DesktopLauncher launcher;
    static QtClock clock;
    Services& current = services();
    current.messageBoxes = &messageBoxes;
    current.beeper = &beeper;
    current.launcher = &launcher;
    current.clock = &clock;
    // The time limits of these waits create their timers from services().clock, so the clock is
    // set before.
    waitForChildrenInEventLoop();
}

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Services.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Recording fakes of the interactive services, for headless tests of the windows.
namespace platform::testing {

class RecordingMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

class CountingBeeper final : public Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

struct LaunchedProgram {
    QString program;
    QStringList arguments;
    WindowStyle style;
};

class RecordingLauncher final : public Launcher {
public:
    void startProgram(const QString& program, const QStringList& arguments, WindowStyle style) override {
        programs.push_back({program, arguments, style});
    }
    void start(const QString& target) override { started.push_back(target); }

    std::vector<LaunchedProgram> programs;
    QStringList started;  // the targets handed to "start"
};

// Virtual time: timers tick only when the test advances the clock.
class ManualClock final : public Clock {
public:
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;
    // Fires every tick that falls due up to now + ms, in time order.
    void advance(int ms);
    long long now() const { return now_; }
    int activeTimers() const;

    struct Entry {
        std::function<void()> tick;
        int interval = 0;
        long long due = 0;
        bool running = false;
    };

private:
    friend class ManualTimer;
    std::vector<Entry*> entries_;
    long long now_ = 0;
};

// Answers the file dialogs from a queue the test fills; an empty answer is a cancel. An answer
// that the request refuses is recorded with its reason, and the dialog, still open, takes the
// next one.
class ScriptedFileDialogs final : public FileDialogs {
public:
    std::optional<QString> show(const FileDialogRequest& request) override;
    std::deque<std::optional<QString>> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<QString> refusals;
};

// Answers the colour dialogs from a queue the test fills; an empty answer is a cancel.
class ScriptedColourDialogs final : public ColourDialogs {
public:
    std::optional<QRgb> show(const ColourDialogRequest& request) override;
    std::deque<std::optional<QRgb>> answers;
    std::vector<ColourDialogRequest> requests;
};

// Installs the fakes for its lifetime and restores the services that were there before.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    RecordingMessageBoxes messageBoxes;
    CountingBeeper beeper;
    RecordingLauncher launcher;
    ManualClock clock;
    ScriptedFileDialogs fileDialogs;
    ScriptedColourDialogs colourDialogs;

private:
    Services previous_;
};

// Runs the deferred deletions that unload and end leave for the event loop.
void processDeferredDeletes();

}  // namespace platform::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/convert/SourceConversion.h"
#include "vantrel/logo/bitmap/LogoEncoding.h"

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

// The window's conversions, off its thread: a newer request cancels the one that runs, and only
// the newest request is ever answered, on the window's thread.
namespace vantrel::convert {

class ConversionWorker final : public QObject {
    Q_OBJECT

public:
    // Runs on the worker's thread, one request at a time; it may throw logo::ConversionCancelled once
    // its flag is set.
    using Conversion = std::function<logo::LogoPicture(const ConversionRequest&, const logo::CancelFlag&)>;

    explicit ConversionWorker(Conversion conversion, QObject* parent = nullptr);
    // Cancels what runs and never waits for it: a decode that cannot stop ends on its own, and
    // its answer goes nowhere.
    ~ConversionWorker() override;

    // Takes the place of any request not yet started and cancels the one that runs.
    void request(ConversionRequest request);
    // No request in hand is answered any more.
    void forget();
    // A request has been made that is neither answered nor forgotten.
    bool isBusy() const { return answered_ != requested_; }

    // Waits for the conversions that workers now gone left running; the program's end does so
    // before Qt goes.
    static void finishLeftConversions();

signals:
    void converted(const vantrel::logo::LogoPicture& picture);
    // The conversion's failure, to be rethrown where it can be reported.
    void failed(const std::exception_ptr& failure);

private slots:
    // Called on the window's thread after the worker's thread left an answer; it is shown once
    // no handler waits for a child (EventLoopWaiting.h).
    void takeAnswer();

private:
    void showAnswer();

    struct Job {
        std::uint64_t serial = 0;
        ConversionRequest request;
    };
    struct Answer {
        std::uint64_t serial = 0;
        std::optional<logo::LogoPicture> picture;  // or else
        std::exception_ptr failure;
    };
    // What the worker's thread holds, and keeps when the worker goes before its conversion ends.
    struct Shared;
    // The threads of workers that went while their conversion ran.
    struct LeftThreads;

    static void run(const std::shared_ptr<Shared>& shared, const std::stop_token& stop);
    static std::optional<Answer> runJob(Shared& shared, const Job& job);
    static LeftThreads& leftThreads();
    static void keepUntilItEnds(std::shared_ptr<Shared> shared, std::jthread thread);

    // The window's thread only.
    std::uint64_t requested_ = 0;
    std::uint64_t answered_ = 0;
    std::shared_ptr<Shared> shared_;
    std::jthread thread_;  // last, so that it starts when the rest exists
};

}  // namespace vantrel::convert

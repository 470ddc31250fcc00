// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Failure.h"
#include "vantrel/convert/ConversionWorker.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

using vantrel::convert::ConversionRequest;
using vantrel::convert::ConversionWorker;
using vantrel::logo::CancelFlag;
using vantrel::logo::ConversionCancelled;
using vantrel::logo::LogoPicture;

namespace {

// The answer names its request: entry 0 of the palette holds the request's starting entry.
LogoPicture pictureFor(const ConversionRequest& request) {
    LogoPicture picture;
    picture.palette[0].red = request.options.band->startingEntry;
    return picture;
}

ConversionRequest requestNumbered(std::uint8_t number) {
    ConversionRequest request;
    request.source = QStringLiteral("c:\\photo.png");
    request.options.band = vantrel::logo::CycledBand{number};
    return request;
}

// The numbers of the requests that the worker answered with a picture, in order.
class Answers {
public:
    explicit Answers(ConversionWorker& worker) {
        QObject::connect(&worker, &ConversionWorker::converted, [this](const LogoPicture& picture) {
            numbers.push_back(picture.palette[0].red);
        });
    }
    std::vector<int> numbers;
};

// Waits for the answers on the window's thread, as the window's event loop gets them.
void waitUntilAnswered(const ConversionWorker& worker) {
    while (worker.isBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The conversions the worker ran. Request 1 is held: until its cancel, or until the test
// releases it, after which it looks at its flag as a conversion does between its steps, or not.
class HeldConversions {
public:
    enum class First { WaitsForCancel, ChecksWhenReleased, IgnoresCancel };

    ConversionWorker::Conversion conversion(First first) {
        return [this, first](const ConversionRequest& request, const CancelFlag& cancel) {
            const int number = request.options.band->startingEntry;
            if (number == 1) {
                firstStarted_.set_value();
                if (first == First::WaitsForCancel)
                    cancel.wait(false);
                else
                    released_.get_future().wait();
                if (first != First::IgnoresCancel && cancel.load()) {
                    record(number, "cancelled");
                    throw ConversionCancelled{};
                }
            }
            record(number, "finished");
            return pictureFor(request);
        };
    }

    void waitForFirstToStart() { firstStarted_.get_future().wait(); }
    void release() { released_.set_value(); }

    std::vector<std::string> log() {
        const std::lock_guard lock(mutex_);
        return log_;
    }

private:
    void record(int number, const char* what) {
        const std::lock_guard lock(mutex_);
        log_.push_back(std::to_string(number) + " " + what);
    }

    std::promise<void> firstStarted_;
    std::promise<void> released_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST(ConversionWorkerTest, ANewerRequestCancelsTheRunningOneAndOnlyItIsAnswered) {
    HeldConversions held;
    ConversionWorker worker(held.conversion(HeldConversions::First::ChecksWhenReleased));
    const Answers answers(worker);
    worker.request(requestNumbered(1));
    held.waitForFirstToStart();
    EXPECT_TRUE(worker.isBusy());
    worker.request(requestNumbered(2));
    worker.request(requestNumbered(3));  // takes the place of 2, which never starts
    held.release();
    waitUntilAnswered(worker);
    EXPECT_EQ(held.log(), (std::vector<std::string>{"1 cancelled", "3 finished"}));
    EXPECT_EQ(answers.numbers, std::vector<int>{3});
}

// The older answer is on its way when the newer request comes: it is dropped, never shown.
TEST(ConversionWorkerTest, AnAnswerOvertakenByANewerRequestIsNeverGiven) {
    HeldConversions held;
    ConversionWorker worker(held.conversion(HeldConversions::First::IgnoresCancel));
    const Answers answers(worker);
    worker.request(requestNumbered(1));
    held.waitForFirstToStart();
    worker.request(requestNumbered(2));
    held.release();
    waitUntilAnswered(worker);
    EXPECT_EQ(held.log(), (std::vector<std::string>{"1 finished", "2 finished"}));
    EXPECT_EQ(answers.numbers, std::vector<int>{2});
}

TEST(ConversionWorkerTest, AFailureIsAnsweredOnTheWindowsThreadAndEndsTheBusyState) {
    ConversionWorker worker([](const ConversionRequest& request, const CancelFlag&) -> LogoPicture {
        throw platform::Failure(platform::FailureCode::FileNotFound, request.source.toStdString());
    });
    std::exception_ptr failure;
    QObject::connect(&worker, &ConversionWorker::failed, [&](const std::exception_ptr& given) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        failure = given;
    });
    worker.request(requestNumbered(1));
    EXPECT_TRUE(worker.isBusy());
    waitUntilAnswered(worker);
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const platform::Failure& thrown) {
        EXPECT_EQ(thrown.code(), platform::FailureCode::FileNotFound);
    }
}

// Forgetting (a source cleared) and closing the window both stop what runs.
TEST(ConversionWorkerTest, ForgettingOrDestroyingCancelsWhatRunsAndAnswersNothing) {
    for (const bool destroy : {false, true}) {
        HeldConversions held;
        auto worker =
            std::make_unique<ConversionWorker>(held.conversion(HeldConversions::First::WaitsForCancel));
        const Answers answers(*worker);
        worker->request(requestNumbered(1));
        held.waitForFirstToStart();
        if (destroy) {
            worker.reset();
            ConversionWorker::finishLeftConversions();
        } else {
            worker->forget();
            EXPECT_FALSE(worker->isBusy());
            worker->request(requestNumbered(2));
            waitUntilAnswered(*worker);
        }
        const std::vector<std::string> expected =
            destroy ? std::vector<std::string>{"1 cancelled"}
                    : std::vector<std::string>{"1 cancelled", "2 finished"};
        EXPECT_EQ(held.log(), expected) << destroy;
        if (!destroy) {
            EXPECT_EQ(answers.numbers, std::vector<int>{2});
        }
    }
}

// A decode that cannot be interrupted does not hold the window: the worker goes at once, and the
// conversion ends on its own with nobody to answer.
TEST(ConversionWorkerTest, DestroyingNeverWaitsForAConversionThatCannotStop) {
    HeldConversions held;
    auto worker =
        std::make_unique<ConversionWorker>(held.conversion(HeldConversions::First::IgnoresCancel));
    bool answered = false;
    QObject::connect(worker.get(), &ConversionWorker::converted, [&] { answered = true; });
    worker->request(requestNumbered(1));
    held.waitForFirstToStart();
    worker.reset();  // waits for nothing: request 1 is still held
    EXPECT_TRUE(held.log().empty());
    held.release();
    ConversionWorker::finishLeftConversions();
    QCoreApplication::processEvents();
    EXPECT_EQ(held.log(), std::vector<std::string>{"1 finished"});
    EXPECT_FALSE(answered);
}

}  // namespace

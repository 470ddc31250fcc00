// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/ConversionWorker.h"

#include "platform/forms/EventLoopWaiting.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace vantrel::convert {

// The data crosses threads through std primitives only, under the mutex, and the queued call that
// follows an answer carries nothing.
struct ConversionWorker::Shared {
    explicit Shared(Conversion given, ConversionWorker* worker)
        : conversion(std::move(given)), owner(worker) {}

    // Under the mutex, so that the flag reaches the job that runs and never the one that follows.
    void cancelRunning() {
        cancel.store(true, std::memory_order_relaxed);
        cancel.notify_all();
    }

    const Conversion conversion;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::optional<Job> pending;
    std::optional<Answer> answer;
    logo::CancelFlag cancel{false};
    bool running = false;     // a job is in the conversion
    ConversionWorker* owner;  // null once the worker is gone
};

struct ConversionWorker::LeftThreads {
    std::mutex mutex;
    std::vector<std::pair<std::shared_ptr<Shared>, std::jthread>> threads;
};

ConversionWorker::LeftThreads& ConversionWorker::leftThreads() {
    static LeftThreads left;
    return left;
}

// Joined as soon as their conversion is over (when the next one is left), at the latest as the
// application ends, before Qt goes.
void ConversionWorker::keepUntilItEnds(std::shared_ptr<Shared> shared, std::jthread thread) {
    static std::once_flag joinedAtTheEnd;
    std::call_once(joinedAtTheEnd, [] {
        if (QCoreApplication::instance()) qAddPostRoutine(&ConversionWorker::finishLeftConversions);
    });
    LeftThreads& left = leftThreads();
    const std::lock_guard lock(left.mutex);
    std::erase_if(left.threads, [](const auto& kept) {
        const std::lock_guard running(kept.first->mutex);
        return !kept.first->running;  // it is ending: the jthread joins it at once
    });
    left.threads.emplace_back(std::move(shared), std::move(thread));
}

ConversionWorker::ConversionWorker(Conversion conversion, QObject* parent)
    : QObject(parent),
      shared_(std::make_shared<Shared>(std::move(conversion), this)),
      thread_([shared = shared_](const std::stop_token& stop) { run(shared, stop); }) {}

ConversionWorker::~ConversionWorker() {
    bool running = false;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->owner = nullptr;
        shared_->pending.reset();
        shared_->cancelRunning();
        running = shared_->running;
    }
    thread_.request_stop();
    if (running) keepUntilItEnds(shared_, std::move(thread_));
    // Else the thread ends at once, and the jthread joins it.
}

void ConversionWorker::finishLeftConversions() {
    LeftThreads& left = leftThreads();
    std::vector<std::pair<std::shared_ptr<Shared>, std::jthread>> finishing;
    {
        const std::lock_guard lock(left.mutex);
        finishing.swap(left.threads);
    }
    finishing.clear();  // each jthread joins its thread
}

void ConversionWorker::request(ConversionRequest request) {
    const std::lock_guard lock(shared_->mutex);
    shared_->pending = Job{++requested_, std::move(request)};
    shared_->cancelRunning();
    shared_->wake.notify_one();
}

void ConversionWorker::forget() {
    const std::lock_guard lock(shared_->mutex);
    shared_->pending.reset();
    shared_->cancelRunning();
    answered_ = ++requested_;
}

void ConversionWorker::run(const std::shared_ptr<Shared>& shared, const std::stop_token& stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(shared->mutex);
            if (!shared->wake.wait(lock, stop, [&] { return shared->pending.has_value(); })) return;
            job = std::move(*shared->pending);
            shared->pending.reset();
            shared->cancel.store(false, std::memory_order_relaxed);
            shared->running = true;
        }
        std::optional<Answer> answer = runJob(*shared, job);
        const std::lock_guard lock(shared->mutex);
        shared->running = false;
        if (!answer || !shared->owner) continue;
        shared->answer = std::move(answer);
        // Posted under the mutex: the worker cannot go between the look at it and the post.
        QMetaObject::invokeMethod(shared->owner, "takeAnswer", Qt::QueuedConnection);
    }
}

std::optional<ConversionWorker::Answer> ConversionWorker::runJob(Shared& shared, const Job& job) {
    try {
        return Answer{job.serial, shared.conversion(job.request, shared.cancel), nullptr};
    } catch (const logo::ConversionCancelled&) {
        return std::nullopt;
    } catch (...) {
        return Answer{job.serial, std::nullopt, std::current_exception()};
    }
}

void ConversionWorker::takeAnswer() {
    platform::afterChildWait(this, [this] { showAnswer(); });
}

// Only the newest request is answered: an older answer comes too late to be shown.
void ConversionWorker::showAnswer() {
    std::optional<Answer> answer;
    {
        const std::lock_guard lock(shared_->mutex);
        answer.swap(shared_->answer);
    }
    if (!answer || answer->serial != requested_) return;
    answered_ = answer->serial;
    if (answer->picture)
        emit converted(*answer->picture);
    else
        emit failed(answer->failure);
}

}  // namespace vantrel::convert

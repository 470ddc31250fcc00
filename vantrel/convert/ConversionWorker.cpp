#include "vantrel/convert/ConversionWorker.h"

namespace vantrel::convert {

ConversionWorker::ConversionWorker(Conversion conversion, QObject* parent)
    : QObject(parent),
      conversion_(std::move(conversion)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

ConversionWorker::~ConversionWorker() {
    thread_.request_stop();
    {
        const std::lock_guard lock(mutex_);
        cancelRunning();
    }
    thread_.join();
}

void ConversionWorker::request(ConversionRequest request) {
    const std::lock_guard lock(mutex_);
    pending_ = Job{++requested_, std::move(request)};
    cancelRunning();
    wake_.notify_one();
}

void ConversionWorker::forget() {
    const std::lock_guard lock(mutex_);
    pending_.reset();
    cancelRunning();
    answered_ = ++requested_;
}

// Under the mutex, so that the flag reaches the job that runs and never the one that follows.
void ConversionWorker::cancelRunning() {
    cancelRunning_.store(true, std::memory_order_relaxed);
    cancelRunning_.notify_all();
}

void ConversionWorker::run(const std::stop_token& stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
            job = std::move(*pending_);
            pending_.reset();
            cancelRunning_.store(false, std::memory_order_relaxed);
        }
        std::optional<Answer> answer = runJob(job);
        if (!answer) continue;
        {
            const std::lock_guard lock(mutex_);
            answer_ = std::move(answer);
        }
        QMetaObject::invokeMethod(this, "takeAnswer", Qt::QueuedConnection);
    }
}

std::optional<ConversionWorker::Answer> ConversionWorker::runJob(const Job& job) {
    try {
        return Answer{job.serial, conversion_(job.request, cancelRunning_), nullptr};
    } catch (const logo::ConversionCancelled&) {
        return std::nullopt;
    } catch (...) {
        return Answer{job.serial, std::nullopt, std::current_exception()};
    }
}

// Only the newest request is answered: an older answer comes too late to be shown.
void ConversionWorker::takeAnswer() {
    std::optional<Answer> answer;
    {
        const std::lock_guard lock(mutex_);
        answer.swap(answer_);
    }
    if (!answer || answer->serial != requested_) return;
    answered_ = answer->serial;
    if (answer->picture)
        emit converted(*answer->picture);
    else
        emit failed(answer->failure);
}

}  // namespace vantrel::convert

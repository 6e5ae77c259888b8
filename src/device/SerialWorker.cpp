/*
 * Runs posted jobs on one thread started in the constructor. Post queues a job under the mutex and
 * wakes Run, which takes one at a time and runs it outside the lock. DropJobs or Stop set
 * stopping_, after which Post discards and Run exits at its next wake.
 */
#include "device/SerialWorker.h"

namespace orvantix::device {

SerialWorker::SerialWorker() : thread_([this] { Run(); }) {}

void SerialWorker::DropJobs() {
    // Jobs are moved out under the lock and destroyed on return, after the lock is released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_one();
}

void SerialWorker::Stop() {
    DropJobs();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SerialWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before the queue, so stopping wins even over queued jobs.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace orvantix::device

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvantix::device {

// One thread that runs jobs one after another, in the order they were posted.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker() { Stop(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Ignored once stopped.
    void Post(std::function<void()> job);
    // Drops the jobs not yet started and takes no more; the running one goes on.
    void DropJobs();
    // Drops the jobs not yet started and waits for the running one.
    void Stop();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts after the members it uses exist
};

}  // namespace orvantix::device

#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// How late the thread that made the probe answers a posted event: a probe thread posts an event
// stamped with its time every period, and each records how long it waited. A thread that blocks
// (on the keyboard, say) shows as a run of late answers; the longest is the stall.
namespace orvantix::test {

class LoopLatencyProbe {
public:
    using Clock = std::chrono::steady_clock;
    using Latency = std::chrono::microseconds;

    explicit LoopLatencyProbe(std::chrono::microseconds period = std::chrono::milliseconds(1))
        : period_(period) {}
    ~LoopLatencyProbe() { Stop(); }
    LoopLatencyProbe(const LoopLatencyProbe&) = delete;
    LoopLatencyProbe& operator=(const LoopLatencyProbe&) = delete;

    void Start() {
        running_ = true;
        poster_ = std::thread([this] {
            auto next = Clock::now();
            while (running_) {
                QCoreApplication::postEvent(&receiver_, new StampedEvent(Clock::now()));
                next += period_;
                std::this_thread::sleep_until(next);
            }
        });
    }
    // Stops posting; the events still queued are answered when the thread next runs its loop.
    void Stop() {
        running_ = false;
        if (poster_.joinable()) {
            poster_.join();
        }
    }

    std::vector<Latency> Samples() const {
        std::lock_guard lock(receiver_.mutex);
        return receiver_.samples;
    }
    // The `fraction` (0..1) quantile of the samples; zero without any.
    Latency Quantile(double fraction) const {
        std::vector<Latency> samples = Samples();
        if (samples.empty()) {
            return Latency::zero();
        }
        std::sort(samples.begin(), samples.end());
        const auto at =
            static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
        return samples[at];
    }
    Latency Longest() const { return Quantile(1.0); }

private:
    class StampedEvent : public QEvent {
    public:
        explicit StampedEvent(Clock::time_point posted) : QEvent(Type()), posted(posted) {}
        static QEvent::Type Type() {
            static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
            return type;
        }
        const Clock::time_point posted;
    };

    class Receiver : public QObject {
    public:
        bool event(QEvent* event) override {
            if (event->type() != StampedEvent::Type()) {
                return QObject::event(event);
            }
            const auto waited = std::chrono::duration_cast<Latency>(
                Clock::now() - static_cast<StampedEvent*>(event)->posted);
            std::lock_guard lock(mutex);
            samples.push_back(waited);
            return true;
        }

        mutable std::mutex mutex;
        std::vector<Latency> samples;
    };

    const std::chrono::microseconds period_;
    Receiver receiver_;
    std::atomic<bool> running_ = false;
    std::thread poster_;
};

}  // namespace orvantix::test

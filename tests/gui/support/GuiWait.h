#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace orvantix::test {

// Runs this thread's events until `done` holds; false when it still does not after a deadline
// far beyond any normal run, so a fault fails the test instead of hanging it.
template <typename Predicate>
bool ProcessEventsUntil(Predicate done) {
    constexpr std::chrono::seconds kDeadline{30};
    // Wakes the wait for events now and then, for conditions that other threads change
    // without posting an event.
    constexpr int kRecheckMs = 10;
    QTimer recheck;
    recheck.start(kRecheckMs);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace orvantix::test

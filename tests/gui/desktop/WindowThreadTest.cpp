// The keyboard session's results and events reach the window on its own thread, in order; a
// closed window drops them and never holds a waiting thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/gui/support/GuiWait.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {
namespace {

bool OnMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class WindowThreadTest : public ::testing::Test {
protected:
    QObject window_;
    std::unique_ptr<WindowThread> thread_ = std::make_unique<WindowThread>(window_);
    std::vector<int> ran_;
    std::atomic<bool> offMainThread_ = false;

    std::function<void()> Record(int n) {
        return [this, n] {
            offMainThread_ = offMainThread_ || !OnMainThread();
            ran_.push_back(n);
        };
    }
};

TEST_F(WindowThreadTest, CallsFromWorkersRunOnTheWindowsThreadInOrder) {
    std::thread worker([&] {
        for (int n = 0; n < 5; ++n) {
            thread_->Post(Record(n));
        }
    });
    worker.join();
    EXPECT_TRUE(ran_.empty());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return ran_.size() == 5; }));
    EXPECT_EQ(ran_, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(offMainThread_);
}

TEST_F(WindowThreadTest, SendWaitsUntilTheWindowHasRunTheCall) {
    std::atomic<bool> returned = false;
    bool ranBeforeReturn = false;
    std::thread worker([&] {
        EXPECT_TRUE(thread_->Send([&] { ranBeforeReturn = !returned; }));
        returned = true;
    });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranBeforeReturn);
    // On the window's own thread it runs at once.
    EXPECT_TRUE(thread_->Send(Record(7)));
    EXPECT_EQ(ran_, std::vector<int>{7});
}

// The window stops taking calls (it is exiting) while a worker waits for one: the worker goes
// on, and neither that call nor later ones run.
TEST_F(WindowThreadTest, ClosingReleasesAWaitingSenderAndDropsWhatIsQueued) {
    std::atomic<bool> waiting = false;
    std::atomic<bool> ran = true;
    std::thread worker([&] {
        waiting = true;
        ran = thread_->Send(Record(1));
    });
    // The window's thread handles no events meanwhile, so the call stays queued.
    while (!waiting) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    thread_->Close();
    worker.join();
    EXPECT_FALSE(ran);
    thread_->Post(Record(2));
    EXPECT_FALSE(thread_->Send(Record(3)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran_.empty());
}

// A reply may come after the window is gone: it is dropped.
TEST_F(WindowThreadTest, RepliesThatOutliveTheWindowAreDropped) {
    session::Reply<int> reply = thread_->Reply<int>(
        [this](const session::Result<int>& result) { ran_.push_back(result.value); });
    reply({std::nullopt, 4, {}});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !ran_.empty(); }));
    thread_.reset();
    reply({std::nullopt, 5, {}});
    QCoreApplication::processEvents();
    EXPECT_EQ(ran_, std::vector<int>{4});
}

}  // namespace
}  // namespace orvantix::ui

/*
 * Exercises the window message layer, in which a WindowMessageTarget wraps a handler, a
 * WindowHandle addresses it, and SendWindowMessage and PostWindowMessage deliver messages to it.
 * RecordingWindow stores each handled message under a mutex and answers 100 + lParam, so every
 * result shows which message produced it. Worker sends from its own thread and keeps the answer in
 * atomics. Tests run the main thread's event loop through ProcessEventsUntil so that queued
 * messages get handled. They cover same-thread sends, posts, cross-thread sends, closing or
 * destroying a target while a sender waits, payloads, and empty handles.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/gui/app/GuiWait.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::ui {
namespace {

// A window that records what it handled and where; answers 100 + the message's lParam.
class RecordingWindow {
public:
    // The handler lambda captures this, so a RecordingWindow must stay where it was built for as
    // long as target_ lives.
    RecordingWindow()
        : target_(std::make_unique<WindowMessageTarget>(
              [this](const WindowMessage& message) { return Handle(message); })) {}

    WindowMessageTarget& target() { return *target_; }
    // After Destroy, target_ is null, so target() and handle() must not be called again; a handle
    // copied earlier still reports IsOpen false.
    WindowHandle handle() const { return target_->Handle(); }
    void Destroy() { target_.reset(); }

    // Returns a copy taken under the lock, so the main thread can read the list while handling
    // appends to it.
    std::vector<WindowMessage> Handled() {
        std::lock_guard lock(mutex_);
        return handled_;
    }
    std::size_t HandledCount() { return Handled().size(); }
    // offMainThread_ is atomic, so it can be read without the mutex.
    bool AllOnMainThread() const { return !offMainThread_; }

    // Runs inside the handler, on the window's thread.
    std::function<void()> whileHandling;

private:
    // A handler on any thread other than the application's main thread sets a flag that is never
    // cleared. whileHandling runs before the lock is taken, so a hook may call Handled() without
    // deadlocking on the non-recursive mutex. For lParam 7 the answer is 107.
    LResult Handle(const WindowMessage& message) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            offMainThread_ = true;
        }
        if (whileHandling) {
            whileHandling();
        }
        std::lock_guard lock(mutex_);
        handled_.push_back(message);
        return 100 + message.lParam;
    }

    std::unique_ptr<WindowMessageTarget> target_;
    std::mutex mutex_;
    std::vector<WindowMessage> handled_;
    std::atomic<bool> offMainThread_ = false;
};

// Sends from its own thread, as the device link's workers do.
class Worker {
public:
    // Members initialise in declaration order, and thread_ is declared last, so done_ and result_
    // exist before the thread starts. The lambda copies the four arguments.
    Worker(WindowHandle target, std::uint32_t message, WParam wParam, LParam lParam)
        : thread_([=, this] {
              result_ = SendWindowMessage(target, message, wParam, lParam);
              // done_ is set only after result_ is stored, so once done() is true, result() holds
              // the answer.
              done_ = true;
          }) {}
    // Joining here keeps the thread from outliving done_ and result_.
    ~Worker() { Join(); }

    // Would hang for good if the sender never got an answer.
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    bool done() const { return done_; }
    LResult result() const { return result_; }

private:
    std::atomic<bool> done_ = false;
    // Starting at -1 separates a sender that never returned from the 0 that closed targets answer.
    std::atomic<LResult> result_ = -1;
    std::thread thread_;
};

// On the target's own thread the handler runs inside the send call itself, so the message is
// recorded before any events are processed.
TEST(WindowMessages, SendOnTheTargetsOwnThreadIsHandledAtOnce) {
    RecordingWindow window;
    EXPECT_EQ(SendWindowMessage(window.handle(), 0x5350, 0x4F50454E, 7), 107);
    ASSERT_EQ(window.HandledCount(), 1u);
    const WindowMessage handled = window.Handled().front();
    EXPECT_EQ(handled.message, 0x5350u);
    EXPECT_EQ(handled.wParam, 0x4F50454Eu);
    EXPECT_EQ(handled.lParam, 7);
}

// Posts to an open handle return true, but nothing is handled until the event loop runs. The three
// messages then arrive with lParam 1, 2, 3 in posting order.
TEST(WindowMessages, PostedMessagesAreHandledLaterInOrder) {
    RecordingWindow window;
    for (LParam i = 1; i <= 3; ++i) {
        EXPECT_TRUE(PostWindowMessage(window.handle(), 0x4D4E, 0x494E4954, i));
    }
    EXPECT_EQ(window.HandledCount(), 0u);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return window.HandledCount() == 3; }));
    const auto handled = window.Handled();
    for (std::size_t i = 0; i < handled.size(); ++i) {
        EXPECT_EQ(handled[i].lParam, static_cast<LParam>(i + 1));
    }
}

// The hook dereferences worker only while handling, and handling happens on the main thread inside
// ProcessEventsUntil, after worker is assigned.
TEST(WindowMessages, SendFromAWorkerWaitsUntilTheWindowsThreadHandledIt) {
    RecordingWindow window;
    std::atomic<bool> senderWaitedDuringHandling = false;
    std::unique_ptr<Worker> worker;
    // done() still being false during handling proves the sender was blocked until the handler
    // ran.
    window.whileHandling = [&] { senderWaitedDuringHandling = !worker->done(); };
    worker = std::make_unique<Worker>(window.handle(), 0x5452, 0x50524F46, 5);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return worker->done(); }));
    // 105 is 100 plus the lParam of 5.
    EXPECT_EQ(worker->result(), 105);
    EXPECT_TRUE(senderWaitedDuringHandling);
    EXPECT_TRUE(window.AllOnMainThread());
}

// The window stops answering (its loop is about to end) while a message is queued for it.
TEST(WindowMessages, ClosingWhileASendWaitsAnswersZeroUnhandled) {
    // The filter closes the target as soon as the queued message event reaches it, then returns
    // false so the event goes on to a target that is already closed.
    RecordingWindow window;
    class CloseOnArrival : public QObject {
    public:
        explicit CloseOnArrival(WindowMessageTarget& target) : target_(target) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == WindowMessageEvent::EventType()) {
                target_.Close();
            }
            return false;
        }

    private:
        WindowMessageTarget& target_;
    } closer(window.target());
    window.target().installEventFilter(&closer);

    const Worker worker(window.handle(), 0x5350, 0x4F50454E, 0);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return worker.done(); }));
    // 0 rather than the initial -1 shows the waiting sender was released with the closed-target
    // answer, and the handler never ran.
    EXPECT_EQ(worker.result(), 0);
    EXPECT_EQ(window.HandledCount(), 0u);
    EXPECT_FALSE(window.handle().IsOpen());
}

// Whether the target goes before or after the message is queued, the sender returns 0.
TEST(WindowMessages, DestroyingTheTargetReleasesAWaitingSender) {
    // No events are processed here, so the handler cannot run. Destroy alone has to release the
    // worker whether its send was already queued or not.
    RecordingWindow window;
    const WindowHandle handle = window.handle();
    Worker worker(handle, 0x5452, 0x50524F46, 0);
    window.Destroy();
    worker.Join();
    EXPECT_EQ(worker.result(), 0);
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_EQ(window.HandledCount(), 0u);
}

// What a message carries beyond its two numbers is a value of its own: the sender's copy may be
// gone by the time the window handles it.
TEST(WindowMessages, PayloadsTravelAsValuesFromAnyThread) {
    // The post's payload is taken as its own value: the QString is changed and goes out of scope
    // before the window handles it.
    RecordingWindow window;
    {
        QString text = QStringLiteral("posted");
        EXPECT_TRUE(PostWindowMessage(window.handle(), 0x4645, 0, 1, text));
        text = QStringLiteral("changed after posting");
    }
    // The send blocks until the main thread handles it, so the thread is joined only after the
    // events have run; joining first would never return.
    std::thread sender([handle = window.handle()] {
        SendWindowMessage(handle, 0x4645, 0, 2, std::vector<int>{1, 2, 3});
    });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return window.HandledCount() == 2; }));
    sender.join();
    const auto handled = window.Handled();
    // The pointer form of any_cast yields null on a type mismatch, hence the check before
    // dereferencing.
    const auto* text = std::any_cast<QString>(&handled[0].payload);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, QStringLiteral("posted"));
    const auto* numbers = std::any_cast<std::vector<int>>(&handled[1].payload);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(*numbers, (std::vector<int>{1, 2, 3}));
}

// A default-constructed handle is closed: posts are refused and sends answer 0.
TEST(WindowMessages, ClosedOrEmptyHandlesDropPostsAndAnswerZero) {
    const WindowHandle nowhere;
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(PostWindowMessage(nowhere, 0x4D4E, 0, 0));
    EXPECT_EQ(SendWindowMessage(nowhere, 0x4D4E, 0, 0), 0);

    RecordingWindow window;
    EXPECT_TRUE(window.handle().IsOpen());
    EXPECT_TRUE(PostWindowMessage(window.handle(), 0x4D4E, 0x494E4954, 0));
    window.target().Close();
    // Once the target is closed, posts are refused and sends from either thread answer 0 without
    // waiting.
    EXPECT_FALSE(PostWindowMessage(window.handle(), 0x4D4E, 0x494E4954, 0));
    EXPECT_EQ(SendWindowMessage(window.handle(), 0x5350, 0x4F50454E, 0), 0);
    Worker worker(window.handle(), 0x5350, 0x4F50454E, 0);
    worker.Join();  // with no event run on the window's thread
    EXPECT_EQ(worker.result(), 0);
    // Flushing events shows that the message posted before the close is dropped too.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.HandledCount(), 0u);
}

}  // namespace
}  // namespace orvantix::ui

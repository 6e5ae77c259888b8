#include "ui/desktop/WindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace orvantix::ui {

struct WindowThread::State {
    std::mutex mutex;
    std::condition_variable changed;
    QObject* target = nullptr;  // null once closed

    bool Open() {
        std::lock_guard lock(mutex);
        return target != nullptr;
    }
};

WindowThread::WindowThread(QObject& window) : state_(std::make_shared<State>()) {
    state_->target = &window;
    // A quitting application runs no more events: senders must not wait for them.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, &window, [state = state_] {
            std::lock_guard lock(state->mutex);
            state->target = nullptr;
            state->changed.notify_all();
        });
    }
}

WindowThread::~WindowThread() {
    Close();
}

void WindowThread::Close() {
    std::lock_guard lock(state_->mutex);
    state_->target = nullptr;
    state_->changed.notify_all();
}

void WindowThread::Post(std::function<void()> call) const {
    PostOn(state_, std::move(call));
}

void WindowThread::PostOn(const std::shared_ptr<State>& state, std::function<void()> call) {
    std::lock_guard lock(state->mutex);
    if (state->target == nullptr) {
        return;
    }
    // Taken under the lock, so the target cannot go between the check and the hand-over; the
    // call checks again, since the window may close before its turn comes.
    QMetaObject::invokeMethod(
        state->target,
        [state, call = std::move(call)] {
            if (state->Open()) {
                call();
            }
        },
        Qt::QueuedConnection);
}

bool WindowThread::Send(const std::function<void()>& call) const {
    std::unique_lock lock(state_->mutex);
    if (state_->target == nullptr) {
        return false;
    }
    if (QThread::currentThread() == state_->target->thread()) {
        // Outside the lock: the call may hand on calls of its own.
        lock.unlock();
        call();
        return true;
    }
    struct Pending {
        bool done = false;
        bool ran = false;
    };
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        state_->target,
        [state = state_, call, pending] {
            const bool open = state->Open();
            if (open) {
                call();
            }
            std::lock_guard done(state->mutex);
            pending->done = true;
            pending->ran = open;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    state_->changed.wait(lock, [&] { return pending->done || state_->target == nullptr; });
    return pending->ran;
}

}  // namespace orvantix::ui

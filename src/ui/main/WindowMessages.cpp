/*
 * Posting and sending are built on Qt events. Each WindowMessageTarget owns a Mailbox that every
 * handle shares. A post wraps the message in a WindowMessageEvent and queues it with Qt. A send
 * from another thread attaches a PendingSend and waits on the mailbox's condition variable until
 * the event's destructor answers or the mailbox closes. A send on the receiver's own thread runs
 * the handler at once through sendEvent. Close clears the receiver under the lock, then waits for
 * postEvent calls in flight.
 */
#include "ui/main/WindowMessages.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace orvantix::ui {
namespace detail {

// What a waiting sender shares with the event that carries its message.
struct PendingSend {
    // The pending send holds the mailbox, so the event's destructor can still answer through it
    // after every handle is gone.
    explicit PendingSend(std::shared_ptr<Mailbox> box) : mailbox(std::move(box)) {}

    std::shared_ptr<Mailbox> mailbox;
    // Guarded by the mailbox's mutex.
    bool answered = false;
    LResult result = 0;
};

// The state a target shares with its handles. Posting happens outside the lock (Qt may delete
// an event inside postEvent, which answers a sender and takes the lock), so Close waits for
// posts in flight: the receiver outlives every postEvent that was handed it.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
public:
    explicit Mailbox(QObject* receiver) : receiver_(receiver) {}

    bool IsOpen() const {
        std::lock_guard lock(mutex_);
        return receiver_ != nullptr;
    }

    void Close() {
        std::unique_lock lock(mutex_);
        receiver_ = nullptr;
        changed_.notify_all();
        // Waiting senders wake, see no receiver and return 0. Close then returns only after every
        // post that passed BeginPost has finished.
        changed_.wait(lock, [this] { return postsInFlight_ == 0; });
    }

    bool Post(const WindowMessage& message, std::shared_ptr<PendingSend> pending) {
        QObject* receiver = BeginPost();
        if (receiver == nullptr) {
            return false;
        }
        // The event goes to Qt and Qt deletes it. The pending send answers from the event's
        // destructor.
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, std::move(pending)));
        EndPost();
        return true;
    }

    LResult Send(const WindowMessage& message) {
        // On the receiver's thread the event lives on the stack and has no pending send. Waiting
        // there would block the very loop that must handle it.
        if (QObject* receiver = ReceiverOnCurrentThread(); receiver != nullptr) {
            WindowMessageEvent event(message);
            QCoreApplication::sendEvent(receiver, &event);
            return event.result();
        }
        // shared_from_this needs the mailbox to be owned by a shared_ptr, as WindowMessageTarget's
        // is.
        auto pending = std::make_shared<PendingSend>(shared_from_this());
        if (!Post(message, pending)) {
            return 0;
        }
        std::unique_lock lock(mutex_);
        // The wait ends on an answer or on Close, whichever comes first.
        changed_.wait(lock, [&] { return pending->answered || receiver_ == nullptr; });
        // A close before the answer gives 0, as for a dropped message.
        return pending->answered ? pending->result : 0;
    }

    void Answer(PendingSend& pending, LResult result) {
        std::lock_guard lock(mutex_);
        pending.answered = true;
        pending.result = result;
        changed_.notify_all();
    }

private:
    QObject* BeginPost() {
        std::lock_guard lock(mutex_);
        if (receiver_ != nullptr) {
            // The count rises only for an open mailbox, so EndPost follows only a post that was
            // counted.
            ++postsInFlight_;
        }
        return receiver_;
    }

    void EndPost() {
        std::lock_guard lock(mutex_);
        --postsInFlight_;
        // Close may be waiting for the count to reach zero, so it is woken to check again.
        changed_.notify_all();
    }

    // Null when closed or when the receiver lives on another thread. The receiver cannot go
    // away on its own thread while that thread is here.
    QObject* ReceiverOnCurrentThread() const {
        std::lock_guard lock(mutex_);
        // The receiver's thread is compared under the lock, so Close cannot clear it during the
        // check.
        if (receiver_ != nullptr && receiver_->thread() == QThread::currentThread()) {
            return receiver_;
        }
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QObject* receiver_;
    int postsInFlight_ = 0;
};

}  // namespace detail

WindowHandle::WindowHandle(std::shared_ptr<detail::Mailbox> mailbox)
    : mailbox_(std::move(mailbox)) {}

bool WindowHandle::IsOpen() const {
    return mailbox_ != nullptr && mailbox_->IsOpen();
}

bool PostWindowMessage(const WindowHandle& target, std::uint32_t message, WParam wParam,
                       LParam lParam, std::any payload) {
    // A default handle has no mailbox, so the post fails.
    return target.mailbox_ != nullptr &&
           target.mailbox_->Post(WindowMessage{message, wParam, lParam, std::move(payload)},
                                 nullptr);
}

LResult SendWindowMessage(const WindowHandle& target, std::uint32_t message, WParam wParam,
                          LParam lParam, std::any payload) {
    if (target.mailbox_ == nullptr) {
        return 0;
    }
    return target.mailbox_->Send(WindowMessage{message, wParam, lParam, std::move(payload)});
}

WindowMessageEvent::WindowMessageEvent(WindowMessage message,
                                       std::shared_ptr<detail::PendingSend> pending)
    : QEvent(EventType()), message_(std::move(message)), pending_(std::move(pending)) {}

WindowMessageEvent::~WindowMessageEvent() {
    // An event dropped unhandled still answers its sender, with result 0.
    if (pending_ != nullptr) {
        pending_->mailbox->Answer(*pending_, result_);
    }
}

QEvent::Type WindowMessageEvent::EventType() {
    // The type is registered once, the first time it is needed; later calls return the same value.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessageTarget::WindowMessageTarget(Handler handler, QObject* parent)
    : QObject(parent),
      handler_(std::move(handler)),
      mailbox_(std::make_shared<detail::Mailbox>(this)) {
    // Closing at aboutToQuit stops senders from waiting on a loop that is ending. Without an
    // application instance there is nothing to connect.
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr) {
        connect(app, &QCoreApplication::aboutToQuit, this, &WindowMessageTarget::Close);
    }
}

WindowMessageTarget::~WindowMessageTarget() {
    Close();
}

WindowHandle WindowMessageTarget::Handle() const {
    return WindowHandle(mailbox_);
}

void WindowMessageTarget::Close() {
    mailbox_->Close();
}

bool WindowMessageTarget::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::EventType()) {
        return QObject::event(event);
    }
    auto* carrier = static_cast<WindowMessageEvent*>(event);
    // Events still queued after Close reach no handler. They are consumed anyway, so the base
    // class never sees them.
    if (mailbox_->IsOpen()) {
        carrier->SetResult(handler_(carrier->message()));
    }
    return true;
}

}  // namespace orvantix::ui

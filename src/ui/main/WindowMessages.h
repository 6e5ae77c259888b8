#pragma once

#include <QEvent>
#include <QObject>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>

// Window messages between threads: a message number with two arguments, posted (the sender
// goes on) or sent (the sender waits for the handler's result). Workers reach the window only
// this way, so every handler runs on the window's own thread. What a message carries beyond two
// numbers travels as a value in its payload, never as a pointer.
namespace orvantix::ui {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct WindowMessage {
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::any payload;
};

namespace detail {
class Mailbox;
struct PendingSend;
}  // namespace detail

// Where messages go, like a window handle: cheap to copy, usable from any thread, and harmless
// once its window is gone (posts are dropped, sends return 0). A default handle goes nowhere.
class WindowHandle {
public:
    WindowHandle() = default;

    // False once the target is closed or destroyed.
    bool IsOpen() const;

private:
    friend class WindowMessageTarget;
    friend bool PostWindowMessage(const WindowHandle&, std::uint32_t, WParam, LParam, std::any);
    friend LResult SendWindowMessage(const WindowHandle&, std::uint32_t, WParam, LParam, std::any);
    explicit WindowHandle(std::shared_ptr<detail::Mailbox> mailbox);

    std::shared_ptr<detail::Mailbox> mailbox_;
};

// Queues the message for the target's thread and returns at once. False when the target is
// closed or gone.
bool PostWindowMessage(const WindowHandle& target, std::uint32_t message, WParam wParam,
                       LParam lParam, std::any payload = {});

// Returns the handler's result. On the target's own thread the handler runs at once; from any
// other thread the caller waits until the target's thread has handled the message. Returns 0
// without handling when the target is closed or gone, also while the caller is waiting.
LResult SendWindowMessage(const WindowHandle& target, std::uint32_t message, WParam wParam,
                          LParam lParam, std::any payload = {});

// The event that carries a message to its target; the target's handler fills in the result.
class WindowMessageEvent : public QEvent {
public:
    explicit WindowMessageEvent(WindowMessage message,
                                std::shared_ptr<detail::PendingSend> pending = nullptr);
    // Answers a waiting sender, also when the event is dropped unhandled.
    ~WindowMessageEvent() override;
    WindowMessageEvent(const WindowMessageEvent&) = delete;
    WindowMessageEvent& operator=(const WindowMessageEvent&) = delete;

    static QEvent::Type EventType();

    const WindowMessage& message() const { return message_; }
    LResult result() const { return result_; }
    void SetResult(LResult result) { result_ = result; }

private:
    WindowMessage message_;
    LResult result_ = 0;
    std::shared_ptr<detail::PendingSend> pending_;
};

// The receiving end: lives on the thread that handles the messages (the window's) and hands
// each one to `handler`. The window owns one and gives its Handle() to whoever sends to it.
class WindowMessageTarget : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<LResult(const WindowMessage&)>;

    explicit WindowMessageTarget(Handler handler, QObject* parent = nullptr);
    // Closes first, so no sender waits on a target that no longer exists.
    ~WindowMessageTarget() override;
    WindowMessageTarget(const WindowMessageTarget&) = delete;
    WindowMessageTarget& operator=(const WindowMessageTarget&) = delete;

    WindowHandle Handle() const;

    // No message is handled from now on: waiting and later senders get 0 and posts are
    // dropped. The window calls this before it stops threads that may be sending to it, since
    // such a thread could otherwise wait for a loop that has ended. Also done when the
    // application is about to quit.
    void Close();

protected:
    bool event(QEvent* event) override;

private:
    Handler handler_;
    std::shared_ptr<detail::Mailbox> mailbox_;
};

}  // namespace orvantix::ui

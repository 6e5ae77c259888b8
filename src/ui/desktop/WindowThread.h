#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <utility>

#include "session/Result.h"

namespace orvantix::ui {

// Hands calls from any thread to the window's thread, in the order they come: the keyboard
// session's replies and events reach the window only this way. Once closed (the window is going),
// calls are dropped and a thread waiting in Send goes on.
class WindowThread {
public:
    // Made on the window's thread; `window` receives the calls and must outlive this.
    explicit WindowThread(QObject& window);
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Nothing runs from now on, and no sender waits any more.
    void Close();

    // Runs `call` on the window's thread after what was handed on before it.
    void Post(std::function<void()> call) const;
    // Runs `call` on the window's thread and waits until it has run; at once on that thread.
    // False when it did not run because the window closed.
    bool Send(const std::function<void()>& call) const;

    // A reply for a session use case that hands its result to `handler` on the window's thread.
    // It may outlive this: from then on it drops the result.
    template <class Value, class Handler>
    session::Reply<Value> Reply(Handler handler) const {
        return [state = state_, handler = std::move(handler)](session::Result<Value> result) {
            PostOn(state,
                   [handler, result = std::move(result)]() mutable { handler(std::move(result)); });
        };
    }

private:
    struct State;
    static void PostOn(const std::shared_ptr<State>& state, std::function<void()> call);

    std::shared_ptr<State> state_;
};

}  // namespace orvantix::ui

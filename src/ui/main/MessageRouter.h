#pragma once

#include <functional>
#include <vector>

#include "ui/main/MainWindowMessages.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::ui {

// Where the main window's messages and commands go. Each feature registers its own handlers,
// so a new feature adds its messages beside its code instead of a branch in a central switch.
class MessageRouter {
public:
    using Handler = std::function<LResult(const WindowMessage&)>;
    using Command = std::function<void()>;

    enum class When {
        // Only once INIT has been handled: the window and everything it owns are ready.
        AfterInit,
        // Also before: INIT itself, and what must never be lost (exit, the model's messages).
        Always,
    };

    // False, keeping the first, when the message already has a handler.
    bool On(msg::MessageId message, Handler handler, When when = When::AfterInit);
    bool OnCommand(int id, Command command);

    // INIT has been handled.
    void MarkInitialised() { initialised_ = true; }
    bool Initialised() const { return initialised_; }
    // The program is on its way out: nothing is handled any more.
    void Stop() { stopped_ = true; }

    // The handler's result; 0, without handling, for a message with a wrong code, one without a
    // handler, or one that came too early or too late.
    LResult Route(const WindowMessage& message) const;
    // False when the command has no handler or the program is ending.
    bool RunCommand(int id) const;

private:
    struct MessageRoute {
        std::uint32_t message;
        Handler handler;
        When when;
    };
    struct CommandRoute {
        int id;
        Command command;
    };

    std::vector<MessageRoute> routes_;
    std::vector<CommandRoute> commands_;
    bool initialised_ = false;
    bool stopped_ = false;
};

}  // namespace orvantix::ui

/*
 * Keeps the main window's message and command handlers in two lists, each number or id at most
 * once. Route and RunCommand look a handler up by a linear search and call it, unless Stop has
 * been called; Route also drops a message with a wrong wParam code or one marked AfterInit before
 * MarkInitialised.
 */
#include "ui/main/MessageRouter.h"

#include <algorithm>
#include <utility>

namespace orvantix::ui {

// A duplicate is refused rather than replacing the first handler, so registration order decides
// which one wins.
bool MessageRouter::On(msg::MessageId message, Handler handler, When when) {
    const bool taken = std::any_of(routes_.begin(), routes_.end(), [&](const MessageRoute& route) {
        return route.message == message;
    });
    if (taken) {
        return false;
    }
    routes_.push_back({message, std::move(handler), when});
    return true;
}

bool MessageRouter::OnCommand(int id, Command command) {
    const bool taken = std::any_of(commands_.begin(), commands_.end(),
                                   [&](const CommandRoute& route) { return route.id == id; });
    if (taken) {
        return false;
    }
    commands_.push_back({id, std::move(command)});
    return true;
}

LResult MessageRouter::Route(const WindowMessage& message) const {
    // The code check comes first, so a forged message never reaches even an Always handler.
    if (stopped_ || !msg::HasExpectedCode(message.message, message.wParam)) {
        return 0;
    }
    const auto route = std::find_if(routes_.begin(), routes_.end(), [&](const MessageRoute& r) {
        return r.message == message.message;
    });
    if (route == routes_.end() || (route->when == When::AfterInit && !initialised_)) {
        return 0;
    }
    return route->handler(message);
}

bool MessageRouter::RunCommand(int id) const {
    const auto route = std::find_if(commands_.begin(), commands_.end(),
                                    [id](const CommandRoute& r) { return r.id == id; });
    // A stopped router refuses every command, even one with a handler.
    if (stopped_ || route == commands_.end()) {
        return false;
    }
    route->command();
    return true;
}

}  // namespace orvantix::ui

#pragma once

#include <future>
#include <memory>
#include <optional>

#include "session/Result.h"

namespace orvantix::session {

// For callers without a window (the command-line tool, tests): starts a use case and waits for
// its result. `start` is given the reply to pass to the use case. Nothing when the session ended
// before the use case ran.
template <class Value, class Start>
std::optional<Result<Value>> Await(Start&& start) {
    // Owned by the reply only, so a use case dropped unrun breaks the promise instead of leaving
    // the caller waiting.
    auto promise = std::make_shared<std::promise<Result<Value>>>();
    std::future<Result<Value>> done = promise->get_future();
    start(Reply<Value>([promise = std::move(promise)](Result<Value> result) {
        promise->set_value(std::move(result));
    }));
    try {
        return done.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

}  // namespace orvantix::session

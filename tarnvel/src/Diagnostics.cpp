#include "Diagnostics.h"

#include <atomic>
#include <cstdio>

namespace tarnvel {
namespace {

// The level is process-wide because Debug may be called before Init and outlives End.
std::atomic<std::int32_t> debugLevel{0};

}  // namespace

std::int32_t SetDebugLevel(std::int32_t level) {
    return debugLevel.exchange(level);
}

void Trace(std::string_view message) {
    if (debugLevel.load() > 0) {
        std::fprintf(stderr, "tarnvel: %.*s\n", static_cast<int>(message.size()), message.data());
    }
}

}  // namespace tarnvel

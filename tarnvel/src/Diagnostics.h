#pragma once
// Messages on standard error, switched by the Debug entry point.

#include <cstdint>
#include <string_view>

namespace tarnvel {

// Sets the level (0 off, 1 on) and returns the previous one.
std::int32_t SetDebugLevel(std::int32_t level);
void Trace(std::string_view message);

}  // namespace tarnvel

#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace orvantix::cli {

// A whole argument as a decimal number within [lowest, highest]; nothing otherwise.
inline std::optional<int> ParseNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvantix::cli

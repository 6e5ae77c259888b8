#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The wire of the single-instance channel: a later start reaches the running copy with a message
// number and a four-character code (first letter in the most significant byte), the numbers the
// program has always used, so a stray request with the right number and a wrong code is refused.
namespace orvantix::app::instance {

// "INIT" = 0x494E4954; shorter tags are right-aligned ("LED" = 0x004C4544).
constexpr std::uint32_t FourCharCode(std::string_view tag) {
    std::uint32_t code = 0;
    for (const char letter : tag) {
        code = (code << 8) | static_cast<std::uint8_t>(letter);
    }
    return code;
}

// Marks the running program for a later start; "MAIN" read big-endian.
inline constexpr std::uint32_t kMarker = FourCharCode("MAIN");

struct Request {
    std::uint32_t message;
    std::uint32_t code;
};
// OPEN: show the window and check the firmware.
inline constexpr Request kOpen{0x5350, FourCharCode("OPEN")};
// KILL: exit. Its code is the one kept with the letters the other way round ("LLIK").
inline constexpr Request kKill{0x4D4B, 0x4C4C494B};

static_assert(kMarker == 0x4D41494E && kOpen.code == 0x4F50454E && kKill.message == 0x4D4B);

}  // namespace orvantix::app::instance

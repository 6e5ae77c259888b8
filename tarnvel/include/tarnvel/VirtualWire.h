#pragma once
// The virtual-keyboard interface shared by libTarnvel and anything that acts as a keyboard
// (orvantix-vkbd, tests): where the sockets live and how one packet carries one report.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace tarnvel::vwire {

inline constexpr std::uint16_t kVendorId = 0x0C45;
inline constexpr std::uint16_t kProductId = 0x672E;

// Byte 0 of every packet names the collection; the report follows.
enum class Collection : std::uint8_t {
    Control = 1,   // 0xFF1C/0x0092: 64-byte command reports both ways
    Consumer = 2,  // 0x000C/0x0001: notifications, bytes 0..1 the 16-bit LE code
    Status = 3,    // 0x0008/0x0089: status bytes (0x05, flags) from program to keyboard
};

struct Usage {
    std::uint16_t page;
    std::uint16_t usage;
    friend bool operator==(const Usage&, const Usage&) = default;
};

inline constexpr Usage kControlUsage{0xFF1C, 0x0092};
inline constexpr Usage kConsumerUsage{0x000C, 0x0001};
inline constexpr Usage kStatusUsage{0x0008, 0x0089};

constexpr Usage UsageOf(Collection c) {
    switch (c) {
        case Collection::Control: return kControlUsage;
        case Collection::Consumer: return kConsumerUsage;
        case Collection::Status: return kStatusUsage;
    }
    return {0, 0};
}

constexpr std::optional<Collection> CollectionOf(Usage u) {
    for (Collection c : {Collection::Control, Collection::Consumer, Collection::Status}) {
        if (UsageOf(c) == u) {
            return c;
        }
    }
    return std::nullopt;
}

// Largest packet: the collection byte and a 64-byte report.
inline constexpr std::size_t kMaxPacket = 65;
inline constexpr std::string_view kSocketSuffix = ".sock";

// $ORVANTIX_VKBD_DIR, else $XDG_RUNTIME_DIR/orvantix-vkbd, else /tmp/orvantix-vkbd-<uid>.
inline std::filesystem::path VirtualKeyboardDir() {
    if (const char* dir = std::getenv("ORVANTIX_VKBD_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
        return std::filesystem::path(run) / "orvantix-vkbd";
    }
    return "/tmp/orvantix-vkbd-" + std::to_string(::getuid());
}

}  // namespace tarnvel::vwire

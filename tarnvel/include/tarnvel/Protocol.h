#pragma once
// What the program and libTarnvel agree on besides the entry points: the selector layout and
// the parameter sum. Header only, so both sides compile the same table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tarnvel/Tarnvel.h"

namespace tarnvel {

inline constexpr std::size_t kSelectorSize = 16;
inline constexpr std::uint32_t kSelectorFormat = 15;

struct CollectionSelector {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    friend bool operator==(const CollectionSelector&, const CollectionSelector&) = default;
};

using SelectorBytes = std::array<std::uint8_t, kSelectorSize>;

// u32 LE format 15; u16 LE vendor, product, usage page, usage; u32 zero.
constexpr SelectorBytes EncodeSelector(const CollectionSelector& s) {
    SelectorBytes b{};
    b[0] = kSelectorFormat;
    const std::uint16_t fields[] = {s.vendorId, s.productId, s.usagePage, s.usage};
    for (std::size_t i = 0; i < 4; ++i) {
        b[4 + 2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        b[5 + 2 * i] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    return b;
}

constexpr std::optional<CollectionSelector> DecodeSelector(std::span<const std::uint8_t> b) {
    if (b.size() < kSelectorSize) {
        return std::nullopt;
    }
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
    };
    const std::uint32_t format = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    if (format != kSelectorFormat || b[12] != 0 || b[13] != 0 || b[14] != 0 || b[15] != 0) {
        return std::nullopt;
    }
    return CollectionSelector{u16(4), u16(6), u16(8), u16(10)};
}

// A fixed permutation of the 256 byte values: an odd multiplier makes the affine map bijective.
inline constexpr std::array<std::uint8_t, 256> ParameterSumTable = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        t[i] = static_cast<std::uint8_t>((i * 167u + 89u) & 0xFFu);
    }
    return t;
}();

// The 4-byte value a callback contributes to the sum: the low 32 bits of its address.
inline std::uint32_t CallbackReference(TarnvelCallback callback) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback));
}

// Sum over the selector, the callback reference and the tag (each 4 bytes little-endian, 0 when
// the call has none) and the call's data bytes, modulo 2^32.
constexpr std::uint32_t ParameterSum(std::span<const std::uint8_t> selector,
                                     std::uint32_t callbackReference, std::uint32_t tag,
                                     std::span<const std::uint8_t> data = {}) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : selector) {
        sum += ParameterSumTable[b];
    }
    for (std::uint32_t word : {callbackReference, tag}) {
        for (int shift = 0; shift < 32; shift += 8) {
            sum += ParameterSumTable[(word >> shift) & 0xFF];
        }
    }
    for (std::uint8_t b : data) {
        sum += ParameterSumTable[b];
    }
    return sum;
}

}  // namespace tarnvel

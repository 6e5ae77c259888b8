#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// How the keyboard addresses its key tables and colour pages.
namespace orvantix::device {

inline constexpr std::size_t kKeyTableSize = 480;
inline constexpr std::uint32_t kKeyTableBlocks = 3;
// Key tables and colour pages are addressed in blocks of this many bytes.
inline constexpr std::uint16_t kBlockStride = 512;

using KeyTableBytes = std::span<std::uint8_t, kKeyTableSize>;
using ConstKeyTableBytes = std::span<const std::uint8_t, kKeyTableSize>;

}  // namespace orvantix::device

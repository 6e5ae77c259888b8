#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The keyboard's factory key table: what every one of its 160 key positions does out of the box.
namespace orvantix::vkbd {

inline constexpr std::size_t kKeyPositions = 160;
inline constexpr std::size_t kDescriptorSize = 3;
inline constexpr std::size_t kKeyTableSize = kKeyPositions * kDescriptorSize;

// Descriptor classes and sub-kinds the factory table uses.
inline constexpr std::uint8_t kClassKeyboard = 2;
inline constexpr std::uint8_t kKeyboardModifier = 1;
inline constexpr std::uint8_t kKeyboardUsage = 2;
inline constexpr std::uint8_t kClassGKey = 6;
inline constexpr std::uint8_t kGKeyFunction = 0xA2;

// Position i of the picture's key table holds key i of the picture (positions 0..103), then the
// eighteen G-key functions 0..17 follow (positions 104..121); positions 122..159 are empty.
inline constexpr std::size_t kFirstGKeyPosition = 104;

using KeyTable = std::array<std::uint8_t, kKeyTableSize>;

const KeyTable& FactoryKeyTable();

}  // namespace orvantix::vkbd

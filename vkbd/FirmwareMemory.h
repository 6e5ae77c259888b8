#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vkbd/FactoryKeyTable.h"

// What the keyboard keeps: its memory areas, their sizes and the factory state.
namespace orvantix::vkbd {

inline constexpr std::size_t kInfoSize = 44;
inline constexpr std::size_t kParameterAreaSize = 256;  // a 56-byte read at record 2 still fits
inline constexpr std::size_t kRecordSize = 42;
inline constexpr std::size_t kProfiles = 3;
inline constexpr std::size_t kColourPages = 4;
inline constexpr std::size_t kColourPageSize = 512;
inline constexpr std::size_t kBankStride = 512;  // key tables and colour pages: bank x 512 + byte
inline constexpr std::size_t kMacroUnit = 128;
inline constexpr std::size_t kEffectListSize = 32;

namespace info_byte {
inline constexpr std::size_t kVersionLow = 8;
inline constexpr std::size_t kVersionHigh = 9;
inline constexpr std::size_t kActiveProfile = 10;
inline constexpr std::size_t kMacroUnits = 11;
inline constexpr std::size_t kEffectList = 12;
}  // namespace info_byte

inline constexpr std::uint16_t kFactoryFirmwareVersion = 0x0101;
inline constexpr std::uint8_t kFactoryMacroUnits = 128;  // 16 KiB

using InfoBlock = std::array<std::uint8_t, kInfoSize>;
using ParameterArea = std::array<std::uint8_t, kParameterAreaSize>;
using ColourPage = std::array<std::uint8_t, kColourPageSize>;

// Everything the keyboard keeps. The macro area's size follows info byte 11 (x 128 bytes).
struct FirmwareMemory {
    InfoBlock info{};
    ParameterArea parameters{};
    std::array<KeyTable, kProfiles> keyTables{};
    KeyTable defaultKeyTable{};  // read only for the program
    std::vector<std::uint8_t> macros;
    std::array<ColourPage, kColourPages> colourPages{};

    friend bool operator==(const FirmwareMemory&, const FirmwareMemory&) = default;
};

FirmwareMemory FactoryMemory();

}  // namespace orvantix::vkbd

#include "vkbd/FirmwareMemory.h"

#include <algorithm>

namespace orvantix::vkbd {
namespace {

// Bytes 0..7 of the information block: the program does not read them, so any fixed non-zero
// bytes do; these are "ORVX" and the vendor and product ids.
constexpr std::array<std::uint8_t, 8> kInfoHeader = {0x4F, 0x52, 0x56, 0x58,
                                                     0x45, 0x0C, 0x2E, 0x67};

// Every effect the lighting model knows, in the order the keyboard lists them.
constexpr std::array<std::uint8_t, 18> kFactoryEffects = {1,  2,  3,  4,  5,  6,  7,  9,  10,
                                                          11, 12, 13, 14, 15, 16, 17, 18, 32};

// A lighting record out of the box: mode 2, brightness 4, speed 2, direction 0, lamps 7.
constexpr std::array<std::uint8_t, 10> kFactoryRecordStart = {2, 4, 2, 0, 7, 7, 7, 7, 7, 7};

// Factory key colours: red on every slot a colour page transfer covers.
constexpr std::size_t kFactoryColourSlots = 162;
constexpr std::array<std::uint8_t, 3> kFactoryColour = {255, 0, 0};

}  // namespace

FirmwareMemory FactoryMemory() {
    FirmwareMemory memory;
    std::copy(kInfoHeader.begin(), kInfoHeader.end(), memory.info.begin());
    memory.info[info_byte::kVersionLow] = kFactoryFirmwareVersion & 0xFF;
    memory.info[info_byte::kVersionHigh] = kFactoryFirmwareVersion >> 8;
    memory.info[info_byte::kMacroUnits] = kFactoryMacroUnits;
    std::copy(kFactoryEffects.begin(), kFactoryEffects.end(),
              memory.info.begin() + info_byte::kEffectList);
    for (std::size_t p = 0; p < kProfiles; ++p) {
        std::copy(kFactoryRecordStart.begin(), kFactoryRecordStart.end(),
                  memory.parameters.begin() + static_cast<std::ptrdiff_t>(p * kRecordSize));
    }
    memory.defaultKeyTable = FactoryKeyTable();
    memory.keyTables.fill(FactoryKeyTable());
    memory.macros.assign(std::size_t{kFactoryMacroUnits} * kMacroUnit, 0);
    for (ColourPage& page : memory.colourPages) {
        for (std::size_t slot = 0; slot < kFactoryColourSlots; ++slot) {
            std::copy(kFactoryColour.begin(), kFactoryColour.end(),
                      page.begin() + static_cast<std::ptrdiff_t>(slot * kFactoryColour.size()));
        }
    }
    return memory;
}

}  // namespace orvantix::vkbd

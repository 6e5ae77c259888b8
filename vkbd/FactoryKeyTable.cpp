/*
 * Builds the factory key table once and keeps it. Each key of model::KeyButtonTable gets a
 * three-byte keyboard descriptor at its own position. The G-key functions get G-key descriptors
 * from kFirstGKeyPosition on, and every other position stays zero.
 */
#include "vkbd/FactoryKeyTable.h"

#include <algorithm>

#include "model/KeyButtonTable.h"
#include "model/KeyCatalogue.h"

namespace orvantix::vkbd {
namespace {

using model::KeyCode;

// Modifier keys travel as bits of the modifier byte, in this bit order.
constexpr std::array<KeyCode, 8> kModifierKeys = {
    model::keys::kLeftCtrl, model::keys::kLeftShift, model::keys::kLeftAlt,
    model::keys::kLeftWin,  model::keys::kRightCtrl, model::keys::kRightShift,
    model::keys::kRightAlt, model::keys::kRightWin,
};

// Compile-time checks that the keys end before the G-key positions begin and that the G-keys fit
// in the table, so Place stays inside it.
static_assert(model::kKeyButtons <= kFirstGKeyPosition);
static_assert(kFirstGKeyPosition + model::kGKeyFunctions <= kKeyPositions);

std::array<std::uint8_t, kDescriptorSize> DescriptorOfKey(KeyCode code) {
    const auto* modifier = std::find(kModifierKeys.begin(), kModifierKeys.end(), code);
    if (modifier != kModifierKeys.end()) {
        // A modifier key becomes its bit in the modifier byte: kRightCtrl at index 4 gives 1 << 4
        // = 0x10.
        const auto bit = static_cast<std::uint8_t>(1u << (modifier - kModifierKeys.begin()));
        return {kClassKeyboard, kKeyboardModifier, bit};
    }
    // Every other key carries its device usage, cut to one byte by the cast.
    return {kClassKeyboard, kKeyboardUsage,
            static_cast<std::uint8_t>(model::DeviceUsageFromCode(code).usage)};
}

void Place(KeyTable& table, std::size_t position,
           const std::array<std::uint8_t, kDescriptorSize>& descriptor) {
    std::copy(descriptor.begin(), descriptor.end(),
              table.begin() + static_cast<std::ptrdiff_t>(position * kDescriptorSize));
}

KeyTable BuildFactoryKeyTable() {
    KeyTable table{};
    for (std::size_t i = 0; i < model::KeyButtonTable.size(); ++i) {
        Place(table, i, DescriptorOfKey(model::KeyButtonTable[i].code));
    }
    for (std::size_t g = 0; g < model::kGKeyFunctions; ++g) {
        Place(table, kFirstGKeyPosition + g,
              {kClassGKey, kGKeyFunction, static_cast<std::uint8_t>(g)});
    }
    return table;
}

}  // namespace

const KeyTable& FactoryKeyTable() {
    // The table is built on the first call only; every later call returns a reference to the same
    // table.
    static const KeyTable table = BuildFactoryKeyTable();
    return table;
}

}  // namespace orvantix::vkbd

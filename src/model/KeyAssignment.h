#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The program's model of what each key does: one 16-byte slot per key and layer. Layers 0..2
// are the keyboard's onboard profiles; the fourth is kept in files but never sent.
namespace orvantix::model {

namespace assignment {
inline constexpr std::int16_t kDefault = 0;
inline constexpr std::int16_t kDisabled = 1;
inline constexpr std::int16_t kKey = 2;
inline constexpr std::int16_t kLaunch = 3;
inline constexpr std::int16_t kMacro = 4;
inline constexpr std::int16_t kStopMacro = 5;
inline constexpr std::int16_t kText = 6;
inline constexpr std::int16_t kMultimedia = 7;
inline constexpr std::int16_t kFunction = 8;
}  // namespace assignment

inline constexpr std::size_t kKeyAssignmentSize = 16;
inline constexpr std::size_t kSlotsPerLayer = 512;
inline constexpr std::size_t kLayers = 4;
inline constexpr std::size_t kOnboardLayers = 3;
// One of the keyboard's onboard profiles 0..2; -1 (not known) and anything else are not.
constexpr bool IsOnboardProfile(std::int32_t profile) {
    return profile >= 0 && profile < static_cast<std::int32_t>(kOnboardLayers);
}
inline constexpr std::size_t kSlotCount = kSlotsPerLayer * kLayers;
// Slots 0x100..0x108 are G1..G9 of bank A, 0x109..0x111 G1..G9 of bank B.
inline constexpr std::uint16_t kFirstGKeySlot = 0x100;
inline constexpr std::size_t kGKeySlots = 18;

struct KeyAssignment {
    std::int16_t type = assignment::kDefault;
    // G-key slots: the key's fixed id; macro slots: the repeat count typed in the editor.
    std::uint16_t auxiliary = 0;
    // Key code, macro id, multimedia list position, function number or text offset, by type.
    std::uint32_t value = 0;
    // Carried along for the editors; never interpreted here.
    std::uint32_t extra1 = 0;
    std::uint32_t extra2 = 0;

    bool operator==(const KeyAssignment&) const = default;
};

using KeyAssignmentTable = std::array<KeyAssignment, kSlotCount>;

// Fixed id of G-key slot kFirstGKeySlot + g, g = 0..17.
constexpr std::uint16_t GKeyAuxiliaryId(std::size_t g) {
    return static_cast<std::uint16_t>(g < 9 ? 0x0301 + g : 0x1301 + (g - 9));
}

constexpr std::size_t TableIndex(std::size_t layer, std::size_t slot) {
    return layer * kSlotsPerLayer + slot;
}

void EncodeKeyAssignment(const KeyAssignment& slot,
                         std::span<std::uint8_t, kKeyAssignmentSize> out);
KeyAssignment DecodeKeyAssignment(std::span<const std::uint8_t, kKeyAssignmentSize> bytes);

// Every slot of the layer zero, except the G-key slots' fixed ids.
void ClearLayer(KeyAssignmentTable& table, std::size_t layer);
// A table with every layer cleared.
KeyAssignmentTable FreshKeyAssignmentTable();

}  // namespace orvantix::model

/*
 * Converts a slot between its 16-byte stored form and KeyAssignment, and builds tables in which
 * every slot is zero except the G-key slots' fixed ids.
 */
#include "model/KeyAssignment.h"

#include "model/ByteOrder.h"

namespace orvantix::model {

void EncodeKeyAssignment(const KeyAssignment& slot,
                         std::span<std::uint8_t, kKeyAssignmentSize> out) {
    // Fixed layout: type at 0, auxiliary at 2, value at 4, extra1 at 8 and extra2 at 12, filling
    // all 16 bytes.
    StoreU16(out, 0, static_cast<std::uint16_t>(slot.type));
    StoreU16(out, 2, slot.auxiliary);
    StoreU32(out, 4, slot.value);
    StoreU32(out, 8, slot.extra1);
    StoreU32(out, 12, slot.extra2);
}

KeyAssignment DecodeKeyAssignment(std::span<const std::uint8_t, kKeyAssignmentSize> bytes) {
    KeyAssignment slot;
    // The type's bit pattern goes through uint16 both ways, so a negative type decodes exactly as
    // it was encoded.
    slot.type = static_cast<std::int16_t>(LoadU16(bytes, 0));
    slot.auxiliary = LoadU16(bytes, 2);
    slot.value = LoadU32(bytes, 4);
    slot.extra1 = LoadU32(bytes, 8);
    slot.extra2 = LoadU32(bytes, 12);
    return slot;
}

void ClearLayer(KeyAssignmentTable& table, std::size_t layer) {
    // This reset has to come first because it also zeroes the auxiliary ids that the next loop
    // sets; g = 9, for example, gets 0x1301.
    for (std::size_t slot = 0; slot < kSlotsPerLayer; ++slot) {
        table[TableIndex(layer, slot)] = KeyAssignment{};
    }
    for (std::size_t g = 0; g < kGKeySlots; ++g) {
        table[TableIndex(layer, kFirstGKeySlot + g)].auxiliary = GKeyAuxiliaryId(g);
    }
}

KeyAssignmentTable FreshKeyAssignmentTable() {
    KeyAssignmentTable table{};
    for (std::size_t layer = 0; layer < kLayers; ++layer) {
        ClearLayer(table, layer);
    }
    return table;
}

}  // namespace orvantix::model

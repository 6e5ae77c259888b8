/*
 * Converts one macro to and from its fixed-size file record, both functions using the same
 * offsets: name units from byte 0, the repeat count as one byte, the new flag, id and step count
 * as 16-bit values, and 8-byte steps from kMacroActionsOffset.
 */
#include "model/Macro.h"

#include <algorithm>

#include "model/ByteOrder.h"

namespace orvantix::model {
namespace {

constexpr std::size_t kRepeatCountAt = 500;
constexpr std::size_t kIsNewAt = 502;
constexpr std::size_t kIdAt = 506;
constexpr std::size_t kActionCountAt = 508;

}  // namespace

void EncodeMacroRecord(const Macro& macro, std::span<std::uint8_t, kMacroRecordSize> out) {
    // Zeroing first leaves a zero unit after any shorter name, and zeros in every unused step and
    // gap byte.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // 249 units fill bytes 0..497, so bytes 498..499 stay zero as the terminator that decoding
    // stops at.
    const std::size_t nameChars = std::min(macro.name.size(), kMaxMacroNameChars);
    for (std::size_t i = 0; i < nameChars; ++i) {
        StoreU16(out, 2 * i, macro.name[i]);
    }
    out[kRepeatCountAt] = macro.repeatCount;
    StoreU16(out, kIsNewAt, macro.isNew);
    StoreU16(out, kIdAt, macro.id);
    // At 2000 steps the last one starts at 512 + 1999 * 8 = 16504 and ends at byte 16512, the
    // record's end.
    const std::size_t steps = std::min(macro.actions.size(), kMaxMacroSteps);
    StoreU16(out, kActionCountAt, static_cast<std::uint16_t>(steps));
    for (std::size_t i = 0; i < steps; ++i) {
        const std::size_t at = kMacroActionsOffset + i * kMacroActionSize;
        StoreU32(out, at, macro.actions[i].delayMs);
        StoreU16(out, at + 4, macro.actions[i].keyCode);
        StoreU16(out, at + 6, macro.actions[i].release);
    }
}

Macro DecodeMacroRecord(std::span<const std::uint8_t, kMacroRecordSize> bytes) {
    Macro macro;
    for (std::size_t i = 0; i < kMaxMacroNameChars; ++i) {
        const char16_t unit = LoadU16(bytes, 2 * i);
        if (unit == 0) {
            break;
        }
        macro.name += unit;
    }
    macro.repeatCount = bytes[kRepeatCountAt];
    macro.isNew = LoadU16(bytes, kIsNewAt);
    macro.id = LoadU16(bytes, kIdAt);
    // A damaged count is clamped, so no step is read past the record.
    const std::size_t steps = std::min<std::size_t>(LoadU16(bytes, kActionCountAt), kMaxMacroSteps);
    macro.actions.resize(steps);
    for (std::size_t i = 0; i < steps; ++i) {
        const std::size_t at = kMacroActionsOffset + i * kMacroActionSize;
        macro.actions[i] = {LoadU32(bytes, at), LoadU16(bytes, at + 4), LoadU16(bytes, at + 6)};
    }
    return macro;
}

}  // namespace orvantix::model

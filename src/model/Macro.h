#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/KeyCatalogue.h"

// Macros as the program keeps them: a named list of key steps with pauses, played by the
// keyboard itself. In files each macro is a fixed 16512-byte record.
namespace orvantix::model {

inline constexpr std::size_t kMaxMacros = 100;
inline constexpr std::size_t kMaxMacroSteps = 2000;
inline constexpr std::size_t kMaxMacroNameChars = 249;
inline constexpr std::size_t kMacroActionSize = 8;
inline constexpr std::size_t kMacroRecordSize = 16512;
inline constexpr std::size_t kMacroNameBytes = 500;
inline constexpr std::size_t kMacroActionsOffset = 512;

struct MacroAction {
    // Pause after this step, before the next one.
    std::uint32_t delayMs = 0;
    KeyCode keyCode = 0;
    // 0 = press, 1 = release.
    std::uint16_t release = 0;

    bool operator==(const MacroAction&) const = default;
};

struct Macro {
    std::u16string name;  // at most kMaxMacroNameChars
    std::uint8_t repeatCount = 1;
    // 1 for a macro created in the editor since the list was last committed.
    std::uint16_t isNew = 0;
    // 1..100, unique within a list; key assignments name a macro by it.
    std::uint16_t id = 0;
    std::vector<MacroAction> actions;  // at most kMaxMacroSteps

    bool operator==(const Macro&) const = default;
};

// Display order, which is also the order of the keyboard's macro area.
using MacroList = std::vector<Macro>;

// The file record. Encoding cuts a longer name or step list to what the record holds; decoding
// takes the name up to its terminator (or the field's end) and at most kMaxMacroSteps steps.
void EncodeMacroRecord(const Macro& macro, std::span<std::uint8_t, kMacroRecordSize> out);
Macro DecodeMacroRecord(std::span<const std::uint8_t, kMacroRecordSize> bytes);

}  // namespace orvantix::model

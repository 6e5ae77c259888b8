#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Macro.h"
#include "model/ProfileImage.h"

// The editors' rules for a macro list: names, ids, limits, inserting steps, and keeping key
// assignments consistent with the list when macros are deleted and the list is committed.
namespace orvantix::model {

// A pause typed by hand: at most this, stored in whole steps of 10 ms.
inline constexpr std::uint32_t kMaxManualPauseMs = 40000;
inline constexpr std::uint32_t kManualPauseStepMs = 10;
inline constexpr std::uint8_t kMinRepeatCount = 1;
inline constexpr std::uint8_t kMaxRepeatCount = 255;

// True when the name of some macro, other than the one at `except`, begins with `text`,
// compared without regard to letter case.
bool MacroNameTaken(const MacroList& list, std::u16string_view text,
                    std::optional<std::size_t> except = std::nullopt);

// "MACRO_NEW_PREFIX" text followed by a number in decimal: automatic names, and the names of
// macros read back without one.
std::u16string NumberedMacroName(std::u16string_view prefix, std::uint32_t number);

// The editor's automatic names: the language text of "MACRO_NEW_PREFIX" followed by a counter
// that lives as long as the editor does.
class MacroNamer {
public:
    explicit MacroNamer(std::u16string prefix = {}) : prefix_(std::move(prefix)) {}

    // The language changed.
    void SetPrefix(std::u16string prefix) { prefix_ = std::move(prefix); }
    void Reset() { counter_ = 0; }
    std::uint32_t Counter() const { return counter_; }

    // Advances the counter once; the name is not checked. Names are cut to
    // kMaxMacroNameChars only when a macro takes them.
    std::u16string Next();
    // Advances the counter until the name is free in `list` (the macro at `except` taking
    // none). Always ends: each name blocks only the few counters whose text it begins with.
    std::u16string NextFree(const MacroList& list,
                            std::optional<std::size_t> except = std::nullopt);

private:
    std::u16string prefix_;
    std::uint32_t counter_ = 0;
};

// Gives the macro at `position` the name the user typed (cut to kMaxMacroNameChars): an empty
// text takes the next free automatic name, a text another macro's name begins with the next
// automatic name unchecked. Returns the name stored.
const std::u16string& RenameMacro(MacroList& list, std::size_t position, std::u16string_view typed,
                                  MacroNamer& namer);

// The lowest id of 1..100 that no macro carries; 0 when all are taken.
std::uint16_t AllocateMacroId(const MacroList& list);
// A new macro: the name (cut to kMaxMacroNameChars) and id, played once, no steps.
Macro NewMacro(std::u16string_view name, std::uint16_t id);
std::optional<std::size_t> FindMacroById(const MacroList& list, std::uint16_t id);

// Appends a new macro with the next free automatic name and the lowest free id; the namer
// starts again at 1 when the list is empty. Returns the new macro's position; nothing, with
// nothing added, when the list already holds kMaxMacros.
[[nodiscard]] std::optional<std::size_t> AddMacro(MacroList& list, MacroNamer& namer);

// How an inserted step's pause is taken: as it stands (a stored step shown again), or as the
// time since the previous step, which then belongs to that previous step (the recorder).
enum class StepDelay { Own, Gap };

// Inserts `step` after the step at `selected`, or at the end when none (or none that exists)
// is selected. A step beyond kMaxMacroSteps is dropped. Returns where the step went.
std::optional<std::size_t> InsertStep(std::vector<MacroAction>& steps, MacroAction step,
                                      std::optional<std::size_t> selected, StepDelay delay);

// A pause typed by hand, in whole 10 ms steps; negative numbers give 0. Above kMaxManualPauseMs
// it gives the maximum and says so.
struct ManualPauseTaken {
    std::uint32_t ms = 0;
    bool cutToMaximum = false;
};
[[nodiscard]] ManualPauseTaken ManualPause(std::int64_t typedMs);
std::uint8_t ClampRepeatCount(std::int64_t typed);

// What committing the macro list changed.
struct MacroListCommitted {
    // Slots of layer `currentProfile` that were reset to their default.
    std::vector<std::uint16_t> resetSlots;
    // Anything at all changed in the editing copy: there is something to apply.
    bool changed = false;
};

// Installs the working list as the editing copy's macro list and resets every play-macro slot
// whose macro is gone: a slot with id 0 gets the first macro, a slot whose id belongs to no
// macro of the list, or only to a new one (a deleted macro's id reused), becomes default.
// Storing the editor's state into the selected macro is the caller's job, before the call.
// Afterwards every working macro is marked as not new.
[[nodiscard]] MacroListCommitted CommitMacroList(ProfileCopy& editingCopy, MacroList& working,
                                                 std::int32_t currentProfile);

// Whether a key plays `macro`, so that deleting it asks first; never for a new macro. Keys are
// looked for from the current profile's layer to the end of the table; in the whole table when
// the profile is unknown (-1).
[[nodiscard]] bool KeysPlayMacro(const ProfileCopy& editingCopy, const Macro& macro,
                                 std::int32_t currentProfile);

}  // namespace orvantix::model

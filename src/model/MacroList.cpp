/*
 * Applies the editors' rules to a macro list: automatic and typed names checked by
 * case-insensitive prefix, ids of 1..100, step insertion, and pause and repeat limits.
 * MacroNamer's counter feeds AddMacro and RenameMacro, and NextFree keeps stepping it while
 * MacroNameTaken reports a clash. CommitMacroList installs a copy of the working list in the
 * editing copy's image, reconciling play-macro slots against the working list's isNew flags before
 * it clears them.
 */
#include "model/MacroList.h"

#include <algorithm>
#include <array>
#include <string>

namespace orvantix::model {
namespace {

// Upper-case letters whose lower-case forms lie `shift` code units higher. In an alternating
// range upper and lower case take turns, the upper case on the range's first unit.
struct CaseRange {
    char16_t first;
    char16_t last;
    char16_t shift;
    bool alternating;
};

// Latin, Greek and Cyrillic: the scripts macro names are written in.
constexpr std::array<CaseRange, 12> kCaseRanges = {{
    {u'A', u'Z', 0x20, false},
    {0x00C0, 0x00D6, 0x20, false},
    {0x00D8, 0x00DE, 0x20, false},
    {0x0100, 0x012F, 1, true},
    {0x0132, 0x0137, 1, true},
    {0x0139, 0x0148, 1, true},
    {0x014A, 0x0177, 1, true},
    {0x0179, 0x017E, 1, true},
    {0x0391, 0x03A9, 0x20, false},
    {0x0400, 0x040F, 0x50, false},
    {0x0410, 0x042F, 0x20, false},
    {0x0460, 0x04BF, 1, true},
}};

// Maps an upper-case letter of a range to its lower-case form and leaves every other unit as it
// is, so both cases fold alike: 'A' gives 'a', and 'a', outside every range, stays 'a'.
char16_t FoldCase(char16_t c) {
    for (const CaseRange& range : kCaseRanges) {
        if (c < range.first || c > range.last) {
            continue;
        }
        // In an alternating range an odd distance from `first` is already lower case: 0x0101
        // stays, while 0x0100 becomes 0x0101.
        if (range.alternating && (c - range.first) % 2 != 0) {
            return c;
        }
        return static_cast<char16_t>(c + range.shift);
    }
    return c;
}

// Only the start of `name` is compared; an empty `text` begins every name.
bool BeginsWithIgnoringCase(std::u16string_view name, std::u16string_view text) {
    return name.size() >= text.size() &&
           std::equal(text.begin(), text.end(), name.begin(),
                      [](char16_t a, char16_t b) { return FoldCase(a) == FoldCase(b); });
}

std::u16string CutName(std::u16string_view name) {
    return std::u16string(name.substr(0, kMaxMacroNameChars));
}

// Key assignments refer to a macro by the low 16 bits of their value.
std::uint16_t MacroIdOf(const KeyAssignment& slot) {
    return static_cast<std::uint16_t>(slot.value & 0xFFFF);
}

bool PlaysMacro(const KeyAssignment& slot) {
    return slot.type == assignment::kMacro;
}

// Brings a play-macro slot in line with the working list; true when it changed.
bool ReconcileSlot(KeyAssignment& slot, const MacroList& working) {
    const std::uint16_t id = MacroIdOf(slot);
    // Id 0 is pointed at the first macro; with an empty list the slot is left alone and reported
    // unchanged.
    if (id == 0) {
        if (working.empty() || slot.value == working.front().id) {
            return false;
        }
        slot.value = working.front().id;
        return true;
    }
    const auto found = FindMacroById(working, id);
    // An id found only on a new macro belongs to a deleted one whose id was reused, so such a slot
    // is reset as well; its value is kept and only the type changes.
    if (found && working[*found].isNew == 0) {
        return false;
    }
    slot.type = assignment::kDefault;
    return true;
}

std::size_t FirstScannedSlot(std::int32_t currentProfile) {
    if (currentProfile < 0 || currentProfile >= static_cast<std::int32_t>(kLayers)) {
        return 0;
    }
    return TableIndex(static_cast<std::size_t>(currentProfile), 0);
}

}  // namespace

bool MacroNameTaken(const MacroList& list, std::u16string_view text,
                    std::optional<std::size_t> except) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != except && BeginsWithIgnoringCase(list[i].name, text)) {
            return true;
        }
    }
    return false;
}

std::u16string NumberedMacroName(std::u16string_view prefix, std::uint32_t number) {
    std::u16string name(prefix);
    // to_string yields ASCII digits, each widened to one UTF-16 unit: prefix u"M" and 12 give
    // u"M12".
    for (const char digit : std::to_string(number)) {
        name += static_cast<char16_t>(digit);
    }
    return name;
}

std::u16string MacroNamer::Next() {
    ++counter_;
    // Not cut here: however long the prefix, names of different counters must differ.
    return NumberedMacroName(prefix_, counter_);
}

std::u16string MacroNamer::NextFree(const MacroList& list, std::optional<std::size_t> except) {
    std::u16string name = Next();
    // A candidate counts as taken when some other macro's name begins with it, so an existing
    // prefix+"12" blocks prefix+"1" as well as prefix+"12".
    while (MacroNameTaken(list, name, except)) {
        name = Next();
    }
    return name;
}

const std::u16string& RenameMacro(MacroList& list, std::size_t position, std::u16string_view typed,
                                  MacroNamer& namer) {
    std::u16string name = CutName(typed);
    if (name.empty()) {
        name = namer.NextFree(list, position);
    } else if (MacroNameTaken(list, name, position)) {
        // A clashing typed name is replaced by the next automatic name without checking it, unlike
        // the empty case.
        name = namer.Next();
    }
    // at() throws std::out_of_range for a bad position, after the namer may already have advanced.
    Macro& renamed = list.at(position);
    // Cut again because names from the namer are never cut.
    renamed.name = CutName(name);
    return renamed.name;
}

std::uint16_t AllocateMacroId(const MacroList& list) {
    std::array<bool, kMaxMacros + 1> taken{};
    for (const Macro& macro : list) {
        if (macro.id >= 1 && macro.id <= kMaxMacros) {
            taken[macro.id] = true;
        }
    }
    for (std::uint16_t id = 1; id <= kMaxMacros; ++id) {
        if (!taken[id]) {
            return id;
        }
    }
    return 0;
}

Macro NewMacro(std::u16string_view name, std::uint16_t id) {
    Macro macro;
    macro.name = CutName(name);
    macro.repeatCount = kMinRepeatCount;
    // Marked new, so that commit resets slots naming this id and KeysPlayMacro answers false.
    macro.isNew = 1;
    macro.id = id;
    return macro;
}

std::optional<std::size_t> FindMacroById(const MacroList& list, std::uint16_t id) {
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const Macro& macro) { return macro.id == id; });
    if (found == list.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - list.begin());
}

std::optional<std::size_t> AddMacro(MacroList& list, MacroNamer& namer) {
    if (list.size() >= kMaxMacros) {
        return std::nullopt;
    }
    if (list.empty()) {
        namer.Reset();
    }
    const std::u16string name = namer.NextFree(list);
    // Fewer than 100 macros leave at least one id of 1..100 free, so the id here is never 0.
    list.push_back(NewMacro(name, AllocateMacroId(list)));
    return list.size() - 1;
}

std::optional<std::size_t> InsertStep(std::vector<MacroAction>& steps, MacroAction step,
                                      std::optional<std::size_t> selected, StepDelay delay) {
    if (steps.size() >= kMaxMacroSteps) {
        return std::nullopt;
    }
    if (step.release > 1) {
        step.release = 0;
    }
    const std::size_t at = selected && *selected < steps.size() ? *selected + 1 : steps.size();
    if (delay == StepDelay::Gap) {
        if (at == 0) {
            step.delayMs = 0;
        } else {
            // The previous step takes the measured gap and the new step inherits that step's old
            // pause: with A (pause 40) then B, A selected, a step recorded 150 ms after A gives A
            // 150 and the new step 40, before B.
            std::swap(step.delayMs, steps[at - 1].delayMs);
        }
    }
    steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), step);
    return at;
}

ManualPauseTaken ManualPause(std::int64_t typedMs) {
    if (typedMs > static_cast<std::int64_t>(kMaxManualPauseMs)) {
        return {kMaxManualPauseMs, true};
    }
    // Negative input becomes 0, then rounding is down to a multiple of 10: 1234 gives 1230, and
    // exactly 40000 passes uncut.
    const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(typedMs, 0));
    return {ms - ms % kManualPauseStepMs, false};
}

std::uint8_t ClampRepeatCount(std::int64_t typed) {
    return static_cast<std::uint8_t>(
        std::clamp<std::int64_t>(typed, kMinRepeatCount, kMaxRepeatCount));
}

MacroListCommitted CommitMacroList(ProfileCopy& editingCopy, MacroList& working,
                                   std::int32_t currentProfile) {
    // Built before anything changes, so that running out of memory leaves the editing copy and
    // the working list as they were.
    MacroList committed = working;
    for (Macro& macro : committed) {
        macro.isNew = 0;
    }
    MacroListCommitted done;
    {
        // Take() is held for this block while the image's slots and macros are read and replaced.
        const auto lock = editingCopy.Take();
        ProfileImage& image = editingCopy.Image();
        for (std::size_t index = 0; index < image.keys.size(); ++index) {
            KeyAssignment& slot = image.keys[index];
            // Reconciled against `working`, whose isNew flags are still set; clearing them first
            // would keep slots that name a reused id.
            if (!PlaysMacro(slot) || !ReconcileSlot(slot, working)) {
                continue;
            }
            done.changed = true;
            // Only slots on the current layer that became default are listed; slots moved to the
            // first macro, and slots of other layers, only set `changed`. A profile of -1 matches
            // no layer.
            if (slot.type == assignment::kDefault &&
                static_cast<std::int32_t>(index / kSlotsPerLayer) == currentProfile) {
                done.resetSlots.push_back(static_cast<std::uint16_t>(index % kSlotsPerLayer));
            }
        }
        done.changed = done.changed || image.macros != committed;
        image.macros = std::move(committed);
    }
    for (Macro& macro : working) {
        macro.isNew = 0;
    }
    return done;
}

bool KeysPlayMacro(const ProfileCopy& editingCopy, const Macro& macro,
                   std::int32_t currentProfile) {
    // A slot naming a new macro's id is reset at commit, so no key counts as playing it.
    if (macro.isNew != 0) {
        return false;
    }
    bool played = false;
    {
        const auto lock = editingCopy.Take();
        const KeyAssignmentTable& slots = editingCopy.Image().keys;
        played = std::any_of(
            slots.begin() + static_cast<std::ptrdiff_t>(FirstScannedSlot(currentProfile)),
            slots.end(), [&macro](const KeyAssignment& slot) {
                return PlaysMacro(slot) && MacroIdOf(slot) == macro.id;
            });
    }
    return played;
}

}  // namespace orvantix::model

/*
 * Compares a backup profile image with the keyboard's image and words the result.
 * CompareWithKeyboard counts, for each onboard layer, the slots whose function differs. It also
 * counts the macros on either side that have no matching macro on the other. DescribeDifference
 * turns these counts into comma-separated phrases built from language texts looked up through the
 * given TextLookup.
 */
#include "model/BackupDifference.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <vector>

#include "lang/LanguageKeys.h"
#include "platform/text/TextFormat.h"

namespace orvantix::model {
namespace {

using MacroContent =
    std::tuple<const std::u16string&, std::uint8_t, const std::vector<MacroAction>&>;

// The tuple holds references, so comparing two of them compares name, repeat count and actions by
// content; any other macro field is ignored.
MacroContent ContentOf(const Macro& macro) {
    return {macro.name, macro.repeatCount, macro.actions};
}

// How many of `from` have no counterpart left in `in`, each counterpart used once.
std::size_t Unmatched(const MacroList& from, const MacroList& in) {
    std::vector<bool> used(in.size(), false);
    std::size_t unmatched = 0;
    for (const Macro& macro : from) {
        std::size_t k = 0;
        // Takes the first unused equal macro; from {A, A, B} against {A, C}, the second A and B
        // find none, giving 2.
        while (k < in.size() && (used[k] || ContentOf(in[k]) != ContentOf(macro))) {
            ++k;
        }
        if (k == in.size()) {
            ++unmatched;
        } else {
            used[k] = true;
        }
    }
    return unmatched;
}

// Only type and value decide; any other field of KeyAssignment does not count as a change.
bool SameFunction(const KeyAssignment& a, const KeyAssignment& b) {
    return a.type == b.type && a.value == b.value;
}

// One text per onboard profile, so that each takes the one number it shows.
constexpr std::array<std::string_view, kOnboardLayers> kKeysChangedTexts{
    lang::text::kBackupKeys1, lang::text::kBackupKeys2, lang::text::kBackupKeys3};

void Append(std::string& words, const std::string& part) {
    // The first part goes in bare; later parts get ", " before them, so "a" then "b" gives "a, b".
    words += words.empty() ? part : ", " + part;
}

}  // namespace

bool BackupDifference::Same() const {
    return macrosAdded == 0 && macrosRemoved == 0 &&
           std::all_of(keysChanged.begin(), keysChanged.end(),
                       [](std::size_t keys) { return keys == 0; });
}

BackupDifference CompareWithKeyboard(const ProfileImage& backup, const ProfileImage& keyboard) {
    BackupDifference difference;
    for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
        for (std::size_t slot = 0; slot < kSlotsPerLayer; ++slot) {
            const std::size_t index = TableIndex(layer, slot);
            // Both images use the same TableIndex, so a slot is compared with the same slot.
            if (!SameFunction(backup.keys[index], keyboard.keys[index])) {
                ++difference.keysChanged[layer];
            }
        }
    }
    difference.macrosAdded = Unmatched(backup.macros, keyboard.macros);
    // The two directions are counted separately, so one macro edited on the keyboard counts once
    // as added and once as removed.
    difference.macrosRemoved = Unmatched(keyboard.macros, backup.macros);
    return difference;
}

std::string DescribeDifference(const BackupDifference& difference, const TextLookup& text) {
    if (difference.Same()) {
        return text(lang::text::kBackupSame);
    }
    std::string words;
    for (std::size_t layer = 0; layer < kOnboardLayers; ++layer) {
        if (difference.keysChanged[layer] != 0) {
            // Each layer's count goes into that layer's own text as its single argument; layers
            // with no changes add nothing.
            Append(words,
                   text::FormatText(text(kKeysChangedTexts[layer]),
                                    {static_cast<std::int64_t>(difference.keysChanged[layer])}));
        }
    }
    if (difference.macrosAdded != 0) {
        Append(words, text::FormatText(text(lang::text::kBackupMacrosAdded),
                                       {static_cast<std::int64_t>(difference.macrosAdded)}));
    }
    if (difference.macrosRemoved != 0) {
        Append(words, text::FormatText(text(lang::text::kBackupMacrosRemoved),
                                       {static_cast<std::int64_t>(difference.macrosRemoved)}));
    }
    // Phrases come in a fixed order: layers first, then macros added, then macros removed.
    return words;
}

}  // namespace orvantix::model

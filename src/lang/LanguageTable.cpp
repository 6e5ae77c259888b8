/*
 * Picks the program's language and reads its texts by key from that language's INI file.
 * CurrentLanguageId returns the choice remembered in the registry store. When there is none, it
 * derives a choice from the system language and writes it back. A language id maps to its position
 * in kLanguageSlots, and that slot maps to a "Lang%04X.ini" file in the language folder. The
 * lookups read one key from one section of that file. TextSnapshot instead loads the whole TEXT
 * section once into a case-folded map, for many lookups from one read.
 */
#include "lang/LanguageTable.h"

#include <algorithm>
#include <cstdio>

#include "platform/ini/IniFile.h"
#include "platform/text/Utf8.h"

namespace orvantix::lang {
namespace {

constexpr std::string_view kTextSection = "TEXT";
constexpr std::string_view kLightSection = "LIGHT";
constexpr std::string_view kModeSection = "MODE";

// System language identifiers are 16 bits wide.
constexpr LanguageId kLanguageIdMask = 0xFFFF;

// Linear search, usable on any container with begin and end.
bool Contains(const auto& ids, LanguageId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

LanguageTable::LanguageTable(LanguageEnvironment environment)
    : environment_(std::move(environment)) {}

LanguageId LanguageTable::CurrentLanguageId() const {
    registry::RegistryStore* store = environment_.registry;
    if (store != nullptr) {
        const auto stored = store->ReadDword(kSettingsKey, kLanguageIdValue);
        // A missing value, or one of another type, counts as "not chosen yet" and is replaced
        // by the DWORD written below.
        if (stored.present() && stored.value != 0) {
            // A nonzero stored id is returned even when it is not in kLanguageSlots;
            // CurrentLanguageIndex then falls back to slot 0.
            return stored.value;
        }
    }
    const LanguageId chosen = FirstRunLanguageId();
    if (store != nullptr) {
        // Writing the choice makes later calls skip the system language; with a null store the
        // choice is worked out again on every call.
        store->WriteDword(kSettingsKey, kLanguageIdValue, chosen);
    }
    return chosen;
}

LanguageId LanguageTable::FirstRunLanguageId() const {
    LanguageId system = environment_.systemLanguage ? environment_.systemLanguage() : 0;
    // Masking lets a wider value from systemLanguage compare equal to the 16-bit table entries.
    system &= kLanguageIdMask;
    // For example, 0x0809 becomes 0x0409 here.
    if (Contains(kEnglishVariantMap, system)) {
        system = kEnglishUnitedStates;
    }
    // The zero test keeps an id of 0 from matching an empty slot; any id not in a slot, such as
    // 0x0407, gives 0x0409.
    return system != 0 && Contains(kLanguageSlots, system) ? system : kEnglishUnitedStates;
}

std::size_t LanguageTable::CurrentLanguageIndex() const {
    const LanguageId id = CurrentLanguageId();
    const auto* found = std::find(kLanguageSlots.begin(), kLanguageSlots.end(), id);
    // An id not found in any slot gives slot 0.
    return found == kLanguageSlots.end() ? 0
                                         : static_cast<std::size_t>(found - kLanguageSlots.begin());
}

std::filesystem::path LanguageTable::LanguageFilePath(std::size_t slot) const {
    // An empty slot holds id 0, so it names "Lang0000.ini"; the buffer fits exactly the four hex
    // digits the mask allows, and 0x0409 gives "Lang0409.ini".
    const LanguageId id = kLanguageSlots[slot < kLanguageSlotCount ? slot : 0];
    char name[sizeof "Lang0000.ini"];
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(id & kLanguageIdMask));
    return environment_.languageFolder / name;
}

std::string LanguageTable::Lookup(std::string_view section, std::string_view key,
                                  std::size_t slot) const {
    // The file is read again on every call; kMissingText is handed to the reader as the default
    // text.
    return ini::ReadString(LanguageFilePath(slot), section, key, kMissingText, kTextCapacity);
}

std::string LanguageTable::LookupText(std::string_view key, std::size_t slot) const {
    return Lookup(kTextSection, key, slot);
}

std::string LanguageTable::LookupLightText(std::string_view key, std::size_t slot) const {
    return Lookup(kLightSection, key, slot);
}

std::string LanguageTable::LookupModeText(std::string_view key, std::size_t slot) const {
    return Lookup(kModeSection, key, slot);
}

TextSnapshot::TextSnapshot(const std::optional<ini::IniDocument>& document) {
    if (document) {
        for (auto& [key, value] : document->Entries(kTextSection)) {
            // Keys are folded when loaded so lookups ignore case; if two keys fold alike, emplace
            // keeps the first.
            texts_.emplace(text::FoldAsciiCase(key), std::move(value));
        }
    }
}

std::string TextSnapshot::LookupText(std::string_view key) const {
    // Only the query is trimmed of blanks; stored keys are folded but not trimmed.
    const auto found = texts_.find(text::FoldAsciiCase(text::TrimBlanks(key)));
    return text::CutToCapacity(
        found != texts_.end() ? std::string_view(found->second) : kMissingText, kTextCapacity);
}

TextSnapshot LanguageTable::SnapshotTexts() const {
    // When the file does not load, the snapshot is empty and every lookup gives kMissingText.
    return TextSnapshot(ini::IniDocument::Load(LanguageFilePath(CurrentLanguageIndex())));
}

std::string LanguageTable::LookupText(std::string_view key) const {
    // The slot is resolved on each call, so each lookup reads the store again.
    return LookupText(key, CurrentLanguageIndex());
}

std::string LanguageTable::LookupLightText(std::string_view key) const {
    return LookupLightText(key, CurrentLanguageIndex());
}

std::string LanguageTable::LookupModeText(std::string_view key) const {
    return LookupModeText(key, CurrentLanguageIndex());
}

}  // namespace orvantix::lang

/*
 * Reads and writes a profile's colour-scheme file and the lighting-panel flags through the ini
 * layer, and keeps every value it reads within its range. ColourSchemeReader loads the file once
 * into an IniDocument and answers each Read call from it. When the file could not be loaded there
 * is no document, so every read falls back to its default text. Numbers come out of the text
 * through ParseDecimalList, which the readers seed with defaults, so any value it does not reach
 * keeps its default. Each writer checks its page, slot or tool first and touches the file only
 * when all of them pass.
 */
#include "model/ColourScheme.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "model/ColourSlotTable.h"
#include "model/KeyAssignment.h"
#include "platform/text/Utf8.h"

namespace orvantix::model {
namespace {

constexpr std::string_view kIndexSection = "PRESENTMODE";
constexpr std::string_view kIndexKey = "mode";
constexpr std::string_view kNameSection = "MODENAME";
constexpr std::string_view kToolKey = "tool";
constexpr std::string_view kBaseColourKey = "jcolor";
constexpr std::string_view kPaintColourKey = "color";
constexpr std::string_view kPanelSection = "KEYCOLOR";

// What a missing number, name or key entry reads as.
constexpr std::string_view kZero = "0";
// These fallback texts parse to the same values the readers seed, so a missing key and an
// unreadable one read alike.
constexpr std::string_view kNoColour = "0,0,0";
constexpr std::string_view kMissingKeyEntry = "255,0,0,1";

// Page n's section is "Mode" followed by n, e.g. "Mode2"; the number is not checked here.
std::string SchemeSection(int scheme) {
    return "Mode" + std::to_string(scheme);
}

// Profile 1 gives "Profile1".
std::string PanelKey(int profile) {
    return "Profile" + std::to_string(profile);
}

// Pages 0..kSchemePages-1; each writer checks this before touching the file.
bool IsScheme(int scheme) {
    return scheme >= 0 && scheme < kSchemePages;
}

// "r,g,b" with no blanks, the form ParseColour reads back.
std::string ColourText(Rgb colour) {
    return std::to_string(colour.red) + ',' + std::to_string(colour.green) + ',' +
           std::to_string(colour.blue);
}

// The same set as isspace in the C locale, matching how sscanf skips blanks before "%d".
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "%d" at `at`: blanks, an optional sign, at least one digit. Advances `at` past it; nullopt
// (with `at` unspecified) when no number starts there.
std::optional<int> ParseNumber(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // A sign with no digit after it is no number, and neither is an empty rest: "-x" and "" both
    // give nullopt.
    if (at >= text.size() || !IsDigit(text[at])) {
        return std::nullopt;
    }
    // Accumulated towards the sign's end so that INT_MIN fits; held there once it would not.
    constexpr long long kLow = std::numeric_limits<int>::min();
    constexpr long long kHigh = std::numeric_limits<int>::max();
    long long value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        const int digit = text[at] - '0';
        // Clamping after every digit keeps value within int range before the next multiply, so
        // long long never overflows. "99999999999" passes INT_MAX at its tenth digit and is held
        // there, and "-2147483648" lands exactly on INT_MIN.
        value = std::clamp(value * 10 + (negative ? -digit : digit), kLow, kHigh);
    }
    return static_cast<int>(value);
}

// At most one number is read; text with no leading number, such as "abc" or "", returns `fallback`
// unchanged.
int ParseOne(std::string_view text, int fallback) {
    int value = fallback;
    ParseDecimalList(text, std::span<int>(&value, 1));
    return value;
}

// Held, not wrapped: -5 gives 0 and 300 gives 255.
std::uint8_t ColourComponent(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// `values` are the components kept where the text stops early: "10,20" seeded with {0,0,0} gives
// blue 0.
Rgb ParseColour(std::string_view text, std::array<int, 3> values) {
    ParseDecimalList(text, values);
    return {ColourComponent(values[0]), ColourComponent(values[1]), ColourComponent(values[2])};
}

}  // namespace

// Each number after the first needs a comma directly after the one before. "12, 34" reads two,
// because the blank before 34 is skipped, but "12 ,34" stops after one. Each value is stored as
// soon as it is read, so a partial read still fills the front of `values`.
std::size_t ParseDecimalList(std::string_view text, std::span<int> values) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < values.size(); ++count) {
        if (count > 0) {
            if (at >= text.size() || text[at] != ',') {
                return count;
            }
            ++at;
        }
        const std::optional<int> number = ParseNumber(text, at);
        if (!number) {
            return count;
        }
        values[count] = *number;
    }
    return values.size();
}

ColourSchemeReader::ColourSchemeReader(std::optional<ini::IniDocument> document)
    : document_(std::move(document)) {}

ColourSchemeReader ColourSchemeReader::Load(const std::filesystem::path& schemeFile) {
    return ColourSchemeReader(ini::IniDocument::Load(schemeFile));
}

ColourSchemeReader ColourSchemeReader::Parse(std::string_view text) {
    return ColourSchemeReader(ini::IniDocument::Parse(text));
}

// As the private-profile reader gives it: the value cut to the reader's buffer, or the default.
std::string ColourSchemeReader::Value(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    std::optional<std::string> value;
    // Without a document, every key counts as missing.
    if (document_) {
        value = document_->Find(section, key);
    }
    return text::CutToCapacity(value ? *value : defaultValue, ini::kDefaultCapacity);
}

int ColourSchemeReader::ReadSchemeIndex() const {
    const int index = ParseOne(Value(kIndexSection, kIndexKey, kZero), 0);
    // "7" or "-1" reads as 0; "2" reads as 2.
    return index >= 0 && index < kSchemePages ? index : 0;
}

std::string ColourSchemeReader::ReadSchemeName(int scheme) const {
    // The page number is not range-checked here; a missing name reads as "0".
    return Value(kNameSection, std::to_string(scheme), kZero);
}

Brush ColourSchemeReader::ReadBrush(int scheme) const {
    const std::string section = SchemeSection(scheme);
    Brush brush;
    // A missing tool key reads as "0", which is kPaintColour; an out-of-range number such as 5 is
    // kept as read.
    brush.tool = ParseOne(Value(section, kToolKey, kZero), brush_tool::kPaintColour);
    brush.baseColour = ParseColour(Value(section, kBaseColourKey, kNoColour), {0, 0, 0});
    brush.paintColour = ParseColour(Value(section, kPaintColourKey, kNoColour), {0, 0, 0});
    return brush;
}

KeyColour ColourSchemeReader::ReadKeyColour(int scheme, int slot) const {
    const KeyColour missing;
    // Seeded from a default KeyColour, so components the text does not reach come from it: "0,128"
    // reads as 0,128,0 with the flag set.
    std::array<int, 4> values{missing.colour.red, missing.colour.green, missing.colour.blue,
                              missing.baseFlag ? 1 : 0};
    ParseDecimalList(Value(SchemeSection(scheme), std::to_string(slot), kMissingKeyEntry), values);
    // Any nonzero fourth number, such as 2 or -1, sets the flag.
    return {{ColourComponent(values[0]), ColourComponent(values[1]), ColourComponent(values[2])},
            values[3] != 0};
}

bool WriteKeyColour(const std::filesystem::path& schemeFile, int scheme, int slot,
                    const KeyColour& entry) {
    // Goes through the batch writer so that a single entry gets the same checks.
    const std::array<SlotEntry, 1> one{{{slot, entry}}};
    return WriteKeyColours(schemeFile, scheme, one);
}

bool WriteKeyColours(const std::filesystem::path& schemeFile, int scheme,
                     std::span<const SlotEntry> entries) {
    if (!IsScheme(scheme)) {
        return false;
    }
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(entries.size());
    // Every slot is checked before anything is written, so one slot outside 0..kColourSlots-1
    // rejects the whole batch and leaves the file as it was.
    for (const SlotEntry& key : entries) {
        if (key.slot < 0 || static_cast<std::size_t>(key.slot) >= kColourSlots) {
            return false;
        }
        // Slot 41 is written as key "41" with a value "r,g,b,1" or "r,g,b,0", the form
        // ReadKeyColour parses.
        values.emplace_back(std::to_string(key.slot),
                            ColourText(key.entry.colour) + ',' + (key.entry.baseFlag ? '1' : '0'));
    }
    return ini::WriteStrings(schemeFile, SchemeSection(scheme), values);
}

bool WriteSchemeIndex(const std::filesystem::path& schemeFile, int scheme) {
    // Short-circuits, so an invalid page never reaches the file.
    return IsScheme(scheme) &&
           ini::WriteString(schemeFile, kIndexSection, kIndexKey, std::to_string(scheme));
}

bool WriteBrush(const std::filesystem::path& schemeFile, int scheme, const Brush& brush) {
    // Only the two known tools are written, although ReadBrush keeps any number it finds.
    if (!IsScheme(scheme) ||
        (brush.tool != brush_tool::kPaintColour && brush.tool != brush_tool::kBaseColour)) {
        return false;
    }
    const std::array<std::pair<std::string, std::string>, 3> values{{
        {std::string(kToolKey), std::to_string(brush.tool)},
        {std::string(kBaseColourKey), ColourText(brush.baseColour)},
        {std::string(kPaintColourKey), ColourText(brush.paintColour)},
    }};
    return ini::WriteStrings(schemeFile, SchemeSection(scheme), values);
}

bool IsLightingPanelOpen(const std::filesystem::path& settingsFile, int profile) {
    // Profiles outside 0..2 read as closed without the file being read.
    if (!IsOnboardProfile(profile)) {
        return false;
    }
    // Only a value that parses to exactly 1 counts as open; "2" or a missing key reads as closed.
    return ParseOne(ini::ReadString(settingsFile, kPanelSection, PanelKey(profile), kZero), 0) == 1;
}

bool SetLightingPanelOpen(const std::filesystem::path& settingsFile, int profile, bool open) {
    if (!IsOnboardProfile(profile)) {
        return false;
    }
    return ini::WriteString(settingsFile, kPanelSection, PanelKey(profile), open ? "1" : "0");
}

}  // namespace orvantix::model

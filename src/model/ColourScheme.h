#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ini/IniFile.h"
#include "platform/paths/AppPaths.h"

// The per-key colour files: one scheme file per profile (four colour pages, each with a colour
// per slot and a brush), the template they are copied from, and the lighting-panel flag of the
// per-user settings file. Everything from a file is checked: a missing file, key or number reads
// as its default, and no value leaves its range.
namespace orvantix::model {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// The keyboard's onboard profiles, each with its own scheme file.
inline constexpr int kOnboardProfiles = 3;
// Four colour pages per profile, the keyboard's as well as the file's.
inline constexpr int kSchemePages = 4;

// A key's entry: its colour and whether it was painted with the base colour.
struct KeyColour {
    Rgb colour{255, 0, 0};
    bool baseFlag = true;

    friend bool operator==(const KeyColour&, const KeyColour&) = default;
};

namespace brush_tool {
inline constexpr int kPaintColour = 0;
inline constexpr int kBaseColour = 1;
}  // namespace brush_tool

// What a click on a key paints with. The tool is kept as read: a value that is neither tool
// paints nothing.
struct Brush {
    int tool = brush_tool::kPaintColour;
    Rgb baseColour = kBlack;
    Rgb paintColour = kBlack;

    friend bool operator==(const Brush&, const Brush&) = default;
};

// Reads the leading "%d,%d,..." numbers of `text` into `values` the way sscanf does: blanks
// before a number are skipped, the commas must follow the numbers directly, parsing stops at the
// first mismatch and the values not reached keep what they held. Numbers beyond the range of
// int are held at its ends. Returns how many numbers were read.
std::size_t ParseDecimalList(std::string_view text, std::span<int> values);

// One scheme file as it was when loaded; a file that is missing or cannot be read gives every
// default. Loading once serves the many reads of a page.
class ColourSchemeReader {
public:
    static ColourSchemeReader Load(const std::filesystem::path& schemeFile);
    static ColourSchemeReader Parse(std::string_view text);

    // The page in use, 0..3; a value outside that range reads as 0.
    int ReadSchemeIndex() const;
    std::string ReadSchemeName(int scheme) const;
    Brush ReadBrush(int scheme) const;
    // Components are held to 0..255; a missing entry is red with the flag set.
    KeyColour ReadKeyColour(int scheme, int slot) const;

private:
    explicit ColourSchemeReader(std::optional<ini::IniDocument> document);
    std::string Value(std::string_view section, std::string_view key,
                      std::string_view defaultValue) const;

    std::optional<ini::IniDocument> document_;
};

// Writes "red,green,blue,flag" for a slot of a page. False when the page or slot lies outside the
// file's layout or the file cannot be written.
bool WriteKeyColour(const std::filesystem::path& schemeFile, int scheme, int slot,
                    const KeyColour& entry);

// The writers beside the readers above. Each is false when its page or value lies outside the
// file's layout or the file cannot be written.
bool WriteSchemeIndex(const std::filesystem::path& schemeFile, int scheme);
bool WriteBrush(const std::filesystem::path& schemeFile, int scheme, const Brush& brush);

struct SlotEntry {
    int slot = 0;
    KeyColour entry;
};
// Many key entries of one page in one write of the file.
bool WriteKeyColours(const std::filesystem::path& schemeFile, int scheme,
                     std::span<const SlotEntry> entries);

// The "KEYCOLOR" flags of the settings file: whether a profile's lighting panel is open.
bool IsLightingPanelOpen(const std::filesystem::path& settingsFile, int profile);
bool SetLightingPanelOpen(const std::filesystem::path& settingsFile, int profile, bool open);

}  // namespace orvantix::model

/*
 * Holds the key positions of the default keyboard picture in key units and turns them into pixel
 * rectangles and skin controls. `kKeyPlaces` gives each key's scan code, column, row, size and
 * legends. `KeyboardGeometry::CapRect` converts units to pixels from the geometry's top left
 * corner and trims half a key gap from every side. `KeyboardControls` emits the table keys, then
 * Fn, the G keys and the lock indicators, in that order. `KeyPlaceProblems` and `PlaceOfCode`
 * check the table against, and search it by, the key catalogue's codes.
 */
#include "KeyboardLayout.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "model/KeyCatalogue.h"

namespace orvantix::skingen {

namespace {

// Rows of the main block in key units; the function row stands a little apart, by as much as
// lets the nine G keys fill the column in three-quarter steps.
constexpr double kFunctionRow = 0.0;
// The number row starts at 1.75, leaving a 0.75-unit gap below the function row. Nine G keys on a
// 0.75 pitch then span 6.75 units, exactly to the bottom edge of the bottom row (5.75 + 1).
constexpr double kNumberRow = 1.75;
constexpr double kUpperRow = 2.75;
constexpr double kHomeRow = 3.75;
constexpr double kLowerRow = 4.75;
constexpr double kBottomRow = 5.75;

// Columns of the clusters right of the main block.
constexpr double kNav = 15.5;
constexpr double kPad = 19.0;

// Adding `kMainBlockOffset` in `CapRect` cancels this, so the G column's left edge falls at the
// geometry's own left.
constexpr double kGColumn = -kMainBlockOffset;
constexpr double kGKeyWidth = 1.5;
constexpr double kGKeyPitch = 0.75;

// Each entry is scan code, column, row, width, height, legend and shifted legend, in key units.
// The widths in every main-block row add up to 15.
constexpr std::array<KeyPlace, kPlacedKeys> kKeyPlaces{{
    // Function row.
    {0x01, 0, kFunctionRow, 1, 1, "Esc", ""},
    {0x3B, 2, kFunctionRow, 1, 1, "F1", ""},
    {0x3C, 3, kFunctionRow, 1, 1, "F2", ""},
    {0x3D, 4, kFunctionRow, 1, 1, "F3", ""},
    {0x3E, 5, kFunctionRow, 1, 1, "F4", ""},
    {0x3F, 6.5, kFunctionRow, 1, 1, "F5", ""},
    {0x40, 7.5, kFunctionRow, 1, 1, "F6", ""},
    {0x41, 8.5, kFunctionRow, 1, 1, "F7", ""},
    {0x42, 9.5, kFunctionRow, 1, 1, "F8", ""},
    {0x43, 11, kFunctionRow, 1, 1, "F9", ""},
    {0x44, 12, kFunctionRow, 1, 1, "F10", ""},
    {0x57, 13, kFunctionRow, 1, 1, "F11", ""},
    {0x58, 14, kFunctionRow, 1, 1, "F12", ""},
    {0x137, kNav, kFunctionRow, 1, 1, "PrtSc", ""},
    {0x46, kNav + 1, kFunctionRow, 1, 1, "ScrLk", ""},
    {0x45, kNav + 2, kFunctionRow, 1, 1, "Pause", ""},
    // Number row.
    {0x29, 0, kNumberRow, 1, 1, "`", "~"},
    {0x02, 1, kNumberRow, 1, 1, "1", "!"},
    {0x03, 2, kNumberRow, 1, 1, "2", "@"},
    {0x04, 3, kNumberRow, 1, 1, "3", "#"},
    {0x05, 4, kNumberRow, 1, 1, "4", "$"},
    {0x06, 5, kNumberRow, 1, 1, "5", "%"},
    {0x07, 6, kNumberRow, 1, 1, "6", "^"},
    {0x08, 7, kNumberRow, 1, 1, "7", "&"},
    {0x09, 8, kNumberRow, 1, 1, "8", "*"},
    {0x0A, 9, kNumberRow, 1, 1, "9", "("},
    {0x0B, 10, kNumberRow, 1, 1, "0", ")"},
    {0x0C, 11, kNumberRow, 1, 1, "-", "_"},
    {0x0D, 12, kNumberRow, 1, 1, "=", "+"},
    {0x0E, 13, kNumberRow, 2, 1, "Backspace", ""},
    {0x152, kNav, kNumberRow, 1, 1, "Ins", ""},
    {0x147, kNav + 1, kNumberRow, 1, 1, "Home", ""},
    {0x149, kNav + 2, kNumberRow, 1, 1, "PgUp", ""},
    {0x145, kPad, kNumberRow, 1, 1, "Num", ""},
    {0x135, kPad + 1, kNumberRow, 1, 1, "/", ""},
    {0x37, kPad + 2, kNumberRow, 1, 1, "*", ""},
    {0x4A, kPad + 3, kNumberRow, 1, 1, "\u2212", ""},
    // Upper row.
    {0x0F, 0, kUpperRow, 1.5, 1, "Tab", ""},
    {0x10, 1.5, kUpperRow, 1, 1, "Q", ""},
    {0x11, 2.5, kUpperRow, 1, 1, "W", ""},
    {0x12, 3.5, kUpperRow, 1, 1, "E", ""},
    {0x13, 4.5, kUpperRow, 1, 1, "R", ""},
    {0x14, 5.5, kUpperRow, 1, 1, "T", ""},
    {0x15, 6.5, kUpperRow, 1, 1, "Y", ""},
    {0x16, 7.5, kUpperRow, 1, 1, "U", ""},
    {0x17, 8.5, kUpperRow, 1, 1, "I", ""},
    {0x18, 9.5, kUpperRow, 1, 1, "O", ""},
    {0x19, 10.5, kUpperRow, 1, 1, "P", ""},
    {0x1A, 11.5, kUpperRow, 1, 1, "[", "{"},
    {0x1B, 12.5, kUpperRow, 1, 1, "]", "}"},
    {0x2B, 13.5, kUpperRow, 1.5, 1, "\\", "|"},
    {0x153, kNav, kUpperRow, 1, 1, "Del", ""},
    {0x14F, kNav + 1, kUpperRow, 1, 1, "End", ""},
    {0x151, kNav + 2, kUpperRow, 1, 1, "PgDn", ""},
    {0x47, kPad, kUpperRow, 1, 1, "7", ""},
    {0x48, kPad + 1, kUpperRow, 1, 1, "8", ""},
    {0x49, kPad + 2, kUpperRow, 1, 1, "9", ""},
    {0x4E, kPad + 3, kUpperRow, 1, 2, "+", ""},
    // Home row.
    {0x3A, 0, kHomeRow, 1.75, 1, "Caps", ""},
    {0x1E, 1.75, kHomeRow, 1, 1, "A", ""},
    {0x1F, 2.75, kHomeRow, 1, 1, "S", ""},
    {0x20, 3.75, kHomeRow, 1, 1, "D", ""},
    {0x21, 4.75, kHomeRow, 1, 1, "F", ""},
    {0x22, 5.75, kHomeRow, 1, 1, "G", ""},
    {0x23, 6.75, kHomeRow, 1, 1, "H", ""},
    {0x24, 7.75, kHomeRow, 1, 1, "J", ""},
    {0x25, 8.75, kHomeRow, 1, 1, "K", ""},
    {0x26, 9.75, kHomeRow, 1, 1, "L", ""},
    {0x27, 10.75, kHomeRow, 1, 1, ";", ":"},
    {0x28, 11.75, kHomeRow, 1, 1, "'", "\""},
    {0x1C, 12.75, kHomeRow, 2.25, 1, "Enter", ""},
    {0x4B, kPad, kHomeRow, 1, 1, "4", ""},
    {0x4C, kPad + 1, kHomeRow, 1, 1, "5", ""},
    {0x4D, kPad + 2, kHomeRow, 1, 1, "6", ""},
    // Lower row.
    {0x2A, 0, kLowerRow, 2.25, 1, "Shift", ""},
    {0x2C, 2.25, kLowerRow, 1, 1, "Z", ""},
    {0x2D, 3.25, kLowerRow, 1, 1, "X", ""},
    {0x2E, 4.25, kLowerRow, 1, 1, "C", ""},
    {0x2F, 5.25, kLowerRow, 1, 1, "V", ""},
    {0x30, 6.25, kLowerRow, 1, 1, "B", ""},
    {0x31, 7.25, kLowerRow, 1, 1, "N", ""},
    {0x32, 8.25, kLowerRow, 1, 1, "M", ""},
    {0x33, 9.25, kLowerRow, 1, 1, ",", "<"},
    {0x34, 10.25, kLowerRow, 1, 1, ".", ">"},
    {0x35, 11.25, kLowerRow, 1, 1, "/", "?"},
    {0x36, 12.25, kLowerRow, 2.75, 1, "Shift", ""},
    {0x148, kNav + 1, kLowerRow, 1, 1, "\u2191", ""},
    {0x4F, kPad, kLowerRow, 1, 1, "1", ""},
    {0x50, kPad + 1, kLowerRow, 1, 1, "2", ""},
    {0x51, kPad + 2, kLowerRow, 1, 1, "3", ""},
    {0x11C, kPad + 3, kLowerRow, 1, 2, "Enter", ""},
    // Bottom row; the space bar is shorter than usual to leave room for Fn beside the right Win.
    {0x1D, 0, kBottomRow, 1.25, 1, "Ctrl", ""},
    {0x15B, 1.25, kBottomRow, 1.25, 1, "Win", ""},
    {0x38, 2.5, kBottomRow, 1.25, 1, "Alt", ""},
    {0x39, 3.75, kBottomRow, 5, 1, "Space", ""},
    {0x138, 8.75, kBottomRow, 1.25, 1, "Alt", ""},
    {0x15C, 10, kBottomRow, 1.25, 1, "Win", ""},
    {0x15D, 12.5, kBottomRow, 1.25, 1, "Menu", ""},
    {0x11D, 13.75, kBottomRow, 1.25, 1, "Ctrl", ""},
    {0x14B, kNav, kBottomRow, 1, 1, "\u2190", ""},
    {0x150, kNav + 1, kBottomRow, 1, 1, "\u2193", ""},
    {0x14D, kNav + 2, kBottomRow, 1, 1, "\u2192", ""},
    {0x52, kPad, kBottomRow, 2, 1, "0", ""},
    {0x53, kPad + 2, kBottomRow, 1, 1, ".", ""},
}};

// Fn has code 0 and is kept out of `kKeyPlaces`, so the catalogue checks and `PlaceOfCode` never
// see it. It fills 11.25 to 12.5, between the right Win key ending at 11.25 and Menu starting at
// 12.5.
constexpr KeyPlace kFnPlace{0, 11.25, kBottomRow, 1.25, 1, "Fn", ""};

// A cell's index in `kIndicators` chooses its column in `IndicatorRect`.
struct IndicatorCell {
    const char* key;
    Face face;
    Glyph glyph;
};

// Left to right over the keypad, in the order keyboards print their lock lights.
constexpr std::array<IndicatorCell, 4> kIndicators{{
    {"LOCK_NUM", Face::LockIndicator, Glyph::NumLock},
    {"LOCK_CAPS", Face::LockIndicator, Glyph::CapsLock},
    {"LOCK_SCROLL", Face::LockIndicator, Glyph::ScrollLock},
    {"LOCK_AB", Face::BankIndicator, Glyph::None},
}};

// `lround` rounds halves away from zero, so every edge that is the same number of units from the
// origin maps to the same pixel.
int ToPixels(double units) {
    return static_cast<int>(std::lround(units * kKeyUnit));
}

// The name uses the catalogue index in three upper-case hex digits, not the scan code; index 30
// gives "KEY_01E".
std::string KeySkinName(model::KeyCode code) {
    char name[16];
    std::snprintf(name, sizeof name, "KEY_%03X", model::KeyIndexFromCode(code));
    return name;
}

// The legends are converted from UTF-8 because several are not ASCII, such as the arrows and the
// keypad minus sign.
Control KeyControl(const KeyboardGeometry& geometry, const KeyPlace& place, std::string key) {
    return {std::move(key), geometry.CapRect(place),         Face::KeyCap,
            Glyph::None,    QString::fromUtf8(place.legend), QString::fromUtf8(place.shifted)};
}

}  // namespace

const KeyPlace& FnPlace() {
    return kFnPlace;
}

// `number` counts from 1: G1 sits at row 0 and G2 at row 0.75. The height equals the pitch, so
// neighbouring G keys touch until `CapRect` trims the gap.
KeyPlace GKeyPlace(int number) {
    return {0, kGColumn, (number - 1) * kGKeyPitch, kGKeyWidth, kGKeyPitch, "", ""};
}

// Each edge is rounded from its own unit position rather than adding a rounded width, so
// neighbours share an edge: Tab ends and Q starts at column 1.5, which gives one pixel for both.
// Half the gap is then trimmed from each side. The right and bottom are reduced by one more pixel
// because a QRect built from two points includes both corners.
QRect KeyboardGeometry::CapRect(double col, double row, double width, double height) const {
    const int left = topLeft_.x() + ToPixels(col + kMainBlockOffset);
    const int top = topLeft_.y() + ToPixels(row);
    const int right = topLeft_.x() + ToPixels(col + kMainBlockOffset + width);
    const int bottom = topLeft_.y() + ToPixels(row + height);
    const int half = kKeyGap / 2;
    return QRect(QPoint(left + half, top + half), QPoint(right - half - 1, bottom - half - 1));
}

QRect KeyboardGeometry::CapRect(const KeyPlace& place) const {
    return CapRect(place.col, place.row, place.width, place.height);
}

QRect KeyboardGeometry::GKeyRect(int number) const {
    return CapRect(GKeyPlace(number));
}

// The four indicators sit over the four keypad columns, kPad to kPad + 3, on the function row.
QRect KeyboardGeometry::IndicatorRect(int index) const {
    return CapRect(kPad + index, kFunctionRow, 1, 1);
}

std::vector<Control> KeyboardControls(const KeyboardGeometry& geometry) {
    std::vector<Control> controls;
    for (const KeyPlace& place : kKeyPlaces) {
        controls.push_back(KeyControl(geometry, place, KeySkinName(place.code)));
    }
    controls.push_back(KeyControl(geometry, kFnPlace, "KEY_FN"));
    // The G keys are named FUNC_G1 and upward and carry their own name as the legend.
    for (int number = 1; number <= kGKeys; ++number) {
        const QString name = QStringLiteral("G%1").arg(number);
        controls.push_back({"FUNC_" + name.toStdString(), geometry.GKeyRect(number), Face::GKey,
                            Glyph::None, name, QString()});
    }
    for (std::size_t i = 0; i < kIndicators.size(); ++i) {
        controls.push_back({kIndicators[i].key, geometry.IndicatorRect(static_cast<int>(i)),
                            kIndicators[i].face, kIndicators[i].glyph, QString(), QString()});
    }
    return controls;
}

// Reports each catalogue code placed zero or several times, then each placed key whose code the
// catalogue lacks, naming it by its legend. Fn and the G keys are outside `kKeyPlaces` and are not
// checked. An empty result means the table and the catalogue match one to one.
std::vector<std::string> KeyPlaceProblems() {
    std::vector<std::string> problems;
    for (const model::KeyButton& button : model::KeyButtonTable) {
        const auto placed =
            std::count_if(kKeyPlaces.begin(), kKeyPlaces.end(),
                          [&](const KeyPlace& place) { return place.code == button.code; });
        if (placed != 1) {
            problems.push_back("key code " + std::to_string(button.code) + " is placed " +
                               std::to_string(placed) + " times");
        }
    }
    for (const KeyPlace& place : kKeyPlaces) {
        const bool known =
            std::any_of(model::KeyButtonTable.begin(), model::KeyButtonTable.end(),
                        [&](const model::KeyButton& button) { return button.code == place.code; });
        if (!known) {
            problems.push_back(std::string("key ") + place.legend + " has no key button");
        }
    }
    return problems;
}

// A linear search that returns the first match. No table entry has code 0, so looking up Fn's code
// returns `nullopt`.
std::optional<KeyPlace> PlaceOfCode(model::KeyCode code) {
    for (const KeyPlace& place : kKeyPlaces) {
        if (place.code == code) {
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace orvantix::skingen

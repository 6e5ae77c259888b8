#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "SkinModel.h"
#include "model/KeyButtonTable.h"

// The keyboard picture as data: where every key of the full-size layout sits on a grid of key
// units, with its legends; the G keys in a column at the left; the lock indicators over the
// numeric keypad.
namespace orvantix::skingen {

// One key unit in pixels; every key edge lies on a quarter unit.
inline constexpr int kKeyUnit = 44;
// The gap between neighbouring caps, split evenly over both.
inline constexpr int kKeyGap = 4;

// A key's place in key units from the top-left corner of the main block (Esc).
struct KeyPlace {
    model::KeyCode code;
    double col;
    double row;
    double width;
    double height;
    const char* legend;
    const char* shifted;
};

inline constexpr std::size_t kPlacedKeys = model::kKeyButtons;
// Fn has no key code of its own; it sits in the bottom row.
const KeyPlace& FnPlace();
// G1..G9 (number 1..9), stacked in three-quarter units down the column left of the main block.
KeyPlace GKeyPlace(int number);

inline constexpr int kGKeys = 9;
// Width of the keyboard picture in key units, from the left edge of the G column to the right
// edge of the keypad, and its height from the function row to the bottom row.
inline constexpr double kBlockWidthUnits = 25.0;
inline constexpr double kBlockHeightUnits = 6.75;
// The main block starts this many units right of the G column's left edge.
inline constexpr double kMainBlockOffset = 2.0;

// Pixel rectangles for a keyboard whose G column's top-left corner is `topLeft`.
class KeyboardGeometry {
public:
    explicit KeyboardGeometry(QPoint topLeft) : topLeft_(topLeft) {}

    // The cap of a key spanning the given units of the main block.
    QRect CapRect(double col, double row, double width, double height) const;
    QRect CapRect(const KeyPlace& place) const;
    QRect GKeyRect(int number) const;
    // The four indicator cells over the keypad, left to right: Num, Caps, Scroll, bank.
    QRect IndicatorRect(int index) const;

private:
    QPoint topLeft_;
};

// The key buttons, Fn, the G keys and the lock indicators of the keyboard picture.
std::vector<Control> KeyboardControls(const KeyboardGeometry& geometry);

// What keeps the layout from matching the program's key buttons: a key of KeyButtonTable placed
// never or twice, or a placed key the program has no button for. Empty when all is well.
std::vector<std::string> KeyPlaceProblems();

// The key code's place, if the keyboard picture shows it.
std::optional<KeyPlace> PlaceOfCode(model::KeyCode code);

}  // namespace orvantix::skingen

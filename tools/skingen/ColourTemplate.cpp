/*
 * Builds the text of the per-key colour template, four named schemes that every profile starts
 * from, and saves it into a skin folder. Each scheme turns a colour slot into a colour: the slot
 * is found on the keyboard picture through the colour-slot table, then through the Fn and G-key
 * control ids or the key button table, and slots with no key are spread over a grid instead. The
 * position is scaled to 0..1 across and down, and a scheme feeds it into a gradient or a hue.
 * ColourTemplateText writes a PRESENTMODE section, the MODENAME list and one Mode section per
 * scheme with its base and paint colours and one line per slot.
 */
#include "ColourTemplate.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <optional>

#include "KeyboardLayout.h"
#include "model/ColourSlotTable.h"
#include "model/KeyButtonTable.h"

namespace orvantix::skingen {

namespace {

constexpr const char* kTemplateFile = "UserDengColor_3.userd";

// Where a key sits on the keyboard picture, in key units from the main block's corner.
struct KeyPosition {
    double x;
    double y;
};

// The horizontal span of the picture in key units, shifted so that the main block's corner is x =
// 0.
constexpr double kLeftEdge = -kMainBlockOffset;
constexpr double kRightEdge = kBlockWidthUnits - kMainBlockOffset;
// Slots without a key of the picture are spread over the same area by their row and column.
constexpr int kSlotsPerRow = 20;
// The main window's control ids of Fn and of G1..G9, which name them in the colour-slot table.
constexpr std::uint16_t kFnControl = 1174;
constexpr std::array<std::uint16_t, kGKeys> kGKeyControls{1000, 1001, 1002, 1003, 1004,
                                                          1140, 1141, 1142, 1143};

// The midpoint of a key's rectangle; for example a key at column 2 with width 1.5 centres at x =
// 2.75.
KeyPosition Centre(const KeyPlace& place) {
    return {place.col + place.width / 2, place.row + place.height / 2};
}

// Tries Fn, then the G keys, then the key button table through the key's code; a control id found
// nowhere, or whose code has no place on the picture, gives nullopt.
std::optional<KeyPosition> PositionOfControl(std::uint16_t controlId) {
    if (controlId == kFnControl) {
        return Centre(FnPlace());
    }
    const auto g = std::find(kGKeyControls.begin(), kGKeyControls.end(), controlId);
    if (g != kGKeyControls.end()) {
        // The index in kGKeyControls plus one is the G number, so control 1140 at index 5 is G6.
        return Centre(GKeyPlace(static_cast<int>(g - kGKeyControls.begin()) + 1));
    }
    for (const model::KeyButton& button : model::KeyButtonTable) {
        if (button.controlId == controlId) {
            if (const auto place = PlaceOfCode(button.code)) {
                return Centre(*place);
            }
        }
    }
    return std::nullopt;
}

// When no table entry yields a position, slot 45 for example lands at column 5 and row 2, which is
// x = kLeftEdge + span * 5 / 19 and y = 2.4.
KeyPosition PositionOfSlot(int slot) {
    for (const model::ColourSlot& entry : model::ColourSlotTable) {
        if (entry.slot == slot) {
            if (const auto position = PositionOfControl(entry.controlId)) {
                return *position;
            }
        }
    }
    const double column = slot % kSlotsPerRow;
    const double row = slot / kSlotsPerRow;
    return {kLeftEdge + (kRightEdge - kLeftEdge) * column / (kSlotsPerRow - 1), row * 1.2};
}

// Only the first button carrying the code is checked; a code absent from the table matches no
// slot.
bool IsSlotOf(int slot, model::KeyCode code) {
    for (const model::KeyButton& button : model::KeyButtonTable) {
        if (button.code == code) {
            const auto own = model::ColourSlotOf(button.controlId);
            return own && *own == slot;
        }
    }
    return false;
}

// Positions outside the picture are clamped to 0 or 1.
double Across(const KeyPosition& position) {
    return std::clamp((position.x - kLeftEdge) / (kRightEdge - kLeftEdge), 0.0, 1.0);
}

double Down(const KeyPosition& position) {
    return std::clamp(position.y / kBlockHeightUnits, 0.0, 1.0);
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

QColor Rainbow(int slot) {
    // The hue stops at 0.83 instead of 1.0, where it would come back round to the red of the left
    // edge.
    return QColor::fromHsvF(0.83 * Across(PositionOfSlot(slot)), 1.0, 1.0);
}

QColor Ocean(int slot) {
    const KeyPosition position = PositionOfSlot(slot);
    // Depth counts for 70% of the blend and the horizontal position for 30%.
    return Mix(QColor(0, 230, 255), QColor(30, 40, 255),
               0.7 * Down(position) + 0.3 * Across(position));
}

// Movement keys stand out in orange against a calm blue, the G keys in red.
QColor Gaming(int slot) {
    constexpr std::array<model::KeyCode, 8> movement{0x11,  0x1E,  0x1F,  0x20,
                                                     0x148, 0x14B, 0x150, 0x14D};
    for (const model::KeyCode code : movement) {
        if (IsSlotOf(slot, code)) {
            return QColor(255, 120, 0);
        }
    }
    for (const std::uint16_t control : kGKeyControls) {
        const auto own = model::ColourSlotOf(control);
        if (own && *own == slot) {
            return QColor(255, 40, 40);
        }
    }
    return QColor(40, 90, 200);
}

QColor Sunset(int slot) {
    const double share = Across(PositionOfSlot(slot));
    // Each half of the width gets its own gradient: share 0.25 sits halfway from pink to orange,
    // and 0.75 halfway from orange to yellow.
    return share < 0.5 ? Mix(QColor(255, 30, 120), QColor(255, 120, 0), share * 2)
                       : Mix(QColor(255, 120, 0), QColor(255, 210, 40), share * 2 - 1);
}

struct Scheme {
    const char* name;
    QColor (*colourOf)(int slot);
    // base is written as jcolor and paint as color in each Mode section.
    QColor base;
    QColor paint;
};

const std::array<Scheme, 4> kSchemes{{
    {"Rainbow", Rainbow, QColor(0, 0, 0), QColor(255, 255, 255)},
    {"Ocean", Ocean, QColor(0, 20, 60), QColor(0, 230, 255)},
    {"Gaming", Gaming, QColor(40, 90, 200), QColor(255, 120, 0)},
    {"Sunset", Sunset, QColor(40, 0, 20), QColor(255, 210, 40)},
}};

std::string Triple(const QColor& colour) {
    return std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
           std::to_string(colour.blue());
}

}  // namespace

std::string ColourTemplateText() {
    IniText ini;
    ini.Comment("Per-key colour schemes every profile starts from; drawn by skingen.");
    ini.Section("PRESENTMODE");
    ini.Value("mode", "0");
    ini.Section("MODENAME");
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
        ini.Value(std::to_string(i), kSchemes[i].name);
    }
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
        const Scheme& scheme = kSchemes[i];
        ini.Section("Mode" + std::to_string(i));
        ini.Value("tool", "0");
        ini.Value("jcolor", Triple(scheme.base));
        ini.Value("color", Triple(scheme.paint));
        // Every slot gets a line, whether or not it has a key, so each scheme covers all
        // kColourSlots slots.
        for (int slot = 0; slot < static_cast<int>(model::kColourSlots); ++slot) {
            // The last number is the base-colour flag: these keys were painted, not based.
            ini.Value(std::to_string(slot), Triple(scheme.colourOf(slot)) + ",0");
        }
    }
    return ini.Text();
}

void WriteColourTemplate(SkinFolder& folder) {
    folder.SaveText(kTemplateFile, ColourTemplateText());
}

}  // namespace orvantix::skingen

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The keyboard's colour slot of every key button of the keyboard picture. A colour page holds one
// red, green, blue triple per slot; slots 160 and up belong to no lamp, so those keys have no
// colour of their own.
namespace orvantix::model {

struct ColourSlot {
    std::uint16_t controlId;
    std::uint8_t slot;
};

// Slots 0..159 carry a key's colour.
inline constexpr std::size_t kColourSlots = 160;

constexpr bool CarriesColour(std::uint8_t slot) {
    return slot < kColourSlots;
}

// The key buttons of KeyButtonTable, plus Fn and the nine G keys (G1..G5 are 1000..1004, G6..G9
// are 1140..1143), row by row as they sit on the keyboard.
inline constexpr std::size_t kColourKeyButtons = 114;

inline constexpr std::array<ColourSlot, kColourKeyButtons> ColourSlotTable{{
    // Function row: Esc, F1..F12, Print Screen, Scroll Lock, Pause.
    {1022, 0},
    {1010, 1},
    {1011, 2},
    {1012, 3},
    {1013, 4},
    {1014, 5},
    {1015, 6},
    {1023, 7},
    {1024, 8},
    {1025, 9},
    {1026, 10},
    {1027, 11},
    {1028, 12},
    {1091, 14},
    {1092, 15},
    {1093, 16},
    // Number row: grave, 1..0, minus, equals, Backspace, Insert, Home, Page Up, Num Lock,
    // keypad / and *.
    {1029, 20},
    {1030, 21},
    {1031, 22},
    {1032, 23},
    {1033, 24},
    {1034, 25},
    {1035, 26},
    {1036, 27},
    {1037, 28},
    {1038, 29},
    {1039, 30},
    {1040, 31},
    {1041, 32},
    {1043, 33},
    {1094, 34},
    {1095, 35},
    {1096, 36},
    {1104, 37},
    {1105, 38},
    {1106, 39},
    // Upper row: Tab, Q..P, brackets, backslash, Delete, End, Page Down, keypad 7..9.
    {1056, 40},
    {1044, 41},
    {1045, 42},
    {1046, 43},
    {1047, 44},
    {1048, 45},
    {1049, 46},
    {1050, 47},
    {1051, 48},
    {1052, 49},
    {1053, 50},
    {1054, 51},
    {1055, 52},
    {1042, 53},
    {1097, 54},
    {1098, 55},
    {1099, 56},
    {1108, 57},
    {1109, 58},
    {1110, 59},
    // Home row: Caps Lock, A..L, semicolon, apostrophe, Enter, keypad 4..6.
    {1069, 60},
    {1058, 61},
    {1059, 62},
    {1060, 63},
    {1061, 64},
    {1062, 65},
    {1063, 66},
    {1064, 67},
    {1065, 68},
    {1066, 69},
    {1067, 70},
    {1068, 71},
    {1070, 73},
    {1112, 77},
    {1113, 78},
    {1114, 79},
    // Lower row: left Shift, Z..M, comma, period, slash, right Shift, Up, keypad 1..3.
    {1082, 80},
    {1071, 82},
    {1072, 83},
    {1073, 84},
    {1074, 85},
    {1075, 86},
    {1076, 87},
    {1077, 88},
    {1078, 89},
    {1079, 90},
    {1080, 91},
    {1081, 93},
    {1103, 95},
    {1115, 97},
    {1116, 98},
    {1117, 99},
    // Bottom row: left Ctrl, left Win, left Alt, Space, right Alt, Fn, App, keypad -, right Ctrl,
    // keypad Enter, keypad +, Left, Down, Right, keypad 0 and period.
    {1083, 100},
    {1084, 101},
    {1085, 102},
    {1090, 103},
    {1086, 104},
    {1174, 105},
    {1088, 106},
    {1107, 107},
    {1089, 108},
    {1118, 109},
    {1111, 110},
    {1100, 114},
    {1101, 115},
    {1102, 116},
    {1120, 118},
    {1119, 119},
    // G1..G5.
    {1000, 74},
    {1001, 94},
    {1002, 75},
    {1003, 96},
    {1004, 76},
    // No lamps of their own: right Win and G6..G9.
    {1087, 199},
    {1140, 255},
    {1141, 255},
    {1142, 255},
    {1143, 255},
}};

// The slot of a key button, also one that carries no colour; nullopt for any other control.
constexpr std::optional<std::uint8_t> ColourSlotOf(std::uint16_t controlId) {
    const auto* entry =
        std::find_if(ColourSlotTable.begin(), ColourSlotTable.end(),
                     [controlId](const ColourSlot& row) { return row.controlId == controlId; });
    if (entry == ColourSlotTable.end()) {
        return std::nullopt;
    }
    return entry->slot;
}

}  // namespace orvantix::model

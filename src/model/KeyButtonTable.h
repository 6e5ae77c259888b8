#pragma once

#include <array>
#include <cstdint>

#include "model/KeyCatalogue.h"

// The keys on the keyboard picture, in the picture's fixed order: each button's control id and
// the key code it stands for. The virtual keyboard's factory key table holds exactly these keys.
namespace orvantix::model {

struct KeyButton {
    std::uint16_t controlId;
    KeyCode code;
};

inline constexpr std::size_t kKeyButtons = 104;

// G1..G9 on the picture, in order: slots kFirstGKeySlot + 0..8 (+ 9 in bank B).
inline constexpr std::array<int, 9> kGKeyControlIds{1000, 1001, 1002, 1003, 1004,
                                                    1140, 1141, 1142, 1143};

inline constexpr std::array<KeyButton, kKeyButtons> KeyButtonTable{{
    {1058, 0x1E},   // A
    {1075, 0x30},   // B
    {1073, 0x2E},   // C
    {1060, 0x20},   // D
    {1046, 0x12},   // E
    {1061, 0x21},   // F
    {1062, 0x22},   // G
    {1063, 0x23},   // H
    {1051, 0x17},   // I
    {1064, 0x24},   // J
    {1065, 0x25},   // K
    {1066, 0x26},   // L
    {1077, 0x32},   // M
    {1076, 0x31},   // N
    {1052, 0x18},   // O
    {1053, 0x19},   // P
    {1044, 0x10},   // Q
    {1047, 0x13},   // R
    {1059, 0x1F},   // S
    {1048, 0x14},   // T
    {1050, 0x16},   // U
    {1074, 0x2F},   // V
    {1045, 0x11},   // W
    {1072, 0x2D},   // X
    {1049, 0x15},   // Y
    {1071, 0x2C},   // Z
    {1030, 0x02},   // 1
    {1031, 0x03},   // 2
    {1032, 0x04},   // 3
    {1033, 0x05},   // 4
    {1034, 0x06},   // 5
    {1035, 0x07},   // 6
    {1036, 0x08},   // 7
    {1037, 0x09},   // 8
    {1038, 0x0A},   // 9
    {1039, 0x0B},   // 0
    {1070, 0x1C},   // Enter
    {1022, 0x01},   // Esc
    {1043, 0x0E},   // Backspace
    {1056, 0x0F},   // Tab
    {1090, 0x39},   // Space
    {1040, 0x0C},   // Minus
    {1041, 0x0D},   // Equals
    {1054, 0x1A},   // Left bracket
    {1055, 0x1B},   // Right bracket
    {1042, 0x2B},   // Backslash
    {1067, 0x27},   // Semicolon
    {1068, 0x28},   // Apostrophe
    {1029, 0x29},   // Grave
    {1078, 0x33},   // Comma
    {1079, 0x34},   // Period
    {1080, 0x35},   // Slash
    {1010, 0x3B},   // F1
    {1011, 0x3C},   // F2
    {1012, 0x3D},   // F3
    {1013, 0x3E},   // F4
    {1014, 0x3F},   // F5
    {1015, 0x40},   // F6
    {1023, 0x41},   // F7
    {1024, 0x42},   // F8
    {1025, 0x43},   // F9
    {1026, 0x44},   // F10
    {1027, 0x57},   // F11
    {1028, 0x58},   // F12
    {1091, 0x137},  // Print Screen
    {1093, 0x45},   // Pause
    {1094, 0x152},  // Insert
    {1097, 0x153},  // Delete
    {1095, 0x147},  // Home
    {1098, 0x14F},  // End
    {1096, 0x149},  // Page Up
    {1099, 0x151},  // Page Down
    {1103, 0x148},  // Up
    {1101, 0x150},  // Down
    {1100, 0x14B},  // Left
    {1102, 0x14D},  // Right
    {1092, 0x46},   // Scroll Lock
    {1069, 0x3A},   // Caps Lock
    {1088, 0x15D},  // Application
    {1083, 0x1D},   // Left Ctrl
    {1089, 0x11D},  // Right Ctrl
    {1082, 0x2A},   // Left Shift
    {1081, 0x36},   // Right Shift
    {1085, 0x38},   // Left Alt
    {1086, 0x138},  // Right Alt
    {1084, 0x15B},  // Left Win
    {1087, 0x15C},  // Right Win
    {1115, 0x4F},   // Keypad 1
    {1116, 0x50},   // Keypad 2
    {1117, 0x51},   // Keypad 3
    {1112, 0x4B},   // Keypad 4
    {1113, 0x4C},   // Keypad 5
    {1114, 0x4D},   // Keypad 6
    {1108, 0x47},   // Keypad 7
    {1109, 0x48},   // Keypad 8
    {1110, 0x49},   // Keypad 9
    {1120, 0x52},   // Keypad 0
    {1104, 0x145},  // Num Lock
    {1118, 0x11C},  // Keypad Enter
    {1119, 0x53},   // Keypad .
    {1105, 0x135},  // Keypad /
    {1106, 0x37},   // Keypad *
    {1107, 0x4A},   // Keypad -
    {1111, 0x4E},   // Keypad +
}};

// G1..G9 of bank A, then of bank B: the keyboard's own G-key functions 0..17.
inline constexpr std::size_t kGKeyFunctions = 18;

}  // namespace orvantix::model

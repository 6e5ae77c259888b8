#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/KeyButtonTable.h"
#include "model/KeyCatalogue.h"
#include "platform/ini/IniFile.h"
#include "ui/skin/SkinLayout.h"

// The default skin as the build leaves it in bin/Skins, and the keys the program's windows read
// from it. The lists are kept here as data, apart from the tool that draws the skin, so that a
// key dropped from the tool or misspelt in it shows up as a failure.
namespace orvantix::skin_data {

inline std::filesystem::path SkinFolder() {
    return std::filesystem::path(ORVANTIX_BIN_DIR) / "Skins";
}

// ---- main window ----

inline constexpr auto kMainImageButtons = std::to_array<std::string_view>({
    "PALUNE_LINK",   "FUNC_PROFILES", "FUNC_MACRO",       "CONTROL_OK",    "CONTROL_CANCEL",
    "CONTROL_HELP",  "CONTROL_CLOSE", "CONTROL_MINIMIZE", "CONTROL_MENU",  "CONTROL2_APPLY",
    "LOCK_CAPS",     "LOCK_NUM",      "LOCK_SCROLL",      "LOCK_AB",       "FLIP_0",
    "FLIP_1",        "FLIP_2",        "PALUNE_VER",       "FUNC_PROFILE1", "FUNC_PROFILE2",
    "FUNC_PROFILE3", "FUNC_DEFAULT",  "FUNC_REPORT1",     "FUNC_REPORT2",  "FUNC_REPORT3",
    "FUNC_REPORT4",  "LEFT_ARROW",    "RIGHT_ARROW",      "LINK_SITE",     "LINK_HELP",
    "LINK_FOLDER",
});

// The arrows take their faces from Arrow.jpg, not from the four state pictures.
inline constexpr auto kArrowButtons =
    std::to_array<std::string_view>({"LEFT_ARROW", "RIGHT_ARROW"});

inline constexpr auto kArrowOrigins = std::to_array<std::string_view>({
    "UP_ARROW_LEFT1",
    "UP_ARROW_LEFT2",
    "DOWN_ARROW_LEFT1",
    "DOWN_ARROW_LEFT2",
    "UP_ARROW_RIGHT1",
    "UP_ARROW_RIGHT2",
    "DOWN_ARROW_RIGHT1",
    "DOWN_ARROW_RIGHT2",
});

// Rectangles only: the lighting panel, its labels and value fields, the progress picture.
inline constexpr auto kMainPlainRects = std::to_array<std::string_view>({
    "COLOR_R",
    "COLOR_G",
    "COLOR_B",
    "CONTROL_UsbStatic",
    "CONTROL_DengStatic",
    "CONTROL_DengStaPic",
    "CONTROL_XGcombox",
    "CONTROL_LightStatic",
    "CONTROL_LightSlider",
    "CONTROL_SpeedStatic",
    "CONTROL_SpeedSlider",
    "CONTROL_BLFXStatic",
    "CONTROL_BLFXStatic2",
    "CONTROL_BLFXStatic3",
    "CONTROL_BLFXLStaPic",
    "CONTROL_BLFXRStaPic",
    "CONTROL_FYYSStatic",
    "CONTROL_FYYSButton",
    "CONTROL_FYSJSStaPic",
    "CONTROL_FYSJSStatic",
    "CONTROL_HXysStatic",
    "CONTROL_HXysButton",
    "CONTROL_HXsjsStaPic",
    "CONTROL_HXsjsStatic",
    "CONTROL_HONGPIC",
    "CONTROL_HUANGPIC",
    "CONTROL_LVPIC",
    "CONTROL_LANPIC",
    "CONTROL_ColorCombo",
    "CONTROL_UserColorCombo1",
    "CONTROL_UserColorCombo2",
    "CONTROL_UserColorCombo3",
    "CONTROL_UserColorCombo4",
    "CONTROL_UserColorCombo5",
    "CONTROL_UserColorCombo6",
    "CONTROL_UserColorComboStatic1",
    "CONTROL_UserColorComboStatic2",
    "CONTROL_UserColorComboStatic3",
    "CONTROL_UserColorComboStatic4",
    "CONTROL_UserColorComboStatic5",
    "CONTROL_UserColorComboStatic6",
    "CONTROL_ColorStatic",
    "CONTROL_JColorStatic",
    "CONTROL_ToolStatic",
    "CONTROL_RGBStatic",
    "CONTROL_ProgressStaPic",
});

// The per-key effect's brush: the page, the tool, the paint colour and filling every key. It
// shares the third column with the direction, colour-choice and colour-value controls, which
// never show with it.
inline constexpr auto kPerKeyBrushRects = std::to_array<std::string_view>({
    "CONTROL_SchemeStatic",
    "CONTROL_SchemeCombo",
    "CONTROL_BrushStatic",
    "CONTROL_BrushCombo",
    "CONTROL_PaintStatic",
    "CONTROL_PaintButton",
    "CONTROL_FillButton",
});
inline constexpr auto kThirdColumnRects = std::to_array<std::string_view>({
    "CONTROL_BLFXStatic",
    "CONTROL_BLFXStatic2",
    "CONTROL_BLFXStatic3",
    "CONTROL_BLFXLStaPic",
    "CONTROL_BLFXRStaPic",
    "CONTROL_HONGPIC",
    "CONTROL_HUANGPIC",
    "CONTROL_LVPIC",
    "CONTROL_LANPIC",
    "COLOR_R",
    "COLOR_G",
    "COLOR_B",
});

inline std::vector<std::string> KeyButtonNames() {
    std::vector<std::string> names;
    for (const model::KeyButton& button : model::KeyButtonTable) {
        names.push_back(skin::KeyButtonName(model::KeyIndexFromCode(button.code)));
    }
    return names;
}

inline std::vector<std::string> GKeyNames() {
    std::vector<std::string> names;
    for (int number = 1; number <= 9; ++number) {
        names.push_back(skin::GKeyButtonName(number));
    }
    return names;
}

// Every key button, G key and Fn: the keys of the keyboard picture.
inline std::vector<std::string> KeyboardKeyNames() {
    std::vector<std::string> names = KeyButtonNames();
    const std::vector<std::string> g = GKeyNames();
    names.insert(names.end(), g.begin(), g.end());
    names.emplace_back("KEY_FN");
    return names;
}

inline std::vector<std::string> MainImageButtonNames() {
    std::vector<std::string> names = KeyboardKeyNames();
    names.insert(names.end(), kMainImageButtons.begin(), kMainImageButtons.end());
    return names;
}

inline constexpr auto kMainStatePictures = std::to_array<std::string_view>(
    {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg"});
inline constexpr auto kMainOtherPictures =
    std::to_array<std::string_view>({"Arrow.jpg", "main_color0.jpg", "main_color1.jpg"});

// ---- key assignment dialog ----

inline constexpr auto kCompositeImageButtons = std::to_array<std::string_view>({
    "CONTROL_OK",         "CONTROL_CANCEL",         "CONTROL_CLEAR",     "CONTROL_KEY",
    "CONTROL_MACRO",      "CONTROL_MEDIA",          "CONTROL_FUNCTION",  "CONTROL_TITLE",
    "CONTROL_OSK",        "FUNC_MACRO_ADD",         "FUNC_MACRO_DELETE", "FUNC_MACRO_RECORD",
    "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR",       "FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP",
    "FUNC_MACRO_DOWN",    "FUNC_MACRO_DOWN_BOTTOM", "CONTROL_MASK",      "CONTROL2_APPLY",
});

inline constexpr auto kCompositePlainRects = std::to_array<std::string_view>({
    "FUNC_MACRO_RECORD_DELAY",
    "FUNC_MACRO_LIST2",
    "FUNC_MACRO_CYCLES",
    "FUNC_MACRO_CYCLES_PROMPT",
    "TISHI_SINGLE_STATIC",
    "MARCO_NAME_SETTING",
    "KEY_SETTING",
    "MEDIA_SETTING_TISHI",
    "FUNCTION_KEY_SETTING_TISHI",
    "FUNC_MACRO_RECORD_DELAY2",
    "FUNC_KEY_INPUT",
    "FUNC_MEDIA_SELECT",
    "FUNC_MACRO_LIST",
    "FUNC_FUNCTION_SELECT",
    "FUNC_KEY_RADIO_KB",
    "FUNC_KEY_RADIO_KB_STATIC",
    "FUNC_KEY_RADIO_MOU",
    "FUNC_KEY_RADIO_MOU_STATIC",
    "FUNC_MOUSE_SELECT",
});

// Visible whatever the page: the title row, the tabs, the buttons of the bottom row and the
// repeat-count label.
inline constexpr auto kCompositeAlwaysVisible = std::to_array<std::string_view>({
    "CONTROL_TITLE",
    "KEY_SETTING",
    "CONTROL_CLEAR",
    "CONTROL_OSK",
    "CONTROL_KEY",
    "CONTROL_MACRO",
    "CONTROL_MEDIA",
    "CONTROL_FUNCTION",
    "CONTROL_OK",
    "CONTROL_CANCEL",
    "CONTROL2_APPLY",
    "FUNC_MACRO_CYCLES_PROMPT",
});

inline const std::vector<std::vector<std::string_view>>& CompositePages() {
    static const std::vector<std::vector<std::string_view>> pages{
        {"TISHI_SINGLE_STATIC", "FUNC_KEY_RADIO_KB", "FUNC_KEY_RADIO_KB_STATIC", "FUNC_KEY_INPUT",
         "FUNC_KEY_RADIO_MOU", "FUNC_KEY_RADIO_MOU_STATIC", "FUNC_MOUSE_SELECT"},
        {"MARCO_NAME_SETTING", "FUNC_MACRO_LIST", "FUNC_MACRO_ADD", "FUNC_MACRO_DELETE",
         "FUNC_MACRO_CYCLES", "FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD_DELAY2",
         "FUNC_MACRO_LIST2", "FUNC_MACRO_RECORD", "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR",
         "FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM"},
        {"MEDIA_SETTING_TISHI", "FUNC_MEDIA_SELECT"},
        {"FUNCTION_KEY_SETTING_TISHI", "FUNC_FUNCTION_SELECT"},
    };
    return pages;
}

inline constexpr auto kCompositePictures = std::to_array<std::string_view>({
    "key_normal.jpg",
    "key_over.jpg",
    "key_down.jpg",
    "macro_normal.jpg",
    "macro_over.jpg",
    "macro_down.jpg",
    "macro_disable.jpg",
    "macro2_normal.jpg",
    "macro2_over.jpg",
    "macro2_down.jpg",
    "macro2_disable.jpg",
    "media_normal.jpg",
    "media_over.jpg",
    "media_down.jpg",
    "function_normal.jpg",
    "function_over.jpg",
    "function_down.jpg",
});

// ---- profile manager ----

inline constexpr auto kProfileImageButtons = std::to_array<std::string_view>(
    {"CONTROL_OK", "CONTROL_CANCEL", "FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY"});
inline constexpr auto kProfilePlainRects = std::to_array<std::string_view>({"PROGRAM_LIST"});
inline constexpr auto kProfilePictures =
    std::to_array<std::string_view>({"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg"});

// ---- reading ----

inline std::optional<ini::IniDocument> LoadSkinFile(std::string_view name) {
    return ini::IniDocument::Load(SkinFolder() / name);
}

// The rectangle as the program reads it: a missing key gives (1, 1, 1, 1).
inline QRect RectOf(const ini::IniDocument& file, std::string_view section, std::string_view key) {
    const auto value = file.Find(section, key);
    return skin::ParseSkinRect(value ? *value : skin::kMissingRectText);
}

inline QImage LoadPicture(std::string_view name) {
    return QImage(QString::fromStdString((SkinFolder() / name).string()))
        .convertToFormat(QImage::Format_RGB32);
}

// The picture a window is sized and shaped by.
inline QImage ScreenPicture(const ini::IniDocument& file, std::string_view key) {
    const auto name = file.Find(skin::kScreenSection, key);
    return name ? LoadPicture(*name) : QImage();
}

// The block of `picture` a button at `rect` shows: from one pixel up and left of its origin.
inline QRect FaceBlock(const QRect& rect) {
    return rect.translated(-1, -1);
}

// Mean difference of the red, green and blue values of two equally sized blocks, 0..255.
inline double MeanDifference(const QImage& a, const QRect& blockA, const QImage& b,
                             const QRect& blockB) {
    double sum = 0;
    for (int y = 0; y < blockA.height(); ++y) {
        for (int x = 0; x < blockA.width(); ++x) {
            const QRgb pa = a.pixel(blockA.x() + x, blockA.y() + y);
            const QRgb pb = b.pixel(blockB.x() + x, blockB.y() + y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) +
                   std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * blockA.width() * blockA.height());
}

}  // namespace orvantix::skin_data

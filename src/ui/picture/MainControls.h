#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/LanguageKeys.h"
#include "model/KeyButtonTable.h"
#include "ui/skin/ImageButton.h"

// The main window's controls besides the key buttons: their ids, skin keys, texts and looks.
namespace orvantix::ui::controls {

// Control ids the window itself handles.
namespace id {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfiles = 1005;
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimise = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kBankLock = 1128;
inline constexpr int kFlipIndicator = 1129;
inline constexpr int kVersion = 1134;
inline constexpr int kFirstProfile = 1135;
inline constexpr int kDefault = 1138;
inline constexpr int kMenu = 1139;
inline constexpr int kFlipLeft = 1130;
inline constexpr int kFlipRight = 1131;
inline constexpr int kProgress = 1177;
inline constexpr int kLinkSite = 1219;
inline constexpr int kLinkHelp = 1220;
inline constexpr int kLinkFolder = 1221;
inline constexpr int kFn = 1174;
}  // namespace id

// How a button draws its caption.
enum class TextStyle {
    None,
    // Profile buttons, Default, Macro, OK, Cancel, Apply.
    Caption,
    // The profiles button: the active profile's name, slanted along the picture's edge.
    ProfileName,
    // The firmware version label.
    Version,
};

// Which pictures a button shows.
enum class Look {
    // Normal, hover, pressed and disabled faces follow the button's state.
    States,
    // As States, for one of a group the user picks from (a profile, a report rate): the picture
    // that holds the disabled faces shows these chosen, so a disabled one shows its own face
    // dimmed instead, lest every button of the group look chosen.
    Choice,
    // Always the normal face; an indicator may switch it to the hover face (override).
    Fixed,
};

struct NamedControl {
    int id;
    std::string_view skinKey;
    // Language keys; empty for none.
    std::string_view captionKey;
    std::string_view tooltipKey;
    TextStyle style;
    Look look;
};

// Every control of the window placed from "BUTTONINFO" by a fixed skin key. The link button's
// tooltip is the link address itself; the profiles button's caption is the active profile's
// name.
inline constexpr std::array<NamedControl, 30> kNamedControls{{
    {id::kOk, "CONTROL_OK", lang::text::kProfileOk, {}, TextStyle::Caption, Look::States},
    {id::kCancel,
     "CONTROL_CANCEL",
     lang::text::kProfileCancel,
     {},
     TextStyle::Caption,
     Look::States},
    {id::kProfiles,
     "FUNC_PROFILES",
     {},
     lang::text::kProfileTip,
     TextStyle::ProfileName,
     Look::States},
    {id::kApply, "CONTROL2_APPLY", lang::text::kProfileApply, {}, TextStyle::Caption, Look::States},
    {id::kMacro, "FUNC_MACRO", lang::text::kProfileMacro, {}, TextStyle::Caption, Look::States},
    {id::kLink, "PALUNE_LINK", {}, {}, TextStyle::None, Look::States},
    {id::kHelp, "CONTROL_HELP", {}, lang::text::kMainHelpPrompt, TextStyle::None, Look::States},
    {id::kMinimise,
     "CONTROL_MINIMIZE",
     {},
     lang::text::kMainMinimizePrompt,
     TextStyle::None,
     Look::States},
    {id::kClose, "CONTROL_CLOSE", {}, lang::text::kMainClosePrompt, TextStyle::None, Look::States},
    {1125, "LOCK_CAPS", {}, {}, TextStyle::None, Look::Fixed},
    {1126, "LOCK_NUM", {}, {}, TextStyle::None, Look::Fixed},
    {1127, "LOCK_SCROLL", {}, {}, TextStyle::None, Look::Fixed},
    {id::kBankLock, "LOCK_AB", {}, {}, TextStyle::None, Look::Fixed},
    {id::kFlipIndicator, "FLIP_0", {}, {}, TextStyle::None, Look::Fixed},
    {1130, "FLIP_1", {}, {}, TextStyle::None, Look::States},
    {1131, "FLIP_2", {}, {}, TextStyle::None, Look::States},
    {id::kVersion, "PALUNE_VER", {}, {}, TextStyle::Version, Look::States},
    {id::kFirstProfile,
     "FUNC_PROFILE1",
     lang::text::kProfile1,
     {},
     TextStyle::Caption,
     Look::Choice},
    {id::kFirstProfile + 1,
     "FUNC_PROFILE2",
     lang::text::kProfile2,
     {},
     TextStyle::Caption,
     Look::Choice},
    {id::kFirstProfile + 2,
     "FUNC_PROFILE3",
     lang::text::kProfile3,
     {},
     TextStyle::Caption,
     Look::Choice},
    {1138, "FUNC_DEFAULT", lang::text::kProfileDefault, {}, TextStyle::Caption, Look::States},
    {1139, "CONTROL_MENU", {}, lang::text::kMainMenuPrompt, TextStyle::None, Look::States},
    {1147, "FUNC_REPORT1", {}, {}, TextStyle::None, Look::Choice},
    {1168, "FUNC_REPORT2", {}, {}, TextStyle::None, Look::Choice},
    {1169, "FUNC_REPORT3", {}, {}, TextStyle::None, Look::Choice},
    {1170, "FUNC_REPORT4", {}, {}, TextStyle::None, Look::Choice},
    {1174, "KEY_FN", {}, {}, TextStyle::None, Look::States},
    {id::kLinkSite, "LINK_SITE", {}, lang::text::kMainLinkSite, TextStyle::None, Look::States},
    {id::kLinkHelp, "LINK_HELP", {}, lang::text::kMainLinkHelp, TextStyle::None, Look::States},
    {id::kLinkFolder,
     "LINK_FOLDER",
     {},
     lang::text::kMainLinkFolder,
     TextStyle::None,
     Look::States},
}};

// G1..G9 in picture order; skin keys "FUNC_G1".."FUNC_G9".
inline constexpr std::array<int, 9> kGButtonIds = model::kGKeyControlIds;
// G1..G5 carry the bank letter and their number; G6..G9 stay blank.
inline constexpr std::size_t kCaptionedGButtons = 5;

// Report-rate buttons for index 0..3 (1000 Hz .. 125 Hz).
inline constexpr std::array<int, 4> kReportRateIds{1147, 1168, 1169, 1170};

// F1..F4 are usable while "Flip" is 0.
inline constexpr std::array<int, 4> kFlipKeyIds{1010, 1011, 1012, 1013};

// The caption of G button `position` (0..8) in bank A or B: "A1".."A5", "B1".."B5", else empty.
QString GButtonCaption(std::size_t position, bool bankB);

// Gives `button` the font, alignment and colours of `style`.
void ApplyTextStyle(skin::ImageButton& button, TextStyle style);

}  // namespace orvantix::ui::controls

/*
 * Builds the skin files for two dialogs, the key assignment dialog and the profile manager: an INI
 * file naming the background, the mask and every button rectangle, plus one picture per look. Each
 * dialog is a fixed table of `Placed` controls that `ToControls` filters into a `WindowSkin`.
 * `StatePicture` paints a dialog's chrome and then every control face in a single look. For the
 * key assignment dialog, `CompositeWindow` also swaps the page panel and title glyphs for each
 * picture set, and only the macro sets keep the macro-page buttons.
 */
#include "DialogSkins.h"

#include <QPainter>
#include <array>
#include <string>
#include <vector>

#include "Painting.h"
#include "Theme.h"

namespace orvantix::skingen {

namespace {

// The macro page's buttons lie on the page picture. Only the macro set draws them, so that the
// page picture of every other page shows no trace of them.
enum class Group { Window, MacroPage };

// One control as the dialog tables list it; `group` defaults to `Window`, so only the macro-page
// buttons need to name their group.
struct Placed {
    const char* key;
    QRect rect;
    Face face;
    Glyph glyph;
    Group group = Group::Window;
};

// The window body that `chrome` draws, with every face of `window` in `look`, drawn `offset`
// from its control.
template <typename Chrome>
QImage StatePicture(const WindowSkin& window, Chrome chrome, Look look, QPoint offset) {
    // The chrome is painted first so that the faces land on top of the window body; the offset
    // moves only where a face is drawn, so the rectangles in the INI file stay as listed.
    QImage picture = BlankPicture(window.size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    chrome(painter);
    for (const Control& control : window.controls) {
        DrawFace(painter, control, control.rect.translated(offset), look);
    }
    return picture;
}

// A state picture's faces start one pixel up and left of their buttons; the background's faces
// lie exactly under them.
constexpr QPoint kStateOffset{-1, -1};
// Example: CONTROL_OK at (384, 464) is drawn at (383, 463) in every state picture and at (384,
// 464) in the background.
constexpr QPoint kBackgroundOffset{0, 0};

// Keeps table order. With `withMacroPage` false the nine MacroPage entries are dropped and every
// Window entry is kept. The two trailing text fields stay empty, so dialog controls carry no
// legend.
template <std::size_t N>
std::vector<Control> ToControls(const std::array<Placed, N>& placed, bool withMacroPage) {
    std::vector<Control> controls;
    for (const Placed& item : placed) {
        if (item.group == Group::Window || withMacroPage) {
            controls.push_back({item.key, item.rect, item.face, item.glyph, {}, {}});
        }
    }
    return controls;
}

// Writes the comment, then the SCREEN section naming the background and mask files, then
// BUTTONINFO built from the controls in the order the window holds them.
std::string DialogIni(const char* comment, const char* background, const char* mask,
                      const WindowSkin& window) {
    IniText ini;
    ini.Comment(comment);
    ini.Section("SCREEN");
    ini.Value("Main", background);
    ini.Value("Mask", mask);
    ini.Section("BUTTONINFO");
    ini.Controls(window.controls);
    return ini.Text();
}

// ---- key assignment dialog ----

constexpr QSize kCompositeSize{600, 516};
constexpr int kCompositeTitleHeight = 56;

// The page picture and the title picture change with the picture set; the rest stays.
constexpr const char* kPagePanelKey = "CONTROL_MASK";
constexpr const char* kTitleKey = "CONTROL_TITLE";

// The tabs are 136 wide on a 144-pixel pitch from x=16, so the last ends at 584 and leaves the
// same 16-pixel margin on the 600-pixel window. The panel spans y 110 to 448, and the bottom row
// ends at 500, 16 above the 516 bottom. Several page rows share the position (28, 124) because
// each picture set shows one page.
constexpr auto kCompositeControls = std::to_array<Placed>({
    // Title row and page tabs.
    {kTitleKey, {16, 10, 40, 40}, Face::TitleBadge, Glyph::KeyCap},
    {"KEY_SETTING", {66, 16, 380, 28}, Face::Plain, Glyph::None},
    {"CONTROL_CLEAR", {494, 14, 40, 32}, Face::IconButton, Glyph::Restore},
    {"CONTROL_OSK", {542, 14, 40, 32}, Face::IconButton, Glyph::Keyboard},
    {"CONTROL_KEY", {16, 64, 136, 38}, Face::Tab, Glyph::None},
    {"CONTROL_MACRO", {160, 64, 136, 38}, Face::Tab, Glyph::None},
    {"CONTROL_MEDIA", {304, 64, 136, 38}, Face::Tab, Glyph::None},
    {"CONTROL_FUNCTION", {448, 64, 136, 38}, Face::Tab, Glyph::None},
    {kPagePanelKey, {16, 110, 568, 338}, Face::PagePanel, Glyph::KeyCap},
    // Single-key page.
    {"TISHI_SINGLE_STATIC", {28, 124, 544, 24}, Face::Plain, Glyph::None},
    {"FUNC_KEY_RADIO_KB", {28, 204, 20, 20}, Face::Plain, Glyph::None},
    {"FUNC_KEY_RADIO_KB_STATIC", {54, 202, 300, 24}, Face::Plain, Glyph::None},
    {"FUNC_KEY_INPUT", {54, 232, 360, 44}, Face::Plain, Glyph::None},
    {"FUNC_KEY_RADIO_MOU", {28, 298, 20, 20}, Face::Plain, Glyph::None},
    {"FUNC_KEY_RADIO_MOU_STATIC", {54, 296, 300, 24}, Face::Plain, Glyph::None},
    {"FUNC_MOUSE_SELECT", {54, 326, 260, 30}, Face::Plain, Glyph::None},
    // Macro page; the repeat-count label stays visible on every page, so no other page uses
    // its row.
    {"MARCO_NAME_SETTING", {28, 124, 130, 24}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_LIST", {162, 122, 262, 28}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_ADD", {432, 122, 32, 28}, Face::IconButton, Glyph::Plus, Group::MacroPage},
    {"FUNC_MACRO_DELETE", {470, 122, 32, 28}, Face::IconButton, Glyph::Minus, Group::MacroPage},
    {"FUNC_MACRO_CYCLES_PROMPT", {28, 162, 130, 24}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_CYCLES", {162, 160, 70, 28}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_RECORD_DELAY", {250, 164, 20, 20}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_RECORD_DELAY2", {276, 162, 200, 24}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_LIST2", {28, 198, 400, 202}, Face::Plain, Glyph::None},
    // How much of the keyboard's macro memory the macros take.
    {"FUNC_MACRO_MEMORY", {28, 408, 400, 26}, Face::Plain, Glyph::None},
    {"FUNC_MACRO_RECORD", {440, 198, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_DELETE2", {440, 232, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_CLEAR", {440, 266, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_UP_TOP", {440, 300, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_UP", {440, 334, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_DOWN", {440, 368, 132, 28}, Face::TextButton, Glyph::None, Group::MacroPage},
    {"FUNC_MACRO_DOWN_BOTTOM",
     {440, 402, 132, 28},
     Face::TextButton,
     Glyph::None,
     Group::MacroPage},
    // Multimedia and function pages.
    {"MEDIA_SETTING_TISHI", {28, 124, 544, 24}, Face::Plain, Glyph::None},
    {"FUNC_MEDIA_SELECT", {28, 204, 320, 30}, Face::Plain, Glyph::None},
    {"FUNCTION_KEY_SETTING_TISHI", {28, 124, 544, 24}, Face::Plain, Glyph::None},
    {"FUNC_FUNCTION_SELECT", {28, 204, 320, 30}, Face::Plain, Glyph::None},
    // Bottom row.
    {"CONTROL2_APPLY", {280, 464, 96, 36}, Face::TextButton, Glyph::None},
    {"CONTROL_OK", {384, 464, 96, 36}, Face::TextButton, Glyph::None},
    {"CONTROL_CANCEL", {488, 464, 96, 36}, Face::TextButton, Glyph::None},
});

enum class Page { Key, Macro, Media, Function };

// `macroButtons` decides whether `CompositeWindow` keeps the MacroPage buttons. Only the four
// macro_* files set it, so the macro2_* files show the same macro page without those buttons.
struct PictureSetFile {
    const char* name;
    Page page;
    Look look;
    bool macroButtons = false;
};

// The page picture is a disabled button: each set's disabled picture shows its page.
constexpr auto kCompositePictures = std::to_array<PictureSetFile>({
    {"key_normal.jpg", Page::Key, Look::Rest},
    {"key_over.jpg", Page::Key, Look::Hover},
    {"key_down.jpg", Page::Key, Look::Pressed},
    {"macro_normal.jpg", Page::Macro, Look::Rest, true},
    {"macro_over.jpg", Page::Macro, Look::Hover, true},
    {"macro_down.jpg", Page::Macro, Look::Pressed, true},
    {"macro_disable.jpg", Page::Macro, Look::Disabled, true},
    {"macro2_normal.jpg", Page::Macro, Look::Rest},
    {"macro2_over.jpg", Page::Macro, Look::Hover},
    {"macro2_down.jpg", Page::Macro, Look::Pressed},
    {"macro2_disable.jpg", Page::Macro, Look::Disabled},
    {"media_normal.jpg", Page::Media, Look::Rest},
    {"media_over.jpg", Page::Media, Look::Hover},
    {"media_down.jpg", Page::Media, Look::Pressed},
    {"function_normal.jpg", Page::Function, Look::Rest},
    {"function_over.jpg", Page::Function, Look::Hover},
    {"function_down.jpg", Page::Function, Look::Pressed},
});

// `Page::Key` breaks out of the switch, as would any value the switch does not list, so both get
// the key cap glyph.
Glyph PageGlyph(Page page) {
    switch (page) {
        case Page::Macro:
            return Glyph::Macro;
        case Page::Media:
            return Glyph::Media;
        case Page::Function:
            return Glyph::Function;
        case Page::Key:
            break;
    }
    return Glyph::KeyCap;
}

// The dialog as one picture set shows it. The skin file lists every control.
WindowSkin CompositeWindow(Page page, bool withMacroPage) {
    // The window is rebuilt from the constant table on each call, so the glyph changes below never
    // carry over from one picture set to the next.
    WindowSkin window{kCompositeSize, ToControls(kCompositeControls, withMacroPage)};
    for (Control& control : window.controls) {
        // Only the page panel and the title change with the page; every other control keeps the
        // glyph from the table.
        if (control.key == kPagePanelKey) {
            control.glyph = PageGlyph(page);
        } else if (control.key == kTitleKey) {
            // In macro mode the title takes the second macro set and names the macro editor.
            control.glyph = page == Page::Macro ? Glyph::Macro : Glyph::KeyCap;
        }
    }
    return window;
}

// Every composite picture, including the background, shares this chrome, so only the faces differ
// between files.
void DrawCompositeChrome(QPainter& painter) {
    DrawWindowBody(painter, kCompositeSize, kCompositeTitleHeight);
}

// ---- profile manager ----

constexpr QSize kProfileSize{520, 324};
constexpr int kProfileTitleHeight = 48;
constexpr QRect kProfileBadge{16, 10, 28, 28};

constexpr auto kProfileControls = std::to_array<Placed>({
    {"PROGRAM_LIST", {16, 58, 488, 200}, Face::Plain, Glyph::None},
    {"FUNC_ADD", {16, 272, 40, 36}, Face::IconButton, Glyph::Plus},
    {"FUNC_LOAD", {62, 272, 40, 36}, Face::IconButton, Glyph::Folder},
    {"FUNC_DELETE", {108, 272, 40, 36}, Face::IconButton, Glyph::Trash},
    {"CONTROL2_APPLY", {344, 272, 48, 36}, Face::IconButton, Glyph::Upload},
    {"CONTROL_OK", {400, 272, 48, 36}, Face::IconButton, Glyph::Check},
    {"CONTROL_CANCEL", {456, 272, 48, 36}, Face::IconButton, Glyph::Cross},
});

struct ProfilePicture {
    const char* name;
    Look look;
};

// The pressed picture also serves disabled buttons.
constexpr auto kProfilePictures = std::to_array<ProfilePicture>({
    {"Profile_normal.jpg", Look::Rest},
    {"Profile_over.jpg", Look::Hover},
    {"Profile_down.jpg", Look::Pressed},
});

void DrawProfileChrome(QPainter& painter) {
    DrawWindowBody(painter, kProfileSize, kProfileTitleHeight);
    // The title badge is drawn through `DrawFace` with an empty key at a fixed rectangle and
    // always in the rest look, so it looks the same in every state picture.
    DrawFace(painter, {"", kProfileBadge, Face::TitleBadge, Glyph::Folder, {}, {}}, kProfileBadge,
             Look::Rest);
    // The plate sits behind the program list, 4 pixels larger on each side: {16, 58, 488, 200}
    // becomes {12, 54, 496, 208}. This depends on PROGRAM_LIST staying first in
    // `kProfileControls`.
    DrawPlate(painter, kProfileControls.front().rect.adjusted(-4, -4, 4, 4), theme::kPlate);
}

}  // namespace

// The INI file comes from the key page with the macro-page buttons, so it lists every control. The
// background is drawn from the key page without those buttons, in the rest look and with no
// offset.
void WriteCompositeDialog(SkinFolder& folder) {
    constexpr const char* background = "Composite_bg.jpg";
    constexpr const char* mask = "Composite_mask.bmp";
    folder.SaveText("Composite.ini",
                    DialogIni("Key assignment dialog of the default skin, drawn by skingen.",
                              background, mask, CompositeWindow(Page::Key, true)));
    const WindowSkin keyPage = CompositeWindow(Page::Key, false);
    folder.SavePicture(background,
                       StatePicture(keyPage, DrawCompositeChrome, Look::Rest, kBackgroundOffset));
    folder.SavePicture(mask, WindowMask(kCompositeSize));
    // Each set is drawn from its own page glyph and macro flag, in its own look, with the state
    // offset.
    for (const PictureSetFile& file : kCompositePictures) {
        folder.SavePicture(file.name, StatePicture(CompositeWindow(file.page, file.macroButtons),
                                                   DrawCompositeChrome, file.look, kStateOffset));
    }
}

void WriteProfileDialog(SkinFolder& folder) {
    constexpr const char* background = "Profile_bg.jpg";
    constexpr const char* mask = "Profile_mask.bmp";
    // The profile table has no MacroPage entries, so passing false drops nothing.
    const WindowSkin window{kProfileSize, ToControls(kProfileControls, false)};
    folder.SaveText("Profile.ini",
                    DialogIni("Profile manager of the default skin, drawn by skingen.", background,
                              mask, window));
    folder.SavePicture(background,
                       StatePicture(window, DrawProfileChrome, Look::Rest, kBackgroundOffset));
    folder.SavePicture(mask, WindowMask(kProfileSize));
    for (const ProfilePicture& file : kProfilePictures) {
        folder.SavePicture(file.name,
                           StatePicture(window, DrawProfileChrome, file.look, kStateOffset));
    }
}

}  // namespace orvantix::skingen

#include "MainWindowSkin.h"

#include <QPainter>
#include <array>
#include <string>

#include "KeyboardLayout.h"
#include "Painting.h"
#include "Theme.h"

namespace orvantix::skingen {

namespace {

constexpr QSize kWindowSize{1180, 708};
constexpr int kTitleHeight = 50;
constexpr QRect kKeyboardPlate{26, 112, 1128, 325};
// The keyboard picture sits inside the plate with this margin.
constexpr int kPlatePadding = 14;
constexpr QRect kLightingPanel{26, 447, 1128, 197};
// Vertical rules between the lighting panel's four columns.
constexpr std::array<int, 3> kPanelDividers{316, 612, 864};

constexpr const char* kBackgroundFile = "main_bg.jpg";
constexpr const char* kMaskFile = "main_mask.bmp";
constexpr const char* kArrowFile = "Arrow.jpg";
constexpr const char* kDefaultLink = "https://orvantix.example/";

struct Placed {
    const char* key;
    QRect rect;
    Face face;
    Glyph glyph;
    const char* legend;
};

// Everything but the keyboard picture, as the window shows it from top to bottom.
constexpr auto kPlacedControls = std::to_array<Placed>({
    // Title bar.
    {"PALUNE_LINK", {22, 10, 160, 30}, Face::Logo, Glyph::None, ""},
    {"PALUNE_VER", {190, 17, 116, 18}, Face::VersionPlate, Glyph::None, ""},
    {"FLIP_1", {526, 13, 26, 26}, Face::IconButton, Glyph::ChevronLeft, ""},
    {"FLIP_0", {558, 13, 64, 26}, Face::FlipIndicator, Glyph::None, ""},
    {"FLIP_2", {628, 13, 26, 26}, Face::IconButton, Glyph::ChevronRight, ""},
    {"CONTROL_MENU", {1012, 11, 32, 28}, Face::IconButton, Glyph::Menu, ""},
    {"CONTROL_HELP", {1050, 11, 32, 28}, Face::IconButton, Glyph::Help, ""},
    {"CONTROL_MINIMIZE", {1088, 11, 32, 28}, Face::IconButton, Glyph::Minimise, ""},
    {"CONTROL_CLOSE", {1126, 11, 32, 28}, Face::CloseButton, Glyph::Close, ""},
    // Tool bar: profiles, macros, report rate.
    {"FUNC_PROFILE1", {26, 62, 112, 36}, Face::SelectableButton, Glyph::None, ""},
    {"FUNC_PROFILE2", {144, 62, 112, 36}, Face::SelectableButton, Glyph::None, ""},
    {"FUNC_PROFILE3", {262, 62, 112, 36}, Face::SelectableButton, Glyph::None, ""},
    {"FUNC_PROFILES", {386, 56, 214, 48}, Face::TextButton, Glyph::None, ""},
    {"FUNC_MACRO", {612, 62, 112, 36}, Face::TextButton, Glyph::None, ""},
    {"CONTROL_UsbStatic", {770, 68, 120, 24}, Face::Plain, Glyph::None, ""},
    // Report-rate index 0 is the keyboard's default and fastest rate.
    {"FUNC_REPORT1", {896, 62, 60, 36}, Face::ReportRate, Glyph::None, "1000"},
    {"FUNC_REPORT2", {962, 62, 60, 36}, Face::ReportRate, Glyph::None, "500"},
    {"FUNC_REPORT3", {1028, 62, 60, 36}, Face::ReportRate, Glyph::None, "250"},
    {"FUNC_REPORT4", {1094, 62, 60, 36}, Face::ReportRate, Glyph::None, "125"},
    // Lighting panel, first column: toggle, effect, brightness, speed.
    {"CONTROL_DengStatic", {40, 460, 112, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_DengStaPic", {156, 458, 56, 28}, Face::Plain, Glyph::None, ""},
    // The fixed "RGB" beside the title.
    {"CONTROL_RGBStatic", {222, 460, 48, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_XGcombox", {40, 494, 260, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_LightStatic", {40, 532, 92, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_LightSlider", {136, 530, 164, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_SpeedStatic", {40, 568, 92, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_SpeedSlider", {136, 566, 164, 28}, Face::Plain, Glyph::None, ""},
    // Second column: colour A with its multicolour toggle, the palette list, colour B.
    {"CONTROL_FYYSStatic", {332, 460, 130, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_FYYSButton", {332, 494, 100, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_FYSJSStaPic", {442, 496, 24, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_FYSJSStatic", {472, 496, 124, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_ColorCombo", {332, 530, 164, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HXysStatic", {332, 568, 130, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HXysButton", {332, 602, 100, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HXsjsStaPic", {442, 604, 24, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HXsjsStatic", {472, 604, 124, 24}, Face::Plain, Glyph::None, ""},
    // Third column: direction, colour choice, colour values.
    {"CONTROL_BLFXStatic", {628, 460, 160, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BLFXLStaPic", {628, 494, 72, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BLFXRStaPic", {708, 494, 72, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BLFXStatic2", {628, 530, 72, 20}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BLFXStatic3", {708, 530, 72, 20}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HONGPIC", {628, 566, 28, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_HUANGPIC", {664, 566, 28, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_LVPIC", {700, 566, 28, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_LANPIC", {736, 566, 28, 28}, Face::Plain, Glyph::None, ""},
    {"COLOR_R", {672, 602, 56, 28}, Face::Plain, Glyph::None, ""},
    {"COLOR_G", {732, 602, 56, 28}, Face::Plain, Glyph::None, ""},
    {"COLOR_B", {792, 602, 56, 28}, Face::Plain, Glyph::None, ""},
    // Also the third column, for the per-key effect: the page, the brush, filling every key.
    {"CONTROL_SchemeStatic", {628, 460, 212, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_SchemeCombo", {628, 494, 212, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BrushStatic", {628, 532, 76, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_BrushCombo", {708, 530, 132, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_PaintStatic", {628, 568, 76, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_PaintButton", {708, 566, 132, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_FillButton", {628, 602, 212, 28}, Face::Plain, Glyph::None, ""},
    // Fourth column: the per-key scheme with its six lamp colours and its brush.
    {"LEFT_ARROW", {880, 458, 28, 28}, Face::Arrow, Glyph::ChevronUp, ""},
    {"CONTROL_ColorStatic", {912, 460, 196, 24}, Face::Plain, Glyph::None, ""},
    {"RIGHT_ARROW", {1112, 458, 28, 28}, Face::Arrow, Glyph::ChevronUp, ""},
    {"CONTROL_UserColorComboStatic1", {880, 496, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo1", {946, 494, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorComboStatic2", {1012, 496, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo2", {1080, 494, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorComboStatic3", {880, 532, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo3", {946, 530, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorComboStatic4", {1012, 532, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo4", {1080, 530, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorComboStatic5", {880, 568, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo5", {946, 566, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorComboStatic6", {1012, 568, 64, 24}, Face::Plain, Glyph::None, ""},
    {"CONTROL_UserColorCombo6", {1080, 566, 60, 28}, Face::Plain, Glyph::None, ""},
    {"CONTROL_JColorStatic", {880, 604, 124, 24}, Face::Plain, Glyph::None, ""},
    // Every skin has it; this one labels the brush with CONTROL_BrushStatic in the third column.
    {"CONTROL_ToolStatic", {1012, 604, 128, 24}, Face::Plain, Glyph::None, ""},
    // Bottom bar.
    {"FUNC_DEFAULT", {26, 658, 112, 36}, Face::TextButton, Glyph::None, ""},
    // The three links: the project's page, the help page, the folder of the user's files.
    {"LINK_SITE", {150, 662, 28, 28}, Face::IconButton, Glyph::Keyboard, ""},
    {"LINK_HELP", {184, 662, 28, 28}, Face::IconButton, Glyph::Help, ""},
    {"LINK_FOLDER", {218, 662, 28, 28}, Face::IconButton, Glyph::Folder, ""},
    {"CONTROL_ProgressStaPic", {470, 669, 240, 14}, Face::Plain, Glyph::None, ""},
    {"CONTROL2_APPLY", {802, 658, 112, 36}, Face::TextButton, Glyph::None, ""},
    {"CONTROL_OK", {922, 658, 112, 36}, Face::TextButton, Glyph::None, ""},
    {"CONTROL_CANCEL", {1042, 658, 112, 36}, Face::TextButton, Glyph::None, ""},
});

// The arrow buttons take every state from one picture, at the origin of the variant they show:
// an up or a down arrow, resting (1) or highlighted (2). The variants stand in a row in the
// bottom bar of Arrow.jpg, where the window has nothing of its own.
struct ArrowVariant {
    const char* key;
    Glyph glyph;
    Look look;
};

constexpr std::array<ArrowVariant, 8> kArrowVariants{{
    {"UP_ARROW_LEFT1", Glyph::ChevronUp, Look::Rest},
    {"UP_ARROW_LEFT2", Glyph::ChevronUp, Look::Hover},
    {"DOWN_ARROW_LEFT1", Glyph::ChevronDown, Look::Rest},
    {"DOWN_ARROW_LEFT2", Glyph::ChevronDown, Look::Hover},
    {"UP_ARROW_RIGHT1", Glyph::ChevronUp, Look::Rest},
    {"UP_ARROW_RIGHT2", Glyph::ChevronUp, Look::Hover},
    {"DOWN_ARROW_RIGHT1", Glyph::ChevronDown, Look::Rest},
    {"DOWN_ARROW_RIGHT2", Glyph::ChevronDown, Look::Hover},
}};
constexpr QPoint kArrowStripStart{160, 662};
constexpr int kArrowStripStep = 34;

// What each whole-window picture shows. The fifth picture doubles as the selected look: a key
// with an assignment, the chosen profile and report rate; every other button looks disabled in
// it. Indicators show the normal picture when off and the hover picture when highlighted (bank
// B, the second key group of Flip).
enum class MainPicture { Normal, Hover, Pressed, Fifth, Off, On };

struct PictureFile {
    const char* name;
    MainPicture role;
};

constexpr std::array<PictureFile, 6> kStatePictures{{
    {"main_normal.jpg", MainPicture::Normal},
    {"main_over.jpg", MainPicture::Hover},
    {"main_down.jpg", MainPicture::Pressed},
    {"main_disable.jpg", MainPicture::Fifth},
    {"main_color0.jpg", MainPicture::Off},
    {"main_color1.jpg", MainPicture::On},
}};

bool IsKey(Face face) {
    return face == Face::KeyCap || face == Face::GKey;
}

bool IsIndicator(Face face) {
    return face == Face::LockIndicator || face == Face::BankIndicator ||
           face == Face::FlipIndicator;
}

bool IsChoice(Face face) {
    return face == Face::SelectableButton || face == Face::ReportRate;
}

Look FifthLook(Face face) {
    if (IsKey(face)) {
        return Look::Assigned;
    }
    return IsChoice(face) ? Look::Selected : Look::Disabled;
}

Look LookIn(MainPicture role, Face face) {
    switch (role) {
        case MainPicture::Normal:
            return Look::Rest;
        case MainPicture::Hover:
            return IsIndicator(face) ? Look::Lit : Look::Hover;
        case MainPicture::Pressed:
            return Look::Pressed;
        case MainPicture::Fifth:
            return FifthLook(face);
        case MainPicture::Off:
            return IsKey(face) || IsIndicator(face) ? Look::Unlit : Look::Rest;
        case MainPicture::On:
            if (IsKey(face) || IsIndicator(face)) {
                return Look::Lit;
            }
            return IsChoice(face) ? Look::Selected : Look::Rest;
    }
    return Look::Rest;
}

QRect ArrowVariantRect(std::size_t index) {
    const QRect button = MainControlRect("LEFT_ARROW");
    return QRect(kArrowStripStart + QPoint(static_cast<int>(index) * kArrowStripStep, 0),
                 button.size());
}

KeyboardGeometry Keyboard() {
    return KeyboardGeometry(kKeyboardPlate.topLeft() + QPoint(kPlatePadding, kPlatePadding));
}

void DrawChrome(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    DrawWindowBody(painter, kWindowSize, kTitleHeight);
    DrawPlate(painter, kKeyboardPlate, theme::kPlate);
    DrawPlate(painter, kLightingPanel, theme::kPanel);

    painter.setPen(QPen(theme::kDivider, 1.0));
    const int top = kLightingPanel.top() + 10;
    const int bottom = kLightingPanel.bottom() - 10;
    for (const int x : kPanelDividers) {
        painter.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
    }
    // A rule midway between the G keys and the main block sets them apart.
    const KeyboardGeometry keyboard = Keyboard();
    const int gRule = (keyboard.GKeyRect(1).right() + keyboard.CapRect(0, 0, 1, 1).left()) / 2;
    painter.drawLine(QPointF(gRule + 0.5, kKeyboardPlate.top() + 20),
                     QPointF(gRule + 0.5, kKeyboardPlate.bottom() - 20));
}

QImage ChromePicture() {
    QImage picture = BlankPicture(kWindowSize);
    QPainter painter(&picture);
    DrawChrome(painter);
    return picture;
}

// The window body with every face drawn `offset` from its control, in the look `lookOf` gives.
template <typename LookOf>
QImage WithFaces(const WindowSkin& window, QPoint offset, LookOf lookOf) {
    QImage picture = ChromePicture();
    QPainter painter(&picture);
    for (const Control& control : window.controls) {
        DrawFace(painter, control, control.rect.translated(offset), lookOf(control));
    }
    return picture;
}

// A whole-window picture: faces are drawn one pixel up and left of their controls, since each
// button shows its picture from (x - 1, y - 1).
QImage StatePicture(const WindowSkin& window, MainPicture role) {
    return WithFaces(window, QPoint(-1, -1),
                     [role](const Control& control) { return LookIn(role, control.face); });
}

// The background lies exactly under the controls.
QImage Background(const WindowSkin& window) {
    return WithFaces(window, QPoint(0, 0), [](const Control&) { return Look::Rest; });
}

QImage ArrowPicture() {
    QImage picture = ChromePicture();
    QPainter painter(&picture);
    for (std::size_t i = 0; i < kArrowVariants.size(); ++i) {
        const Control arrow{kArrowVariants[i].key,
                            ArrowVariantRect(i),
                            Face::Arrow,
                            kArrowVariants[i].glyph,
                            {},
                            {}};
        DrawFace(painter, arrow, arrow.rect, kArrowVariants[i].look);
    }
    return picture;
}

std::string MainIni(const WindowSkin& window) {
    IniText ini;
    ini.Comment("Main window of the default skin, drawn by skingen at build time.");
    ini.Section("SCREEN");
    ini.Value("Main", kBackgroundFile);
    ini.Value("Mask", kMaskFile);
    ini.Value("Link", kDefaultLink);
    ini.Section("BUTTONINFO");
    ini.Controls(window.controls);
    ini.Section("BUTTONINFO2");
    ini.Comment("Origins of the arrow pictures in Arrow.jpg; a face starts one pixel up and left.");
    for (std::size_t i = 0; i < kArrowVariants.size(); ++i) {
        ini.Rect(kArrowVariants[i].key, ArrowVariantRect(i).translated(1, 1));
    }
    return ini.Text();
}

}  // namespace

WindowSkin MainWindow() {
    WindowSkin window{kWindowSize, KeyboardControls(Keyboard())};
    for (const Placed& placed : kPlacedControls) {
        window.controls.push_back({placed.key, placed.rect, placed.face, placed.glyph,
                                   QString::fromUtf8(placed.legend), QString()});
    }
    return window;
}

QRect MainControlRect(std::string_view key) {
    for (const Placed& placed : kPlacedControls) {
        if (key == placed.key) {
            return placed.rect;
        }
    }
    return {};
}

QImage MainChrome() {
    return ChromePicture();
}

void WriteMainWindow(SkinFolder& folder) {
    const WindowSkin window = MainWindow();
    folder.SaveText("Main.ini", MainIni(window));
    folder.SavePicture(kBackgroundFile, Background(window));
    folder.SavePicture(kMaskFile, WindowMask(window.size));
    for (const PictureFile& file : kStatePictures) {
        folder.SavePicture(file.name, StatePicture(window, file.role));
    }
    folder.SavePicture(kArrowFile, ArrowPicture());
}

}  // namespace orvantix::skingen

#pragma once

#include <QComboBox>
#include <QPushButton>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "model/Lighting.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/ColourPickers.h"
#include "ui/controls/PictureToggle.h"

class QWidget;

namespace orvantix::skin {
class SkinLayout;
}
namespace orvantix::lang {
class LanguageTable;
}

namespace orvantix::ui {

// The lighting panel's control ids.
namespace panel_id {
inline constexpr int kTitle = 1171;
inline constexpr int kToggle = 1167;
inline constexpr int kEffectList = 1146;
inline constexpr int kBrightnessLabel = 1172;
inline constexpr int kBrightnessSlider = 1178;
inline constexpr int kSpeedLabel = 1166;
inline constexpr int kSpeedSlider = 1179;
inline constexpr int kDirectionLabel = 1148;
inline constexpr int kDirectionReversed = 1149;  // direction 255
inline constexpr int kDirectionNormal = 1150;    // direction 0
inline constexpr int kColourLabelA = 1151;
inline constexpr int kColourA = 1152;
inline constexpr int kMulticolourA = 1175;
inline constexpr int kMulticolourLabelA = 1176;
inline constexpr int kColourLabelB = 1154;
inline constexpr int kColourB = 1155;
inline constexpr int kMulticolourB = 1156;
inline constexpr int kMulticolourLabelB = 1173;
// Red, yellow, green, blue.
inline constexpr std::array<int, model::kColourChoices> kColourChoices{1194, 1195, 1196, 1197};
inline constexpr int kPaletteList = 1223;
inline constexpr std::array<int, model::kLamps> kLampLists{1224, 1225, 1226, 1227, 1228, 1229};
inline constexpr std::array<int, model::kLamps> kLampLabels{1199, 1200, 1201, 1202, 1203, 1205};
// The per-key brush: the page, the tool, the paint colour, filling every key.
inline constexpr int kSchemeLabel = 1230;
inline constexpr int kSchemeList = 1231;
inline constexpr int kToolLabel = 1163;
inline constexpr int kToolList = 1233;
inline constexpr int kPaintLabel = 1234;
inline constexpr int kPaintColour = 1235;
inline constexpr int kFillKeys = 1236;
// The report rate's label in the tool bar, and the fixed "RGB" beside the panel's title.
inline constexpr int kReportRateLabel = 1204;
inline constexpr int kRgbLabel = 1207;
// The heading of the lamp colours, and the base colour the brush restores.
inline constexpr int kLampsHeading = 1159;
inline constexpr int kBaseColourLabel = 1161;
}  // namespace panel_id

// The groups of panel controls that the effects show or hide together.
enum class PanelGroup {
    Always,  // title and toggle
    EffectList,
    Brightness,
    Speed,
    Direction,
    ColourChoice,
    ColourLabelA,
    ColourA,
    ColourB,
    Palette,
    Lamps,
    Brush,
};

// The lighting panel's controls on the main window: placed where the skin says, captioned from
// the language file, with the skin's pictures while the window shows. What they do is the
// panel's business.
class LightingPanelControls {
public:
    LightingPanelControls(QWidget& window, const skin::SkinLayout& layout);

    // Null for an id the panel does not have.
    QWidget* Control(int id) const;
    QComboBox& EffectList() const { return List(panel_id::kEffectList); }
    controls::BitmapSlider& Slider(int id) const;
    controls::PictureToggle& Picture(int id) const;
    controls::ColourButton& ColourButton(int id) const;
    QComboBox& List(int id) const;
    QPushButton& Button(int id) const;

    void ApplyTexts(const lang::LanguageTable& texts, std::size_t slot);
    // The base colour beside its caption.
    void ShowBaseColour(const QColor& colour);
    void LoadPictures(const std::filesystem::path& skinsFolder);
    void ReleasePictures();

    // Shows the controls of the groups `shown` accepts and hides the others; the title and the
    // toggle always show.
    void Show(const std::function<bool(PanelGroup)>& shown);
    // Selects `position` without telling anyone; none when the list is shorter.
    static void SetListPosition(QComboBox& list, int position);

private:
    void CaptionBaseColour();

    std::unordered_map<int, QWidget*> controls_;
    QString baseColourCaption_;
    QColor baseColour_;
};

}  // namespace orvantix::ui

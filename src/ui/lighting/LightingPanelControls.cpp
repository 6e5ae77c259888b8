/*
 * Builds the lighting panel's widgets from one fixed table, kControls, where each row gives an id,
 * a place in the skin, an optional caption key, a widget kind and a visibility group. The
 * constructor must run first. It makes every widget hidden on the window and records it in
 * controls_ by id, fills the colour and tool lists, and then shows only the Always group. After
 * that, the typed accessors look widgets up by id, ApplyTexts captions them, LoadPictures and
 * ReleasePictures swap their bitmaps, and Show switches whole groups on or off.
 */
#include "ui/lighting/LightingPanelControls.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/LanguageKeys.h"
#include "lang/LanguageTable.h"
#include "ui/controls/ControlLook.h"
#include "ui/controls/RgbColour.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::ui {
namespace {

namespace id = panel_id;

// The kind picks the widget class the constructor makes and whether the widget gets label styling,
// control styling or none.
enum class Kind { Label, Picture, Slider, ColourButton, ColourList, List, Button };

// The id keys controls_, and skinKey names the spot in the skin's button section. An empty
// labelKey makes ApplyTexts skip the row, and the group decides the row's visibility in Show.
struct PanelControl {
    int id;
    std::string_view skinKey;
    std::string_view labelKey;  // section LIGHT; none for controls without text
    Kind kind;
    PanelGroup group;
};

// The fixed text of the label beside the title: the same in every language.
constexpr char kRgbText[] = "RGB";

// Rows are made in this order. Only Label and Button rows may carry a labelKey, because ApplyTexts
// casts any non-label row with a caption to QPushButton. ColourLabelA is its own group, so an
// effect can show that caption without the colour A controls.
constexpr std::array<PanelControl, 46> kControls{{
    {id::kTitle, "CONTROL_DengStatic", lang::light::kTitle, Kind::Label, PanelGroup::Always},
    {id::kRgbLabel, "CONTROL_RGBStatic", {}, Kind::Label, PanelGroup::Always},
    {id::kReportRateLabel, "CONTROL_UsbStatic", lang::light::kReportRate, Kind::Label,
     PanelGroup::Always},
    {id::kToggle, "CONTROL_DengStaPic", {}, Kind::Picture, PanelGroup::Always},
    {id::kEffectList, "CONTROL_XGcombox", {}, Kind::List, PanelGroup::EffectList},
    {id::kBrightnessLabel, "CONTROL_LightStatic", lang::light::kBrightness, Kind::Label,
     PanelGroup::Brightness},
    {id::kBrightnessSlider, "CONTROL_LightSlider", {}, Kind::Slider, PanelGroup::Brightness},
    {id::kSpeedLabel, "CONTROL_SpeedStatic", lang::light::kSpeed, Kind::Label, PanelGroup::Speed},
    {id::kSpeedSlider, "CONTROL_SpeedSlider", {}, Kind::Slider, PanelGroup::Speed},
    {id::kDirectionLabel, "CONTROL_BLFXStatic", lang::light::kDirection, Kind::Label,
     PanelGroup::Direction},
    {id::kDirectionReversed, "CONTROL_BLFXLStaPic", {}, Kind::Picture, PanelGroup::Direction},
    {id::kDirectionNormal, "CONTROL_BLFXRStaPic", {}, Kind::Picture, PanelGroup::Direction},
    {id::kColourLabelA, "CONTROL_FYYSStatic", lang::light::kColour, Kind::Label,
     PanelGroup::ColourLabelA},
    {id::kColourA, "CONTROL_FYYSButton", {}, Kind::ColourButton, PanelGroup::ColourA},
    {id::kMulticolourA, "CONTROL_FYSJSStaPic", {}, Kind::Picture, PanelGroup::ColourA},
    {id::kMulticolourLabelA, "CONTROL_FYSJSStatic", lang::light::kMulticolour, Kind::Label,
     PanelGroup::ColourA},
    {id::kColourLabelB, "CONTROL_HXysStatic", lang::light::kColour, Kind::Label,
     PanelGroup::ColourB},
    {id::kColourB, "CONTROL_HXysButton", {}, Kind::ColourButton, PanelGroup::ColourB},
    {id::kMulticolourB, "CONTROL_HXsjsStaPic", {}, Kind::Picture, PanelGroup::ColourB},
    {id::kMulticolourLabelB, "CONTROL_HXsjsStatic", lang::light::kMulticolour, Kind::Label,
     PanelGroup::ColourB},
    {id::kColourChoices[0], "CONTROL_HONGPIC", {}, Kind::Picture, PanelGroup::ColourChoice},
    {id::kColourChoices[1], "CONTROL_HUANGPIC", {}, Kind::Picture, PanelGroup::ColourChoice},
    {id::kColourChoices[2], "CONTROL_LVPIC", {}, Kind::Picture, PanelGroup::ColourChoice},
    {id::kColourChoices[3], "CONTROL_LANPIC", {}, Kind::Picture, PanelGroup::ColourChoice},
    {id::kPaletteList, "CONTROL_ColorCombo", {}, Kind::ColourList, PanelGroup::Palette},
    {id::kLampLists[0], "CONTROL_UserColorCombo1", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampLists[1], "CONTROL_UserColorCombo2", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampLists[2], "CONTROL_UserColorCombo3", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampLists[3], "CONTROL_UserColorCombo4", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampLists[4], "CONTROL_UserColorCombo5", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampLists[5], "CONTROL_UserColorCombo6", {}, Kind::ColourList, PanelGroup::Lamps},
    {id::kLampsHeading, "CONTROL_ColorStatic", lang::light::kColour, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[0], "CONTROL_UserColorComboStatic1", lang::light::kLamp1, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[1], "CONTROL_UserColorComboStatic2", lang::light::kLamp2, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[2], "CONTROL_UserColorComboStatic3", lang::light::kLamp3, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[3], "CONTROL_UserColorComboStatic4", lang::light::kLamp4, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[4], "CONTROL_UserColorComboStatic5", lang::light::kLamp5, Kind::Label,
     PanelGroup::Lamps},
    {id::kLampLabels[5], "CONTROL_UserColorComboStatic6", lang::light::kLamp6, Kind::Label,
     PanelGroup::Lamps},
    {id::kSchemeLabel, "CONTROL_SchemeStatic", lang::light::kColourPage, Kind::Label,
     PanelGroup::Brush},
    {id::kSchemeList, "CONTROL_SchemeCombo", {}, Kind::List, PanelGroup::Brush},
    {id::kToolLabel, "CONTROL_BrushStatic", lang::light::kBrush, Kind::Label, PanelGroup::Brush},
    {id::kToolList, "CONTROL_BrushCombo", {}, Kind::List, PanelGroup::Brush},
    {id::kPaintLabel, "CONTROL_PaintStatic", lang::light::kPaint, Kind::Label, PanelGroup::Brush},
    {id::kPaintColour, "CONTROL_PaintButton", {}, Kind::ColourButton, PanelGroup::Brush},
    {id::kFillKeys, "CONTROL_FillButton", lang::light::kFillAllKeys, Kind::Button,
     PanelGroup::Brush},
    {id::kBaseColourLabel, "CONTROL_JColorStatic", {}, Kind::Label, PanelGroup::Brush},
}};

// The bitmap file names, relative to the skins folder, for one picture toggle's released and
// pressed faces.
struct Pictures {
    int id;
    std::string_view released;
    std::string_view pressed;
};

// These are the nine Picture rows of kControls; Picture() static_casts each id to PictureToggle.
// Both multicolour toggles share the same files.
constexpr std::array<Pictures, 9> kPictures{{
    {id::kToggle, "dengup.bmp", "dengdown.bmp"},
    {id::kDirectionReversed, "kuosan.bmp", "kuosandown.bmp"},
    {id::kDirectionNormal, "julong.bmp", "julongdown.bmp"},
    {id::kMulticolourA, "sjsup.bmp", "sjsdown.bmp"},
    {id::kMulticolourB, "sjsup.bmp", "sjsdown.bmp"},
    {id::kColourChoices[0], "hong.bmp", "hongok.bmp"},
    {id::kColourChoices[1], "huang.bmp", "huangok.bmp"},
    {id::kColourChoices[2], "lv.bmp", "lvok.bmp"},
    {id::kColourChoices[3], "lan.bmp", "lanok.bmp"},
}};

// The brightness slider's faces are 0.bmp..4.bmp, the speed slider's 5.bmp..9.bmp.
constexpr int kSpeedFirstFace = model::kSliderPositions;

// The brush tools in the tool list's order.
constexpr std::array<std::string_view, 2> kToolTexts{lang::light::kPaintColour,
                                                     lang::light::kRestoreBaseColour};

// The swatches keep the model array's order, so position i in a colour list stands for colours[i].
template <std::size_t N>
std::vector<QColor> Swatches(const std::array<model::Rgb, N>& colours) {
    std::vector<QColor> swatches;
    for (const model::Rgb& colour : colours) {
        swatches.push_back(ToQColor(colour));
    }
    return swatches;
}

// A file that cannot be read gives a null QPixmap, not an error.
QPixmap Bitmap(const std::filesystem::path& folder, std::string_view name) {
    return QPixmap(QString::fromStdString((folder / name).string()));
}

// A control of `row` on `window`, hidden, where the skin puts it.
template <class Control, class... Arguments>
Control& Add(std::unordered_map<int, QWidget*>& made, QWidget& window,
             const skin::SkinLayout& layout, const PanelControl& row, Arguments... arguments) {
    // The window is the parent, so the window deletes the widget; controls_ only points at it.
    // Extra arguments come before the parent, for example the slider's maximum.
    auto* control = new Control(arguments..., &window);
    layout.PlaceControl(*control, skin::kButtonSection, row.skinKey);
    // The widget stays hidden until Show decides, so the skin's placement never flashes unwanted
    // controls.
    control->hide();
    // A repeated id would replace the earlier pointer, leaving the earlier widget on the window
    // but unreachable.
    made[row.id] = control;
    return *control;
}

}  // namespace

LightingPanelControls::LightingPanelControls(QWidget& window, const skin::SkinLayout& layout) {
    for (const PanelControl& control : kControls) {
        QWidget* made = nullptr;
        switch (control.kind) {
            case Kind::Label:
                made = &Add<QLabel>(controls_, window, layout, control);
                controls::StyleLabel(*made, controls::kLabelPoints);
                break;
            case Kind::Picture:
                made = &Add<controls::PictureToggle>(controls_, window, layout, control);
                break;
            case Kind::List:
                made = &Add<QComboBox>(controls_, window, layout, control);
                break;
            case Kind::Slider:
                // The slider's maximum is one less than the number of positions: with the five
                // faces 0.bmp..4.bmp it runs from 0 to 4.
                made = &Add<controls::BitmapSlider>(controls_, window, layout, control,
                                                    model::kSliderPositions - 1);
                break;
            case Kind::ColourButton:
                made = &Add<controls::ColourButton>(controls_, window, layout, control);
                break;
            case Kind::ColourList:
                made = &Add<controls::ColourList>(controls_, window, layout, control);
                break;
            case Kind::Button:
                made = &Add<QPushButton>(controls_, window, layout, control);
                break;
        }
        // Lists, colour buttons, colour lists and push buttons get control styling at 90% of the
        // label size. Pictures and sliders draw their own bitmaps and get no styling.
        if (control.kind != Kind::Label && control.kind != Kind::Picture &&
            control.kind != Kind::Slider) {
            controls::StyleControl(*made, controls::kLabelPoints * 0.9);
        }
    }
    // The swatches are set once here and never change with language or skin.
    static_cast<controls::ColourList&>(List(id::kPaletteList))
        .SetColours(Swatches(model::kPaletteColours));
    for (const int lamp : id::kLampLists) {
        static_cast<controls::ColourList&>(List(lamp)).SetColours(Swatches(model::kLampColours));
    }
    // These two empty items exist so that ApplyTexts has positions 0 and 1 to caption. Without
    // them its setItemText calls would find no items.
    List(id::kToolList).addItems({QString(), QString()});
    // "RGB" is the same in every language, so it is set once here and not in ApplyTexts.
    static_cast<QLabel&>(*Control(id::kRgbLabel)).setText(QString::fromLatin1(kRgbText));
    // A predicate that rejects every group leaves only the title, toggle and the other Always rows
    // showing.
    Show([](PanelGroup) { return false; });
}

// Only this accessor tolerates an unknown id. The others use at(), which throws std::out_of_range,
// and static_cast, which trusts that the row's kind matches.
QWidget* LightingPanelControls::Control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

controls::BitmapSlider& LightingPanelControls::Slider(int controlId) const {
    return static_cast<controls::BitmapSlider&>(*controls_.at(controlId));
}

controls::PictureToggle& LightingPanelControls::Picture(int controlId) const {
    return static_cast<controls::PictureToggle&>(*controls_.at(controlId));
}

controls::ColourButton& LightingPanelControls::ColourButton(int controlId) const {
    return static_cast<controls::ColourButton&>(*controls_.at(controlId));
}

QComboBox& LightingPanelControls::List(int controlId) const {
    return static_cast<QComboBox&>(*controls_.at(controlId));
}

QPushButton& LightingPanelControls::Button(int controlId) const {
    return static_cast<QPushButton&>(*controls_.at(controlId));
}

// Recaptions every row that has a labelKey, the tool list entries, and the colour buttons' two
// extra choices, all in language slot `slot`.
void LightingPanelControls::ApplyTexts(const lang::LanguageTable& texts, std::size_t slot) {
    const auto text = [&](std::string_view key) {
        return QString::fromStdString(texts.LookupLightText(key, slot));
    };
    for (const PanelControl& control : kControls) {
        if (control.labelKey.empty()) {
            continue;
        }
        // The runtime cast tells labels from the Fill button, the only Button row with a caption.
        if (auto* label = qobject_cast<QLabel*>(Control(control.id))) {
            label->setText(text(control.labelKey));
        } else {
            Button(control.id).setText(text(control.labelKey));
        }
    }
    // Tool captions follow kToolTexts' order, matching the two items added in the constructor.
    for (std::size_t tool = 0; tool < kToolTexts.size(); ++tool) {
        List(id::kToolList).setItemText(static_cast<int>(tool), text(kToolTexts[tool]));
    }
    for (const int button : {id::kColourA, id::kColourB, id::kPaintColour}) {
        ColourButton(button).SetTexts(text(lang::light::kAutomatic),
                                      text(lang::light::kMoreColours));
    }
    // The caption is kept so that ShowBaseColour can rebuild the label later without the language
    // table.
    baseColourCaption_ = text(lang::light::kBaseColour);
    CaptionBaseColour();
}

void LightingPanelControls::ShowBaseColour(const QColor& colour) {
    baseColour_ = colour;
    CaptionBaseColour();
}

// A square of the colour after the caption; a grey edge keeps a black one visible on the panel.
void LightingPanelControls::CaptionBaseColour() {
    auto& label = static_cast<QLabel&>(*Control(id::kBaseColourLabel));
    // Rich text is needed for the coloured square. That is also why the caption is HTML-escaped: a
    // '<' or '&' in a translation would otherwise be read as markup.
    label.setTextFormat(Qt::RichText);
    QString text = baseColourCaption_.toHtmlEscaped();
    // A default QColor is invalid, so before the first ShowBaseColour the label holds the caption
    // alone.
    if (baseColour_.isValid()) {
        text += QStringLiteral(
                    " <span style=\"background-color:#808080\">&nbsp;<span "
                    "style=\"color:%1\">&#9632;</span>&nbsp;</span>")
                    .arg(baseColour_.name());
    }
    label.setText(text);
}

// Loads both faces for each picture toggle, then one face per position for each slider, from the
// skins folder.
void LightingPanelControls::LoadPictures(const std::filesystem::path& skinsFolder) {
    for (const Pictures& pictures : kPictures) {
        Picture(pictures.id)
            .SetPictures(Bitmap(skinsFolder, pictures.released),
                         Bitmap(skinsFolder, pictures.pressed));
    }
    // The brightness faces start at 0 and the speed faces at kSpeedFirstFace. For example, speed
    // position 2 reads (5 + 2) = "7.bmp".
    for (const auto& [slider, first] :
         {std::pair{id::kBrightnessSlider, 0}, std::pair{id::kSpeedSlider, kSpeedFirstFace}}) {
        std::vector<QPixmap> faces;
        for (int position = 0; position < model::kSliderPositions; ++position) {
            faces.push_back(Bitmap(skinsFolder, std::to_string(first + position) + ".bmp"));
        }
        Slider(slider).SetFaces(std::move(faces));
    }
}

// Empty pixmaps and empty face lists drop every bitmap this class set, while the widgets
// themselves stay.
void LightingPanelControls::ReleasePictures() {
    for (const Pictures& pictures : kPictures) {
        Picture(pictures.id).SetPictures({}, {});
    }
    Slider(id::kBrightnessSlider).SetFaces({});
    Slider(id::kSpeedSlider).SetFaces({});
}

// Always rows show without asking the predicate. Every other row calls it, so a group with several
// rows is asked once per row.
void LightingPanelControls::Show(const std::function<bool(PanelGroup)>& shown) {
    for (const PanelControl& control : kControls) {
        // Control cannot be null here, since the constructor added every row of the table.
        Control(control.id)
            ->setVisible(control.group == PanelGroup::Always || shown(control.group));
    }
}

// The blocker suppresses currentIndexChanged, so handlers don't take the change for a user pick. A
// position outside the list, such as 7 in a three-item list or -2, becomes -1, which clears the
// selection.
void LightingPanelControls::SetListPosition(QComboBox& list, int position) {
    const QSignalBlocker quiet(&list);
    list.setCurrentIndex(position >= 0 && position < list.count() ? position : -1);
}

}  // namespace orvantix::ui

/*
 * Builds and drives the lighting panel: a table of skin-placed controls (labels, picture toggles,
 * bitmap sliders, lists and colour buttons) that show the LightingController's working view and
 * send the user's changes. Each user action edits the working view's state at once, updates the
 * affected controls, and posts a write through LightingWrites. While writes are pending the
 * controller holds loads back. OnSettled then takes the view the writes left, merges its brush
 * part, or reloads after a failed write. Which controls show depends on the selected effect code
 * through kVisibility, and on whether the panel was just opened, loaded or changed by a selection.
 */
#include "ui/main/LightingPanel.h"

#include <QSignalBlocker>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "ui/controls/ControlLook.h"
#include "ui/lang/LanguageKeys.h"
#include "ui/lang/LanguageTable.h"
#include "ui/main/KeyboardPicture.h"
#include "ui/skin/SkinLayout.h"

namespace orvantix::ui {
namespace {

namespace id = panel_id;

// Which effects show a control, by the control's group.
enum class Group {
    Always,  // title and toggle
    Effect,  // effect list, brightness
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

// Picks which widget class Build creates for a row.
enum class Kind { Label, Picture, EffectList, Slider, ColourButton, ColourList, List, Button };

// One row per control; the id is also the key in controls_ and labelKeys_.
struct PanelControl {
    int id;
    std::string_view skinKey;
    std::string_view labelKey;  // section LIGHT; none for controls without text
    Kind kind;
    Group group;
};

// Build creates the controls in this order, and Add looks a row up by id, so each id should appear
// exactly once.
constexpr std::array<PanelControl, 42> kControls{{
    {id::kTitle, "CONTROL_DengStatic", lang::LightKey("Deng"), Kind::Label, Group::Always},
    {id::kToggle, "CONTROL_DengStaPic", {}, Kind::Picture, Group::Always},
    {id::kEffectList, "CONTROL_XGcombox", {}, Kind::EffectList, Group::Effect},
    {id::kBrightnessLabel, "CONTROL_LightStatic", lang::LightKey("Light"), Kind::Label,
     Group::Effect},
    {id::kBrightnessSlider, "CONTROL_LightSlider", {}, Kind::Slider, Group::Effect},
    {id::kSpeedLabel, "CONTROL_SpeedStatic", lang::LightKey("Speed"), Kind::Label, Group::Speed},
    {id::kSpeedSlider, "CONTROL_SpeedSlider", {}, Kind::Slider, Group::Speed},
    {id::kDirectionLabel, "CONTROL_BLFXStatic", lang::LightKey("FX"), Kind::Label,
     Group::Direction},
    {id::kDirectionReversed, "CONTROL_BLFXLStaPic", {}, Kind::Picture, Group::Direction},
    {id::kDirectionNormal, "CONTROL_BLFXRStaPic", {}, Kind::Picture, Group::Direction},
    {id::kColourLabelA, "CONTROL_FYYSStatic", lang::LightKey("Color"), Kind::Label,
     Group::ColourLabelA},
    {id::kColourA, "CONTROL_FYYSButton", {}, Kind::ColourButton, Group::ColourA},
    {id::kMulticolourA, "CONTROL_FYSJSStaPic", {}, Kind::Picture, Group::ColourA},
    {id::kMulticolourLabelA, "CONTROL_FYSJSStatic", lang::LightKey("DC"), Kind::Label,
     Group::ColourA},
    {id::kColourLabelB, "CONTROL_HXysStatic", lang::LightKey("Color"), Kind::Label, Group::ColourB},
    {id::kColourB, "CONTROL_HXysButton", {}, Kind::ColourButton, Group::ColourB},
    {id::kMulticolourB, "CONTROL_HXsjsStaPic", {}, Kind::Picture, Group::ColourB},
    {id::kMulticolourLabelB, "CONTROL_HXsjsStatic", lang::LightKey("DC"), Kind::Label,
     Group::ColourB},
    {id::kColourChoices[0], "CONTROL_HONGPIC", {}, Kind::Picture, Group::ColourChoice},
    {id::kColourChoices[1], "CONTROL_HUANGPIC", {}, Kind::Picture, Group::ColourChoice},
    {id::kColourChoices[2], "CONTROL_LVPIC", {}, Kind::Picture, Group::ColourChoice},
    {id::kColourChoices[3], "CONTROL_LANPIC", {}, Kind::Picture, Group::ColourChoice},
    {id::kPaletteList, "CONTROL_ColorCombo", {}, Kind::ColourList, Group::Palette},
    {id::kLampLists[0], "CONTROL_UserColorCombo1", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLists[1], "CONTROL_UserColorCombo2", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLists[2], "CONTROL_UserColorCombo3", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLists[3], "CONTROL_UserColorCombo4", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLists[4], "CONTROL_UserColorCombo5", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLists[5], "CONTROL_UserColorCombo6", {}, Kind::ColourList, Group::Lamps},
    {id::kLampLabels[0], "CONTROL_UserColorComboStatic1", lang::LightKey("UserDeng1"), Kind::Label,
     Group::Lamps},
    {id::kLampLabels[1], "CONTROL_UserColorComboStatic2", lang::LightKey("UserDeng2"), Kind::Label,
     Group::Lamps},
    {id::kLampLabels[2], "CONTROL_UserColorComboStatic3", lang::LightKey("UserDeng3"), Kind::Label,
     Group::Lamps},
    {id::kLampLabels[3], "CONTROL_UserColorComboStatic4", lang::LightKey("UserDeng4"), Kind::Label,
     Group::Lamps},
    {id::kLampLabels[4], "CONTROL_UserColorComboStatic5", lang::LightKey("UserDeng5"), Kind::Label,
     Group::Lamps},
    {id::kLampLabels[5], "CONTROL_UserColorComboStatic6", lang::LightKey("UserDeng6"), Kind::Label,
     Group::Lamps},
    {id::kSchemeLabel, "CONTROL_SchemeStatic", lang::LightKey("Scheme"), Kind::Label, Group::Brush},
    {id::kSchemeList, "CONTROL_SchemeCombo", {}, Kind::List, Group::Brush},
    {id::kToolLabel, "CONTROL_BrushStatic", lang::LightKey("Tool"), Kind::Label, Group::Brush},
    {id::kToolList, "CONTROL_BrushCombo", {}, Kind::List, Group::Brush},
    {id::kPaintLabel, "CONTROL_PaintStatic", lang::LightKey("Paint"), Kind::Label, Group::Brush},
    {id::kPaintColour, "CONTROL_PaintButton", {}, Kind::ColourButton, Group::Brush},
    {id::kFillKeys, "CONTROL_FillButton", lang::LightKey("Fill"), Kind::Button, Group::Brush},
}};

// Sets bit `code` for each listed code: Codes({1, 3}) is 0b1010. Every code must be below 64,
// since shifting by 64 or more is undefined.
constexpr std::uint64_t Codes(std::initializer_list<int> codes) {
    std::uint64_t mask = 0;
    for (const int code : codes) {
        mask |= std::uint64_t{1} << code;
    }
    return mask;
}

// Codes of 64 and above are reported as absent instead of shifting past the mask's width.
constexpr bool Has(std::uint64_t codes, std::uint8_t code) {
    return code < 64 && (codes >> code & 1U) != 0;
}

// The effects that show each group besides the effect list and brightness: always, after a load
// as well, and instead when the panel has just been opened (none: as always).
struct Visibility {
    Group group;
    std::uint64_t codes;
    // Added to `codes` only when shown after a load.
    std::uint64_t afterLoad;
    // Replaces `codes` just after opening, but only when it is not kNone.
    std::uint64_t justOpened;
};

// Zero, which ShowVisible reads as no replacement for justOpened.
constexpr std::uint64_t kNone = 0;

// Example: ColourB shows for effect 10 always and for effect 15 only after a load. ColourLabelA
// shows for 3 and 16, but just after opening only for 16.
constexpr std::array<Visibility, 9> kVisibility{{
    {Group::Speed, Codes({1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 32}), kNone, kNone},
    {Group::Direction, Codes({18}), kNone, kNone},
    {Group::ColourChoice, Codes({17}), kNone, kNone},
    {Group::ColourLabelA, Codes({3, 16}), kNone, Codes({16})},
    {Group::ColourA, Codes({16}), kNone, kNone},
    {Group::ColourB, Codes({10}), Codes({15}), kNone},
    {Group::Palette, Codes({3}), kNone, kNone},
    {Group::Lamps, Codes({model::kPerKeyEffect}), kNone, kNone},
    {Group::Brush, Codes({model::kPerKeyEffect}), kNone, kNone},
}};

// The released and pressed bitmaps of a picture toggle, as file names in the skins folder.
struct Pictures {
    int id;
    std::string_view released;
    std::string_view pressed;
};

// Both multicolour toggles use the same pair of files.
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
constexpr std::array<std::string_view, 2> kToolTexts{lang::LightKey("ToolPaint"),
                                                     lang::LightKey("ToolBase")};

// Labels use this size, and the other styled controls get 90% of it, about 9.72 points.
constexpr double kLabelPoints = 10.8;

// Built from the three channels; QColor's alpha defaults to opaque.
QColor ToQColor(model::Rgb colour) {
    return {colour.red, colour.green, colour.blue};
}

// QColor channels are 0..255, so the narrowing casts keep each value; alpha is dropped.
model::Rgb ToRgb(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

template <std::size_t N>
std::vector<QColor> Swatches(const std::array<model::Rgb, N>& colours) {
    std::vector<QColor> swatches;
    for (const model::Rgb& colour : colours) {
        swatches.push_back(ToQColor(colour));
    }
    return swatches;
}

// A missing file gives a null QPixmap rather than an error.
QPixmap Bitmap(const std::filesystem::path& folder, std::string_view name) {
    return QPixmap(QString::fromStdString((folder / name).string()));
}

// Discards the setter's bool and yields an empty LightingWrite.
model::LightingWrite NothingSent(bool) {
    return std::nullopt;
}

}  // namespace

LightingPanel::LightingPanel(QWidget& window, const skin::SkinLayout& layout,
                             const lang::LanguageTable& texts, session::KeyboardSession& session,
                             WindowHandle handle, MessageRouter& router, KeyboardPicture& picture,
                             LightingController& lighting, Window host)
    : texts_(texts),
      handle_(handle),
      picture_(picture),
      lighting_(lighting),
      writes_(session, handle, router),
      host_(std::move(host)) {
    // Build must run before Connect, which looks controls up by id.
    Build(window, layout);
    Connect();
    router.On(msg::kSlider, [this](const WindowMessage& m) { return OnSlider(m); });
    // Writes report back here once they have settled.
    writes_.OnSettled([this](const LightingView& view, bool failed) { OnSettled(view, failed); });
    // While writes are pending, the controller holds loads back instead of overwriting the working
    // view, and OnSettled resolves them later.
    lighting_.HoldWhile([this] { return writes_.Pending(); });
    // Before the first load this leaves only the title and a disabled toggle.
    Refresh();
}

template <class Control>
Control& LightingPanel::Add(QWidget& window, const skin::SkinLayout& layout, int controlId) {
    // Parented to the window, which owns it; controls_ holds raw pointers.
    auto* control = new Control(&window);
    const auto row = std::find_if(kControls.begin(), kControls.end(),
                                  [controlId](const PanelControl& c) { return c.id == controlId; });
    layout.PlaceControl(*control, skin::kButtonSection, row->skinKey);
    // Every control starts hidden until ShowVisible or Build decides otherwise.
    control->hide();
    controls_[controlId] = control;
    return *control;
}

void LightingPanel::Build(QWidget& window, const skin::SkinLayout& layout) {
    const QString look = controls::SkinStyleSheet();
    for (const PanelControl& control : kControls) {
        QWidget* made = nullptr;
        switch (control.kind) {
            case Kind::Label:
                made = &Add<QLabel>(window, layout, control.id);
                controls::StyleLabel(*made, kLabelPoints);
                break;
            case Kind::Picture:
                made = &Add<controls::PictureToggle>(window, layout, control.id);
                break;
            case Kind::EffectList:
            case Kind::List:
                made = &Add<QComboBox>(window, layout, control.id);
                break;
            case Kind::Slider:
                // Sliders are made directly because BitmapSlider takes its top position in its
                // constructor: kSliderPositions - 1, which is 4 for the five faces 0.bmp..4.bmp.
                made = new controls::BitmapSlider(model::kSliderPositions - 1, &window);
                layout.PlaceControl(*made, skin::kButtonSection, control.skinKey);
                made->hide();
                controls_[control.id] = made;
                break;
            case Kind::ColourButton:
                made = &Add<controls::ColourButton>(window, layout, control.id);
                break;
            case Kind::ColourList:
                made = &Add<controls::ColourList>(window, layout, control.id);
                break;
            case Kind::Button:
                made = &Add<QPushButton>(window, layout, control.id);
                break;
        }
        // Lists, colour controls and the push button get the skin style sheet and the smaller
        // dialog font.
        if (control.kind != Kind::Label && control.kind != Kind::Picture &&
            control.kind != Kind::Slider) {
            made->setStyleSheet(look);
            made->setFont(controls::DialogFont(kLabelPoints * 0.9));
        }
        if (!control.labelKey.empty()) {
            // Only rows with a label key get text from ApplyTexts.
            labelKeys_[control.id] = control.labelKey;
        }
    }
    // Kept as a pointer because SelectedEffect, ShowEffects and Connect all use the effect list.
    effectList_ = &List(id::kEffectList);
    static_cast<controls::ColourList&>(List(id::kPaletteList))
        .SetColours(Swatches(model::kPaletteColours));
    for (const int lamp : id::kLampLists) {
        static_cast<controls::ColourList&>(List(lamp)).SetColours(Swatches(model::kLampColours));
    }
    // Two empty items, one per brush tool, so ApplyTexts only has to set their texts; the count
    // must match kToolTexts.
    List(id::kToolList).addItems({QString(), QString()});
    // Title and toggle form the Always group and stay shown, while everything else waits for
    // ShowVisible.
    controls_[id::kTitle]->show();
    controls_[id::kToggle]->show();
}

void LightingPanel::Connect() {
    connect(&Picture(id::kToggle), &QAbstractButton::clicked, this, [this] { Toggle(); });
    // Index changes while showing_ is set are not treated as user choices.
    connect(effectList_, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (!showing_) {
            OnEffectSelected(position);
        }
    });
    for (const int slider : {id::kBrightnessSlider, id::kSpeedSlider}) {
        connect(&Slider(slider), &controls::BitmapSlider::PositionChanged, this,
                [this, slider](int position) {
                    // Slider moves travel as a window message, with the slider id in wParam and
                    // the position in lParam, and OnSlider handles them through the router.
                    SendWindowMessage(handle_, msg::kSlider, static_cast<WParam>(slider), position);
                });
    }
    connect(&Picture(id::kDirectionReversed), &QAbstractButton::clicked, this,
            [this] { SetDirection(model::kDirectionReversed); });
    connect(&Picture(id::kDirectionNormal), &QAbstractButton::clicked, this,
            [this] { SetDirection(model::kDirectionNormal); });
    for (const int button : {id::kColourA, id::kColourB}) {
        connect(&ColourButton(button), &controls::ColourButton::ColourChosen, this,
                [this, button](const QColor& colour) { OnColourChosen(button, colour); });
    }
    for (const int toggle : {id::kMulticolourA, id::kMulticolourB}) {
        connect(&Picture(toggle), &QAbstractButton::clicked, this,
                [this] { OnMulticolourToggled(); });
    }
    for (int choice = 0; choice < model::kColourChoices; ++choice) {
        connect(&Picture(id::kColourChoices[static_cast<std::size_t>(choice)]),
                &QAbstractButton::clicked, this, [this, choice] { SetColourChoice(choice); });
    }
    // Shared wrapper for lists: it skips changes while showing_ is set, and the -1 index a cleared
    // list reports.
    const auto onList = [this](int listId, auto handler) {
        connect(&List(listId), &QComboBox::currentIndexChanged, this,
                [this, handler](int position) {
                    if (!showing_ && position >= 0) {
                        handler(position);
                    }
                });
    };
    onList(id::kPaletteList, [this](int position) { SetPaletteColour(position); });
    // Lamps are numbered from 1 for the model but stored from 0 in kLampLists.
    for (int lamp = 1; lamp <= model::kLamps; ++lamp) {
        onList(id::kLampLists[static_cast<std::size_t>(lamp - 1)],
               [this, lamp](int position) { SetLampColour(lamp, position); });
    }
    onList(id::kSchemeList, [this](int page) { SelectSchemePage(page); });
    onList(id::kToolList, [this](int tool) { SetBrushTool(tool); });
    connect(&ColourButton(id::kPaintColour), &controls::ColourButton::ColourChosen, this,
            [this](const QColor& colour) { SetPaintColour(colour); });
    // The fill control is the only QPushButton in the table, so it is cast from the map here.
    connect(static_cast<QPushButton*>(controls_.at(id::kFillKeys)), &QPushButton::clicked, this,
            [this] { FillKeys(); });
}

// Null for an id the panel does not have.
QWidget* LightingPanel::Control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

// This accessor and the next three trust the table: the id must have been built with the matching
// Kind, and at() throws for an unknown id.
controls::BitmapSlider& LightingPanel::Slider(int controlId) const {
    return static_cast<controls::BitmapSlider&>(*controls_.at(controlId));
}

controls::PictureToggle& LightingPanel::Picture(int controlId) const {
    return static_cast<controls::PictureToggle&>(*controls_.at(controlId));
}

controls::ColourButton& LightingPanel::ColourButton(int controlId) const {
    return static_cast<controls::ColourButton&>(*controls_.at(controlId));
}

QComboBox& LightingPanel::List(int controlId) const {
    return static_cast<QComboBox&>(*controls_.at(controlId));
}

// Points into the controller's working view, so edits made through it change what Current()
// returns; null before the first load.
model::LightingState* LightingPanel::State() const {
    LightingView* view = lighting_.Working();
    return view == nullptr ? nullptr : &view->state;
}

bool LightingPanel::IsOpen() const {
    const model::LightingState* state = State();
    return state != nullptr && state->panelEnabled;
}

// Maps the list position to a code through offered_, which holds the codes in list order. The
// position -1 or one past the list gives nullopt.
std::optional<std::uint8_t> LightingPanel::SelectedEffect() const {
    const int position = effectList_->currentIndex();
    if (position < 0 || static_cast<std::size_t>(position) >= offered_.size()) {
        return std::nullopt;
    }
    return offered_[static_cast<std::size_t>(position)];
}

void LightingPanel::ApplyTexts(const lang::LanguageTable& texts, std::size_t slot) {
    for (const auto& [controlId, key] : labelKeys_) {
        const QString text = QString::fromStdString(texts.LookupLightText(key, slot));
        // Each label-key row is either a QLabel or the Fill QPushButton; qobject_cast picks the
        // setter that applies.
        if (auto* label = qobject_cast<QLabel*>(controls_.at(controlId))) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QPushButton*>(controls_.at(controlId))) {
            button->setText(text);
        }
    }
    for (std::size_t tool = 0; tool < kToolTexts.size(); ++tool) {
        List(id::kToolList)
            .setItemText(static_cast<int>(tool),
                         QString::fromStdString(texts.LookupLightText(kToolTexts[tool], slot)));
    }
    const QString automatic =
        QString::fromStdString(texts.LookupLightText(lang::LightKey("ColorAuto"), slot));
    const QString other =
        QString::fromStdString(texts.LookupLightText(lang::LightKey("ColorOther"), slot));
    for (const int button : {id::kColourA, id::kColourB, id::kPaintColour}) {
        ColourButton(button).SetTexts(automatic, other);
    }
    // Effect names are looked up by the code as decimal text, e.g. code 16 uses key "16".
    for (std::size_t position = 0; position < offered_.size(); ++position) {
        effectList_->setItemText(
            static_cast<int>(position),
            QString::fromStdString(texts.LookupModeText(std::to_string(offered_[position]), slot)));
    }
}

void LightingPanel::LoadPictures(const std::filesystem::path& skinsFolder) {
    for (const Pictures& pictures : kPictures) {
        Picture(pictures.id)
            .SetPictures(Bitmap(skinsFolder, pictures.released),
                         Bitmap(skinsFolder, pictures.pressed));
    }
    for (const auto& [slider, first] :
         {std::pair{id::kBrightnessSlider, 0}, std::pair{id::kSpeedSlider, kSpeedFirstFace}}) {
        std::vector<QPixmap> faces;
        for (int position = 0; position < model::kSliderPositions; ++position) {
            // For the speed slider, position 2 loads 7.bmp (5 + 2).
            faces.push_back(Bitmap(skinsFolder, std::to_string(first + position) + ".bmp"));
        }
        Slider(slider).SetFaces(std::move(faces));
    }
}

void LightingPanel::ReleasePictures() {
    // Empty pictures and empty face lists let the panel's controls drop their bitmaps.
    for (const Pictures& pictures : kPictures) {
        Picture(pictures.id).SetPictures({}, {});
    }
    Slider(id::kBrightnessSlider).SetFaces({});
    Slider(id::kSpeedSlider).SetFaces({});
}

// Before the first load only the title and the toggle show, and the toggle does nothing.
void LightingPanel::Refresh() {
    const std::optional<LightingView>& current = lighting_.Current();
    // Enabled only once a load exists; Toggle also does nothing without a state.
    Picture(id::kToggle).setEnabled(current.has_value());
    controls_.at(id::kTitle)->setEnabled(current.has_value());
    if (!current) {
        HideControls();
        return;
    }
    // Not null here, because Current() has a value.
    LightingView& view = *lighting_.Working();
    model::LightingState& state = view.state;
    // ShowEffects refills offered_, which SelectedEffect below depends on, so it must run first.
    ShowEffects(view);
    ShowSliders(state);
    ShowColours(state);
    // Can change the state: an out-of-range colour choice is reset there.
    ShowColourChoice(state);
    ShowDirection(state);
    ShowLists(state);
    ShowBrush(view);
    Picture(id::kToggle).SetPressed(state.panelEnabled);
    if (state.panelEnabled) {
        ShowVisible(SelectedEffect(), Shown::AfterLoad);
    } else {
        HideControls();
    }
}

void LightingPanel::ShowEffects(const LightingView& view) {
    // Blocking signals keeps the clear and refill from being reported as user selections.
    const QSignalBlocker quiet(effectList_);
    effectList_->clear();
    offered_ = model::OfferedEffects(view.effects);
    for (const std::uint8_t code : offered_) {
        effectList_->addItem(QString::fromStdString(texts_.LookupModeText(std::to_string(code))));
    }
    const std::optional<std::uint8_t> code =
        model::EffectFromRecord(view.state.mode, view.state.direction);
    // When the record names no known effect the list shows nothing selected; otherwise
    // PositionOfEffect gives the position for the code.
    effectList_->setCurrentIndex(code ? model::PositionOfEffect(view.effects, *code) : -1);
}

void LightingPanel::ShowSliders(const model::LightingState& state) {
    Slider(id::kBrightnessSlider).SetPosition(model::BrightnessSliderPosition(state.brightness));
    // The speed slider is the reverse of the speed; OnSlider maps position p to kMaxSpeed - p.
    Slider(id::kSpeedSlider).SetPosition(model::SpeedSliderPosition(state.speed));
}

void LightingPanel::ShowColours(const model::LightingState& state) {
    for (const int button : {id::kColourA, id::kColourB}) {
        ColourButton(button).SetColour(ToQColor(state.colour));
    }
    Picture(id::kMulticolourA).SetPressed(state.multicolour);
    Picture(id::kMulticolourB).SetPressed(state.multicolour);
}

void LightingPanel::ShowColourChoice(model::LightingState& state) {
    // An out-of-range choice, e.g. 4 with four choices, is reset to 0 in the state itself and not
    // only on screen.
    if (state.colourChoice >= model::kColourChoices) {
        state.colourChoice = 0;
    }
    for (std::size_t choice = 0; choice < id::kColourChoices.size(); ++choice) {
        Picture(id::kColourChoices[choice]).SetPressed(choice == state.colourChoice);
    }
}

void LightingPanel::ShowDirection(const model::LightingState& state) {
    const bool reversed = state.direction == model::kDirectionReversed;
    Picture(id::kDirectionReversed).SetPressed(reversed);
    Picture(id::kDirectionNormal).SetPressed(!reversed);
}

void LightingPanel::SetListPosition(QComboBox& list, int position) {
    const QSignalBlocker quiet(&list);
    // A position past the list, e.g. 7 in a six-item list, shows nothing selected. The blocker
    // keeps this from counting as a user change.
    list.setCurrentIndex(position < list.count() ? position : -1);
}

void LightingPanel::ShowLists(const model::LightingState& state) {
    SetListPosition(List(id::kPaletteList), state.paletteColour);
    for (std::size_t lamp = 0; lamp < id::kLampLists.size(); ++lamp) {
        SetListPosition(List(id::kLampLists[lamp]), state.lampColours[lamp]);
    }
}

void LightingPanel::ShowBrush(const LightingView& view) {
    QComboBox& pages = List(id::kSchemeList);
    {
        // Scoped so that only the refill is silenced; SetListPosition blocks signals itself.
        const QSignalBlocker quiet(&pages);
        pages.clear();
        for (const std::string& name : view.schemeNames) {
            pages.addItem(QString::fromStdString(name));
        }
    }
    SetListPosition(pages, view.state.schemeIndex);
    SetListPosition(List(id::kToolList), view.brush.tool);
    ColourButton(id::kPaintColour).SetColour(ToQColor(view.brush.paintColour));
}

void LightingPanel::HideControls() {
    for (const PanelControl& control : kControls) {
        // Everything but the title and toggle hides.
        if (control.group != Group::Always) {
            controls_.at(control.id)->hide();
        }
    }
}

// The effect list shows whenever the keyboard offers effects, so that an effect the program does
// not know can still be replaced by one it does.
void LightingPanel::ShowVisible(std::optional<std::uint8_t> code, Shown shown) {
    const model::Effect* effect = code ? model::FindEffect(*code) : nullptr;
    for (const PanelControl& control : kControls) {
        // Default is Always controls only. With no known effect, everything else stays hidden
        // except the effect list when effects are offered.
        bool visible = control.group == Group::Always;
        if (control.id == id::kEffectList) {
            // Depends only on whether any effect is offered, not on which one is selected.
            visible = !offered_.empty();
        } else if (control.group == Group::Effect) {
            visible = effect != nullptr;
        } else if (effect != nullptr) {
            // Each group has at most one row; Always has none, so it keeps its default.
            for (const Visibility& row : kVisibility) {
                if (row.group != control.group) {
                    continue;
                }
                std::uint64_t codes = row.codes;
                if (shown == Shown::AfterLoad) {
                    codes |= row.afterLoad;
                } else if (shown == Shown::JustOpened && row.justOpened != kNone) {
                    codes = row.justOpened;
                }
                visible = Has(codes, effect->code);
            }
        }
        controls_.at(control.id)->setVisible(visible);
    }
}

void LightingPanel::Toggle() {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    if (state->panelEnabled) {
        Close(*state);
    } else {
        Open(*state);
    }
}

void LightingPanel::Open(model::LightingState& state) {
    // Opening first selects the active onboard profile. If that fails the panel stays closed and
    // nothing is posted.
    if (!host_.selectOnboardProfile(host_.activeProfile())) {
        return;
    }
    state.panelEnabled = true;
    // The enabled flag also goes to the device thread's model, with an empty write result.
    writes_.Post([](model::LightingModel& lighting) {
        return NothingSent(lighting.SetLightingPanelEnabled(true));
    });
    Picture(id::kToggle).SetPressed(true);
    picture_.ClearTints();
    const std::optional<std::uint8_t> code = SelectedEffect();
    ShowVisible(code, Shown::JustOpened);
    if (code == model::kPerKeyEffect) {
        // Shown only: the keyboard keeps its lamps until one is chosen.
        state.lampColours.fill(static_cast<std::uint8_t>(model::kLampColours.size() - 1));
    }
    // With the per-key effect, every lamp list now shows the last lamp colour, index
    // kLampColours.size() - 1.
    ShowLists(state);
}

void LightingPanel::Close(model::LightingState& state) {
    state.panelEnabled = false;
    writes_.Post([](model::LightingModel& lighting) {
        return NothingSent(lighting.SetLightingPanelEnabled(false));
    });
    // Everything after the write is shared with the profile-switch close.
    CloseForProfileSwitch();
}

// Closes the panel on screen and in the working state but posts no write of its own.
void LightingPanel::CloseForProfileSwitch() {
    if (model::LightingState* state = State(); state != nullptr) {
        state->panelEnabled = false;
    }
    Picture(id::kToggle).SetPressed(false);
    picture_.ClearTints();
    if (host_.refreshKeys) {
        host_.refreshKeys();
    }
    HideControls();
    // Lamp lists return to position 0 with signals blocked, so no lamp write is posted.
    for (const int lamp : id::kLampLists) {
        SetListPosition(List(lamp), 0);
    }
}

void LightingPanel::OnEffectSelected(int position) {
    model::LightingState* state = State();
    // Tints are cleared even when the selection is then ignored.
    picture_.ClearTints();
    const std::optional<std::uint8_t> code = SelectedEffect();
    const model::Effect* effect = code ? model::FindEffect(*code) : nullptr;
    if (state == nullptr || effect == nullptr || position < 0) {
        return;
    }
    // The working state takes the effect before the write is queued, so ShowDirection and
    // ShowLists below show the new effect's values.
    model::TakeEffect(*state, *effect);
    writes_.Post(
        [code = *code](model::LightingModel& lighting) { return lighting.SelectEffect(code); });
    ShowVisible(code, Shown::OnSelect);
    ShowDirection(*state);
    ShowLists(*state);
}

LResult LightingPanel::OnSlider(const WindowMessage& message) {
    model::LightingState* state = State();
    const int position = static_cast<int>(message.lParam);
    // Positions outside 0..kSliderPositions-1, e.g. 5 with five positions, are ignored.
    if (state == nullptr || position < 0 || position >= model::kSliderPositions) {
        return 0;
    }
    if (message.wParam == id::kBrightnessSlider) {
        // The slider is set even when the value is unchanged, but a write is posted only on a
        // change.
        Slider(id::kBrightnessSlider).SetPosition(position);
        if (position != state->brightness) {
            state->brightness = static_cast<std::uint8_t>(position);
            writes_.PostSlider(LightingWrites::Slider::Brightness, position);
        }
    } else if (message.wParam == id::kSpeedSlider) {
        Slider(id::kSpeedSlider).SetPosition(position);
        // Position 0 is kMaxSpeed, and each step right lowers the speed by one.
        const int speed = model::kMaxSpeed - position;
        if (speed != state->speed) {
            state->speed = static_cast<std::uint8_t>(speed);
            // The write is given the slider position, not the speed.
            writes_.PostSlider(LightingWrites::Slider::Speed, position);
        }
    }
    return 0;
}

void LightingPanel::OnColourChosen(int buttonId, const QColor& colour) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    const model::Rgb chosen = ToRgb(colour);
    state->colour = chosen;
    // Picking a single colour turns multicolour off in the state.
    state->multicolour = false;
    writes_.Post(
        [chosen](model::LightingModel& lighting) { return lighting.SetSingleColour(chosen); });
    ColourButton(id::kColourA).SetColour(colour);
    ColourButton(id::kColourB).SetColour(colour);
    if (buttonId == id::kColourA) {
        Picture(id::kMulticolourA).SetPressed(false);
    }
    Picture(id::kMulticolourB).SetPressed(false);
}

void LightingPanel::OnMulticolourToggled() {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    // One state flag drives both toggles, so clicking either flips both.
    const bool on = !state->multicolour;
    state->multicolour = on;
    Picture(id::kMulticolourA).SetPressed(on);
    Picture(id::kMulticolourB).SetPressed(on);
    writes_.Post([on](model::LightingModel& lighting) { return lighting.SetMulticolour(on); });
}

void LightingPanel::SetDirection(std::uint8_t direction) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    state->direction = direction;
    ShowDirection(*state);
    writes_.Post(
        [direction](model::LightingModel& lighting) { return lighting.SetDirection(direction); });
}

void LightingPanel::SetColourChoice(int choice) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    state->colourChoice = static_cast<std::uint8_t>(choice);
    ShowColourChoice(*state);
    writes_.Post(
        [choice](model::LightingModel& lighting) { return lighting.SetColourChoice(choice); });
}

void LightingPanel::SetPaletteColour(int position) {
    if (model::LightingState* state = State(); state != nullptr) {
        state->paletteColour = static_cast<std::uint8_t>(position);
        writes_.Post([position](model::LightingModel& lighting) {
            return lighting.SetPaletteColour(position);
        });
    }
}

void LightingPanel::SetLampColour(int lamp, int position) {
    if (model::LightingState* state = State(); state != nullptr) {
        // `lamp` is 1-based as passed from Connect, so it is stored at index lamp - 1.
        state->lampColours[static_cast<std::size_t>(lamp - 1)] =
            static_cast<std::uint8_t>(position);
        writes_.Post([lamp, position](model::LightingModel& lighting) {
            return lighting.SetLampColour(lamp, position);
        });
    }
}

// The page's brush and colours come back with the write; the key tints belong to the old page.
void LightingPanel::SelectSchemePage(int page) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        // Only the page index changes here; the page's names and brush arrive through OnSettled.
        view->state.schemeIndex = static_cast<std::uint8_t>(page);
        picture_.ClearTints();
        writes_.Post(
            [page](model::LightingModel& lighting) { return lighting.SelectSchemePage(page); });
    }
}

void LightingPanel::SetBrushTool(int tool) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        view->brush.tool = tool;
        // Brush tool and paint colour go to the device thread's model through NothingSent.
        writes_.Post([tool](model::LightingModel& lighting) {
            return NothingSent(lighting.SetBrushTool(tool));
        });
    }
}

void LightingPanel::SetPaintColour(const QColor& colour) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        const model::Rgb paint = ToRgb(colour);
        view->brush.paintColour = paint;
        writes_.Post([paint](model::LightingModel& lighting) {
            return NothingSent(lighting.SetPaintColour(paint));
        });
    }
}

void LightingPanel::FillKeys() {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        // Keys are tinted on screen with the paint colour at once, before the write settles.
        picture_.TintColourKeys(ToQColor(view->brush.paintColour));
        writes_.Post([](model::LightingModel& lighting) -> model::LightingWrite {
            // Only the write part of FillAllKeys' result is kept.
            return lighting.FillAllKeys().result;
        });
    }
}

// A write the keyboard did not take leaves the panel showing what it does not hold: the
// lighting is read again. A load held back while writes ran is replaced by what they left.
void LightingPanel::OnSettled(const LightingView& view, bool failed) {
    if (failed) {
        // After a failed write the settled view is ignored and a full load replaces it.
        lighting_.Reload();
        return;
    }
    if (lighting_.Held()) {
        // The settled view replaces the held load, clears the hold and reaches the listener.
        lighting_.Take(view);
        return;
    }
    // Otherwise only the scheme names, brush and page index come from the writes; the rest of the
    // working view keeps the user's edits.
    if (LightingView* working = lighting_.Working(); working != nullptr) {
        working->schemeNames = view.schemeNames;
        working->brush = view.brush;
        working->state.schemeIndex = view.state.schemeIndex;
        ShowBrush(*working);
    }
}

}  // namespace orvantix::ui

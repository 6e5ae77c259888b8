#pragma once

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/Lighting.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/ColourPickers.h"
#include "ui/controls/PictureToggle.h"
#include "ui/main/LightingController.h"
#include "ui/main/LightingWrites.h"
#include "ui/main/MessageRouter.h"

namespace orvantix::skin {
class SkinLayout;
}
namespace orvantix::lang {
class LanguageTable;
}

namespace orvantix::ui {

class KeyboardPicture;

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
inline constexpr int kToolLabel = 1232;
inline constexpr int kToolList = 1233;
inline constexpr int kPaintLabel = 1234;
inline constexpr int kPaintColour = 1235;
inline constexpr int kFillKeys = 1236;
}  // namespace panel_id

// The lighting panel on the main window: shows the current profile's lighting as the last load
// read it and writes every change the user makes at once, as jobs in the order made. Closed, it
// shows only its title and toggle and key clicks assign keys; open, it shows the controls of
// the selected effect and key clicks paint with the per-key brush.
class LightingPanel : public QObject {
    Q_OBJECT

public:
    struct Window {
        // Settles unapplied key changes and makes `profile` the active one; false when refused.
        std::function<bool(int profile)> selectOnboardProfile;
        std::function<std::int32_t()> activeProfile;
        // Shows the editing copy's key assignments on the key buttons.
        std::function<void()> refreshKeys;
    };

    LightingPanel(QWidget& window, const skin::SkinLayout& layout, const lang::LanguageTable& texts,
                  session::KeyboardSession& session, WindowHandle handle, MessageRouter& router,
                  KeyboardPicture& picture, LightingController& lighting, Window host);

    // Shows the lighting as last loaded; the window calls it after every load.
    void Refresh();
    // Captions and effect names in language slot `slot`.
    void ApplyTexts(const lang::LanguageTable& texts, std::size_t slot);
    // The pictures come and go with the window's.
    void LoadPictures(const std::filesystem::path& skinsFolder);
    void ReleasePictures();

    bool IsOpen() const;
    // The effect the list selects; nothing without a selection.
    std::optional<std::uint8_t> SelectedEffect() const;
    // A profile button was pressed: the panel shows closed at once (the switch stores it).
    void CloseForProfileSwitch();

    QWidget* Control(int id) const;
    QComboBox& EffectList() const { return *effectList_; }
    controls::BitmapSlider& Slider(int id) const;
    controls::PictureToggle& Picture(int id) const;
    controls::ColourButton& ColourButton(int id) const;
    QComboBox& List(int id) const;
    LightingWrites& Writes() { return writes_; }

private:
    enum class Shown { OnSelect, AfterLoad, JustOpened };

    void Build(QWidget& window, const skin::SkinLayout& layout);
    template <class Control>
    Control& Add(QWidget& window, const skin::SkinLayout& layout, int id);
    void Connect();

    model::LightingState* State() const;
    void Toggle();
    void Open(model::LightingState& state);
    void Close(model::LightingState& state);
    void OnEffectSelected(int position);
    LResult OnSlider(const WindowMessage& message);
    void OnColourChosen(int buttonId, const QColor& colour);
    void OnMulticolourToggled();
    void SetDirection(std::uint8_t direction);
    void SetColourChoice(int choice);
    void SetPaletteColour(int position);
    void SetLampColour(int lamp, int position);
    void SelectSchemePage(int page);
    void SetBrushTool(int tool);
    void SetPaintColour(const QColor& colour);
    void FillKeys();
    void OnSettled(const LightingView& view, bool failed);

    void ShowEffects(const LightingView& view);
    void ShowSliders(const model::LightingState& state);
    void ShowColours(const model::LightingState& state);
    void ShowColourChoice(model::LightingState& state);
    void ShowDirection(const model::LightingState& state);
    void ShowLists(const model::LightingState& state);
    void ShowBrush(const LightingView& view);
    void ShowVisible(std::optional<std::uint8_t> code, Shown shown);
    void HideControls();
    void SetListPosition(QComboBox& list, int position);

    const lang::LanguageTable& texts_;
    const WindowHandle handle_;
    KeyboardPicture& picture_;
    LightingController& lighting_;
    LightingWrites writes_;
    const Window host_;
    std::unordered_map<int, QWidget*> controls_;
    std::unordered_map<int, std::string_view> labelKeys_;
    QComboBox* effectList_ = nullptr;
    std::vector<std::uint8_t> offered_;
    // Set while the program itself changes the lists, whose changes are the user's otherwise.
    bool showing_ = false;
};

}  // namespace orvantix::ui

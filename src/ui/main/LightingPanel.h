#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/Lighting.h"
#include "ui/main/LightingController.h"
#include "ui/main/LightingPanelControls.h"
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
        // Says that the key colours could not be stored in the scheme file.
        std::function<void(const std::filesystem::path& schemeFile)> tellUnsaved;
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
    std::optional<std::uint8_t> SelectedEffect() const { return selected_; }
    bool EffectListHasFocus() const;
    // A profile button was pressed: the panel shows closed at once (the switch stores it).
    void CloseForProfileSwitch();

    // The controls are made when first needed, at the window's first paint: a program that lives
    // in the tray never holds them.
    LightingPanelControls& Controls();
    LightingWrites& Writes() { return writes_; }

private:
    enum class Shown { OnSelect, AfterLoad, JustOpened };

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

    void ShowEffects();
    void ShowSliders(const model::LightingState& state);
    void ShowColours(const model::LightingState& state);
    void ShowColourChoice(model::LightingState& state);
    void ShowDirection(const model::LightingState& state);
    void ShowLists(const model::LightingState& state);
    void ShowBrush(const LightingView& view);
    void ShowVisible(std::optional<std::uint8_t> code, Shown shown);
    void HideControls();

    QWidget& window_;
    const skin::SkinLayout& layout_;
    const lang::LanguageTable& texts_;
    std::size_t languageSlot_;
    const WindowHandle handle_;
    std::optional<LightingPanelControls> controls_;
    KeyboardPicture& picture_;
    LightingController& lighting_;
    LightingWrites writes_;
    const Window host_;
    std::vector<std::uint8_t> offered_;
    std::optional<std::uint8_t> selected_;
};

}  // namespace orvantix::ui

#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/Lighting.h"
#include "ui/lighting/LightingController.h"
#include "ui/lighting/LightingPanelControls.h"
#include "ui/lighting/LightingWrites.h"

namespace orvantix::skin {
class SkinLayout;
}
namespace orvantix::lang {
class LanguageTable;
}

namespace orvantix::ui {

class KeyboardPicture;
class Prompts;
class WindowThread;

// The lighting panel on the main window: shows the current profile's lighting as the last load
// read it and writes every change the user makes at once, in the order made. Closed, it shows
// only its title and toggle and key clicks assign keys; open, it shows the controls of the
// selected effect and key clicks paint with the per-key brush.
class LightingPanel : public QObject {
    Q_OBJECT

public:
    LightingPanel(QWidget& window, const skin::SkinLayout& layout, const lang::LanguageTable& texts,
                  session::KeyboardSession& session, const WindowThread& thread,
                  KeyboardPicture& picture, LightingController& lighting, Prompts& prompts);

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
    // Opens the panel, once its profile has been settled as the active one (OpenRequested).
    void Open();
    // A key painted on the keyboard: the colours shown later keep it.
    void TakePaintedKey(int controlId, model::Rgb colour);

    // The controls are made when first needed, at the window's first paint: a program that lives
    // in the tray never holds them.
    LightingPanelControls& Controls();
    LightingWrites& Writes() { return writes_; }

signals:
    // The toggle asks to open the panel: the profile it shows must become the active one first,
    // with any unapplied key changes settled.
    void OpenRequested();
    // The key buttons are to show the editing copy's assignments again.
    void KeysChanged();
    // Whether the panel is open, and whether a key click then paints (the per-key effect is
    // selected).
    void PaintingChanged(bool open, bool paints);

private:
    enum class Shown { OnSelect, AfterLoad, JustOpened };

    void Connect();

    model::LightingState* State() const;
    void Toggle();
    void Close(model::LightingState& state);
    void OnEffectSelected(int position);
    void OnSlider(int slider, int position);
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
    void TellPainting();

    void ShowKeyColours(const LightingView& view);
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
    std::optional<LightingPanelControls> controls_;
    KeyboardPicture& picture_;
    LightingController& lighting_;
    Prompts& prompts_;
    LightingWrites writes_;
    std::vector<std::uint8_t> offered_;
    std::optional<std::uint8_t> selected_;
};

}  // namespace orvantix::ui

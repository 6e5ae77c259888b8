#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "model/Lighting.h"

// The lighting as the session hands it out, and the changes a front end asks for.
namespace orvantix::session {

// What the session's lighting holds after a load or a change.
struct LightingView {
    int loaded = model::kEffectListUnreadable;
    int profile = 0;
    model::LightingState state;
    model::EffectList effects{};
    // The per-key effect's page names and the brush of the page in use.
    std::array<std::string, model::kSchemePages> schemeNames{};
    model::Brush brush;
    // The current profile's per-key colours, by colour slot.
    std::array<model::Rgb, model::kColourSlots> slotColours{};
};

// The newest position of a slider being dragged: the window may replace it until the change's
// job takes it, so positions passed over while the keyboard was busy are never sent.
class SliderPosition {
public:
    enum class Slider { Brightness, Speed };

    SliderPosition(Slider slider, int position) : slider_(slider), position_(position) {}

    Slider Which() const { return slider_; }
    // False once the job has taken the position, or for the other slider.
    bool Replace(Slider slider, int position);
    int Take();

private:
    std::mutex lock_;
    const Slider slider_;
    int position_;
    bool taken_ = false;
};

// The changes of the current profile's lighting, each written at once.
namespace lighting {
struct SelectEffect {
    std::uint8_t code;
};
struct Brightness {
    int value;  // 0..4
};
struct Speed {
    int value;  // 0..4
};
struct MoveSlider {
    std::shared_ptr<SliderPosition> position;
};
struct Direction {
    int direction;  // kDirectionNormal or kDirectionReversed
};
struct SingleColour {
    model::Rgb colour;
};
struct Multicolour {
    bool on;
};
struct PaletteColour {
    int index;  // 0..6
};
struct LampColour {
    int lamp;   // 1..6
    int index;  // 0..7
};
struct ColourChoice {
    int choice;  // 0..3
};
struct ReportRate {
    int index;  // 0..3
};
// Whether the lighting panel is open, kept per profile on the computer; nothing is sent.
struct PanelOpen {
    bool open;
};
struct SchemePage {
    int page;  // 0..3
};
struct BrushTool {
    int tool;
};
struct PaintColour {
    model::Rgb colour;
};
struct FillAllKeys {};
struct Defaults {};
}  // namespace lighting

using LightingChange =
    std::variant<lighting::SelectEffect, lighting::Brightness, lighting::Speed,
                 lighting::MoveSlider, lighting::Direction, lighting::SingleColour,
                 lighting::Multicolour, lighting::PaletteColour, lighting::LampColour,
                 lighting::ColourChoice, lighting::ReportRate, lighting::PanelOpen,
                 lighting::SchemePage, lighting::BrushTool, lighting::PaintColour,
                 lighting::FillAllKeys, lighting::Defaults>;

// A key painted with the per-key brush.
struct KeyPainted {
    int controlId = 0;
    // The colour to show the key in; none when nothing was painted.
    std::optional<model::Rgb> colour;
};

}  // namespace orvantix::session

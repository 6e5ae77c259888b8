#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <string_view>

#include "ui/skin/ImageButton.h"

class QLabel;
class QWidget;

namespace orvantix::skin {
class SkinLayout;
}

// The look the skinned windows give their standard controls, so that lists, edits and labels sit
// on the skin's dark pictures like the image buttons do.
namespace orvantix::ui::controls {

// Labels are drawn without background in this colour.
inline const QColor kLabelColour{228, 228, 228};

// Text colours as the skin's colour values give them, 0x00BBGGRR.
QColor FromColourRef(std::uint32_t colourRef);
// Captions of image buttons: white, orange on hover, amber pressed, grey disabled, blue selected.
skin::StateColours CaptionColours();

// Drop-down lists, edit fields, check boxes and the report list, by style sheet.
QString SkinStyleSheet();
// A drop-down list or push button on the main window's skin, by palette: a style sheet of its
// own would cost every such control a style of its own.
void StyleControl(QWidget& control, double points);
// A text label on the skin: transparent, kLabelColour, the dialog face at `points`.
void StyleLabel(QWidget& label, double points);
// The size of the skinned windows' labels.
inline constexpr double kLabelPoints = 10.8;
// A label on `parent` where the skin's `key` puts it, styled at kLabelPoints.
QLabel* SkinLabel(QWidget& parent, const skin::SkinLayout& layout, std::string_view key);

// The face every dialog text uses, with the system's sans font standing in where it is missing.
inline constexpr const char* kDialogFace = "Arial Unicode MS";
QFont DialogFont(double points);

}  // namespace orvantix::ui::controls

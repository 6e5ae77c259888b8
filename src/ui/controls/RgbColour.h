#pragma once

#include <QColor>
#include <cstdint>

#include "model/ColourScheme.h"

// The lighting model's colours as the window's controls and pictures take them.
namespace orvantix::ui {

inline QColor ToQColor(model::Rgb colour) {
    return {colour.red, colour.green, colour.blue};
}

inline model::Rgb ToRgb(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

}  // namespace orvantix::ui

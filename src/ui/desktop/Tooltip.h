#pragma once

#include <QString>
#include <string>

namespace orvantix::ui {

// Windows keeps 127 characters of a tooltip; longer ones are cut rather than overrun.
inline constexpr qsizetype kMaxTooltipLength = 127;

// Cuts between whole characters: a surrogate pair is never split.
inline QString CutTooltip(const std::string& text) {
    QString tip = QString::fromStdString(text);
    if (tip.size() > kMaxTooltipLength) {
        const bool pairAtCut = tip.at(kMaxTooltipLength - 1).isHighSurrogate();
        tip.truncate(pairAtCut ? kMaxTooltipLength - 1 : kMaxTooltipLength);
    }
    return tip;
}

}  // namespace orvantix::ui

/*
 * Reads control rectangles and SCREEN values from a skin settings file and places widgets by them.
 * Rect() fetches a key's text through the ini reader, using kMissingRectText for absent keys.
 * ParseSkinRect turns that text into a QRect with ScanInt, which reads numbers the way scanf's %d
 * does. The Place and Position methods apply the rectangle to a widget and, for image buttons,
 * also set the image origin and pictures.
 */
#include "ui/skin/SkinLayout.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/ini/IniFile.h"
#include "ui/skin/ImageButton.h"

namespace orvantix::skin {

namespace {

// Far beyond any screen, and small enough that no sum of two of them overflows.
constexpr int kMaxSkinCoordinate = 1 << 20;

// One "%d" as sscanf reads it: blanks, an optional sign, digits. Leaves `text` after the number.
std::optional<int> ScanInt(std::string_view& text) {
    // Leading whitespace is skipped as %d does; blank or empty text gives no number.
    const auto start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    // std::from_chars accepts a leading '-' but not '+', so a plus sign is removed here; "+-5" is
    // refused rather than read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Non-digits and values outside int both fail here, and the caller stops reading.
    if (error != std::errc{}) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // Example: " 12,-3" yields 12 and leaves ",-3"; 5000000 is clamped to 1048576.
    return std::clamp(value, -kMaxSkinCoordinate, kMaxSkinCoordinate);
}

std::string Format(const char* format, long long value) {
    std::array<char, 32> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), format, value);
    // snprintf returns a negative length on error, which gives an empty name.
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

std::string KeyButtonName(std::size_t catalogueIndex) {
    return Format("KEY_%03llX", static_cast<long long>(catalogueIndex));
}

std::string GKeyButtonName(int number) {
    return Format("FUNC_G%lld", number);
}

QRect ParseSkinRect(std::string_view text) {
    std::array<int, 4> numbers{};
    // Each number after the first must follow a comma directly. "10,20,30" gives (10, 20, 30, 0);
    // "10 ,20" stops after 10 and gives (10, 0, 0, 0); "1,1,1,1,x" reads four numbers and ignores
    // the rest.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (!text.starts_with(',')) {
                break;
            }
            text.remove_prefix(1);
        }
        const auto number = ScanInt(text);
        if (!number) {
            break;
        }
        numbers[i] = *number;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

SkinLayout::SkinLayout(std::filesystem::path file) : file_(std::move(file)) {}

QRect SkinLayout::Rect(std::string_view section, std::string_view key) const {
    return ParseSkinRect(ini::ReadString(file_, section, key, kMissingRectText));
}

std::string SkinLayout::ScreenValue(std::string_view key, std::string_view defaultValue) const {
    return ini::ReadString(file_, kScreenSection, key, defaultValue);
}

void SkinLayout::PlaceImageButton(ImageButton& button, std::string_view section,
                                  std::string_view key, const ButtonPictures& pictures) const {
    const QRect rect = Rect(section, key);
    button.setGeometry(rect);
    button.SetPictures(rect.topLeft(), pictures);
    // A missing key reads as (1, 1, 1, 1), so a top-left of (1, 1) marks the button as unplaced
    // and disables it; a key really placed at (1, 1) is disabled too.
    if (rect.topLeft() == QPoint(1, 1)) {
        button.setEnabled(false);
    }
}

void SkinLayout::PlaceImageButton(ImageButton& button, std::string_view section,
                                  std::string_view key, std::string_view originSection,
                                  std::string_view originKey, const QPixmap& picture) const {
    // This overload never disables the button, and its geometry and its image origin come from two
    // separate reads.
    button.setGeometry(Rect(section, key));
    button.SetPictures(Rect(originSection, originKey).topLeft(), ButtonPictures::Single(picture));
}

void SkinLayout::PlaceControl(QWidget& control, std::string_view section,
                              std::string_view key) const {
    control.setGeometry(Rect(section, key));
}

void SkinLayout::PositionControl(QWidget& control, std::string_view section,
                                 std::string_view key) const {
    control.move(Rect(section, key).topLeft());
}

}  // namespace orvantix::skin

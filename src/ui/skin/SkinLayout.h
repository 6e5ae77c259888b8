#pragma once

#include <QRect>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class QWidget;
class QPixmap;

namespace orvantix::skin {

class ImageButton;
struct ButtonPictures;

inline constexpr std::string_view kScreenSection = "SCREEN";
inline constexpr std::string_view kButtonSection = "BUTTONINFO";
// Second positions of controls whose image origin is not their window position.
inline constexpr std::string_view kOriginSection = "BUTTONINFO2";
inline constexpr std::string_view kBackgroundKey = "Main";
inline constexpr std::string_view kMaskKey = "Mask";
inline constexpr std::string_view kLinkKey = "Link";

// What a missing key reads as; a control placed there is parked at (1, 1) with size 1 x 1.
inline constexpr std::string_view kMissingRectText = "1,1,1,1,x";

// "KEY_%03X" with the key's catalogue index: the A key (index 0x1E) is "KEY_01E".
std::string KeyButtonName(std::size_t catalogueIndex);
// "FUNC_G%d" for G1..G9.
std::string GKeyButtonName(int number);

// "x,y,w,h" as the Windows reader scans it: decimal numbers separated by commas, reading stops at
// the first one that does not parse (or is too large for an int), and the numbers not read stay
// 0. Numbers are clamped far beyond any screen so that sums of them cannot overflow.
QRect ParseSkinRect(std::string_view text);

// The reading operations over one skin settings file. Nothing is cached: every call reads the
// file anew, so the only state is the file's name.
class SkinLayout {
public:
    explicit SkinLayout(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }

    // The control rectangle of a key; (1, 1, 1, 1) when the key is missing.
    QRect Rect(std::string_view section, std::string_view key) const;
    // A value of section SCREEN, such as the picture names and the link address.
    std::string ScreenValue(std::string_view key, std::string_view defaultValue = {}) const;

    // Moves the button to the key's rectangle, takes (x, y) as its image origin and gives it the
    // five pictures; a button whose key is missing (x = 1 and y = 1) is also disabled.
    void PlaceImageButton(ImageButton& button, std::string_view section, std::string_view key,
                          const ButtonPictures& pictures) const;
    // Moves the button to the rectangle of `key`; its image origin is the first two numbers of
    // `originKey` in `originSection`, and all five slots show the one picture.
    void PlaceImageButton(ImageButton& button, std::string_view section, std::string_view key,
                          std::string_view originSection, std::string_view originKey,
                          const QPixmap& picture) const;
    // Moves and sizes the control to the key's rectangle.
    void PlaceControl(QWidget& control, std::string_view section, std::string_view key) const;
    // Moves the control to the key's (x, y), keeping its size.
    void PositionControl(QWidget& control, std::string_view section, std::string_view key) const;

private:
    std::filesystem::path file_;
};

}  // namespace orvantix::skin

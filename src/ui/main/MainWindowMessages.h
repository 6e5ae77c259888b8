#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The main window's own messages. A message number is two ASCII letters; its wParam carries a
// four-character code (first letter in the most significant byte) that the window checks, so a
// stray message with the right number and a wrong code is ignored. Standard library only: the
// single-instance channel between processes uses these numbers too.
namespace orvantix::ui::msg {

// "INIT" = 0x494E4954; shorter tags are right-aligned ("LED" = 0x004C4544).
constexpr std::uint32_t FourCharCode(std::string_view tag) {
    std::uint32_t code = 0;
    for (const char letter : tag) {
        code = (code << 8) | static_cast<std::uint8_t>(letter);
    }
    return code;
}

// Posted by the window to itself at the end of its initialisation: create the tray icon.
inline constexpr std::uint32_t kInit = 0x4D4E;
inline constexpr std::uint32_t kInitCode = FourCharCode("INIT");
// Language refresh; lParam is the language slot.
inline constexpr std::uint32_t kLang = 0x5041;
inline constexpr std::uint32_t kLangCode = FourCharCode("LANG");
// Show the window and check the firmware (a later start, the first keyboard).
inline constexpr std::uint32_t kOpen = 0x5350;
inline constexpr std::uint32_t kOpenCode = FourCharCode("OPEN");
// Exit (a later start with "/Kill"). Its code is the one kept with the letters the other way
// round ("LLIK"), and that is the value a running copy checks for.
inline constexpr std::uint32_t kKill = 0x4D4B;
inline constexpr std::uint32_t kKillCode = 0x4C4C494B;
// Reload the profile after a keyboard arrived.
inline constexpr std::uint32_t kProf = 0x5452;
inline constexpr std::uint32_t kProfCode = FourCharCode("PROF");
// The keyboard is gone: close the secondary windows. Any wParam.
inline constexpr std::uint32_t kKeyboardGone = 0x4753;
// The G-key bank changed.
inline constexpr std::uint32_t kLed = 0x5045;
inline constexpr std::uint32_t kLedCode = FourCharCode("LED");
// From the lighting panel's sliders: wParam is the control id, lParam the position.
inline constexpr std::uint32_t kSlider = 0x28D1;
// The tray icon's notifications.
inline constexpr std::uint32_t kTrayCallback = 0x6BD;

// Marks the running program's main window for a later start; "MAIN" read big-endian.
inline constexpr std::uint32_t kInstanceMarker = FourCharCode("MAIN");

struct CodedMessage {
    std::uint32_t message;
    std::uint32_t code;
};
inline constexpr std::array<CodedMessage, 6> kCodedMessages = {{
    {kInit, kInitCode},
    {kLang, kLangCode},
    {kOpen, kOpenCode},
    {kKill, kKillCode},
    {kProf, kProfCode},
    {kLed, kLedCode},
}};

// Whether `wParam` is the code that `message` must carry; the window ignores a message whose
// code is wrong. Messages without a code (keyboard gone, slider, tray) and messages that are
// not the window's take any wParam.
constexpr bool HasExpectedCode(std::uint32_t message, std::uint64_t wParam) {
    for (const CodedMessage& coded : kCodedMessages) {
        if (coded.message == message) {
            return wParam == coded.code;
        }
    }
    return true;
}

static_assert(kInitCode == 0x494E4954 && kLangCode == 0x4C414E47 && kOpenCode == 0x4F50454E &&
              kProfCode == 0x50524F46 && kLedCode == 0x004C4544 && kInstanceMarker == 0x4D41494E);

}  // namespace orvantix::ui::msg

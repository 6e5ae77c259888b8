#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// Every message the main window takes, with its number. One list, so that no two share a number
// (checked below): a message number is two ASCII letters, or the number the program has always
// used for it.
//   Init: posted by the window to itself at the end of its initialisation: create the tray icon.
//   Lang: language refresh; lParam is the language slot.
//   Open: show the window and check the firmware (a later start, the first keyboard).
//   Kill: exit (a later start with "/Kill").
//   Prof: show the profile read back after a keyboard arrived.
//   KeyboardGone: the keyboard is gone: close the secondary windows. Any wParam.
//   Led: the G-key bank changed.
//   Slider: from the lighting panel's sliders: wParam is the control id, lParam the position.
//   TrayCallback: the tray icon's notifications.
//   FrontEndCall: a call of the model's front end from another thread ("FE").
//   StartSettingsTimer: a setting was changed on the keyboard itself ("ST").
//   FirmwareOutdated: the firmware check found a version the updater replaces ("FW").
//   LightingLoaded: a lighting load finished; the payload is what it read ("LL").
//   DevicePrompt: a prompt about the keyboard of one presence change ("DP").
//   ApplyDone, ImportDone: a write of the editing copy ended; the payload says how ("AD", "ID").
//   ProfileSwitched: the keyboard's active profile was switched, or not ("PS").
//   KeyPainted: a key took the per-key brush's colour ("KP").
//   BackupsListed: the backups with what restoring each would change ("BL").
//   LightingWritten: a write of the lighting panel ran; the payload says how ("LW").
#define ORVANTIX_MAIN_WINDOW_MESSAGES(X) \
    X(kInit, 0x4D4E)                     \
    X(kLang, 0x5041)                     \
    X(kOpen, 0x5350)                     \
    X(kKill, 0x4D4B)                     \
    X(kProf, 0x5452)                     \
    X(kKeyboardGone, 0x4753)             \
    X(kLed, 0x5045)                      \
    X(kSlider, 0x28D1)                   \
    X(kTrayCallback, 0x6BD)              \
    X(kFrontEndCall, 0x4645)             \
    X(kStartSettingsTimer, 0x5354)       \
    X(kFirmwareOutdated, 0x4657)         \
    X(kLightingLoaded, 0x4C4C)           \
    X(kDevicePrompt, 0x4450)             \
    X(kApplyDone, 0x4144)                \
    X(kImportDone, 0x4944)               \
    X(kProfileSwitched, 0x5053)          \
    X(kKeyPainted, 0x4B50)               \
    X(kBackupsListed, 0x424C)            \
    X(kLightingWritten, 0x4C57)

#define ORVANTIX_MESSAGE_ENUMERATOR(name, number) name = number,
enum MessageId : std::uint32_t { ORVANTIX_MAIN_WINDOW_MESSAGES(ORVANTIX_MESSAGE_ENUMERATOR) };
#undef ORVANTIX_MESSAGE_ENUMERATOR

#define ORVANTIX_MESSAGE_LISTED(name, number) name,
inline constexpr std::array kAllMessages{ORVANTIX_MAIN_WINDOW_MESSAGES(ORVANTIX_MESSAGE_LISTED)};
#undef ORVANTIX_MESSAGE_LISTED

constexpr bool AllDifferent(std::span<const MessageId> messages) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        for (std::size_t j = i + 1; j < messages.size(); ++j) {
            if (messages[i] == messages[j]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(AllDifferent(kAllMessages), "two main-window messages share a number");

// The codes the coded messages carry in wParam.
inline constexpr std::uint32_t kInitCode = FourCharCode("INIT");
inline constexpr std::uint32_t kLangCode = FourCharCode("LANG");
inline constexpr std::uint32_t kOpenCode = FourCharCode("OPEN");
// KILL's code is the one kept with the letters the other way round ("LLIK"), and that is the
// value a running copy checks for.
inline constexpr std::uint32_t kKillCode = 0x4C4C494B;
inline constexpr std::uint32_t kProfCode = FourCharCode("PROF");
inline constexpr std::uint32_t kLedCode = FourCharCode("LED");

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

/*
 * Turns the device link's callbacks into messages for the main window, sent or posted through its
 * handle. Tray picture changes go straight to the tray icon. A send makes the calling worker wait
 * until the window has handled the message. A post lets the worker go on at once.
 */
#include "ui/main/WindowDeviceEvents.h"

#include <utility>

#include "ui/main/MainWindowMessages.h"
#include "ui/main/TrayIcon.h"

namespace orvantix::ui {

WindowDeviceEvents::WindowDeviceEvents(WindowHandle window, TrayIcon& tray)
    : window_(std::move(window)), tray_(tray) {}

void WindowDeviceEvents::KeyboardGone() {
    // The message is sent, so the window has handled the loss before the worker continues.
    SendWindowMessage(window_, msg::kKeyboardGone, 0, 0);
}

void WindowDeviceEvents::KeyboardArrived() {
    SendWindowMessage(window_, msg::kProf, msg::kProfCode, 0);
}

void WindowDeviceEvents::OpenRequested() {
    PostWindowMessage(window_, msg::kOpen, msg::kOpenCode, 0);
}

void WindowDeviceEvents::BankChanged(bool /*bankB*/) {
    // The window reads the bank from the device state, which is already switched.
    SendWindowMessage(window_, msg::kLed, msg::kLedCode, 0);
}

void WindowDeviceEvents::StartSettingsTimer() {
    PostWindowMessage(window_, msg::kStartSettingsTimer, 0, 0);
}

void WindowDeviceEvents::SetTrayPicture(device::TrayPictureMode mode, int id) {
    tray_.SetTrayPicture(mode, id);
}

// The key is copied into a std::string because the view may not outlive this call.
void WindowDeviceEvents::ShowPrompt(std::string_view languageKey, std::uint64_t presenceChange) {
    PostWindowMessage(window_, msg::kDevicePrompt, 0, 0,
                      DevicePrompt{std::string(languageKey), presenceChange});
}

}  // namespace orvantix::ui

#pragma once

#include <cstdint>
#include <string>

#include "device/DeviceEvents.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::ui {

class TrayIcon;

// A prompt about the keyboard of one presence change.
struct DevicePrompt {
    std::string languageKey;
    std::uint64_t presenceChange = 0;
};

// The device link's events for the main window. They arrive on the link's workers and reach
// the window only as its messages, or through the tray icon's thread-safe picture change.
class WindowDeviceEvents final : public device::DeviceEvents {
public:
    WindowDeviceEvents(WindowHandle window, TrayIcon& tray);

    void KeyboardGone() override;
    // The keyboard was read back into the editing copy: the window shows it and loads the
    // lighting.
    void KeyboardArrived() override;
    void OpenRequested() override;
    void BankChanged(bool bankB) override;
    void StartSettingsTimer() override;
    void SetTrayPicture(device::TrayPictureMode mode, int id) override;
    // Posted as DevicePrompt, so that the window can drop it once it is stale.
    void ShowPrompt(std::string_view languageKey, std::uint64_t presenceChange) override;

private:
    WindowHandle window_;
    TrayIcon& tray_;
};

}  // namespace orvantix::ui

#pragma once

#include <cstdint>

#include "device/DeviceEvents.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::model {
class FrontEnd;
}

namespace orvantix::ui {

class CTrayIcon;

// The device link's events for the main window. They arrive on the link's workers and reach
// the window only as its messages, or through the tray icon's thread-safe picture change.
class WindowDeviceEvents final : public device::DeviceEvents {
public:
    // `frontEnd` must be usable from any thread.
    WindowDeviceEvents(WindowHandle window, CTrayIcon& tray, model::FrontEnd& frontEnd);

    void KeyboardGone() override;
    // The keyboard was read back into the editing copy: the window shows it and loads the
    // lighting.
    void KeyboardArrived() override;
    void OpenRequested() override;
    void BankChanged(bool bankB) override;
    void StartSettingsTimer() override;
    void SetTrayPicture(device::TrayPictureMode mode, int id) override;
    void ShowPrompt(std::string_view languageKey) override;

private:
    WindowHandle window_;
    CTrayIcon& tray_;
    model::FrontEnd& frontEnd_;
};

}  // namespace orvantix::ui

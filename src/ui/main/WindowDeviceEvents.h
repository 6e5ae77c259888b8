#pragma once

#include <cstdint>

#include "device/DeviceEvents.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::device {
class DeviceLink;
}
namespace orvantix::model {
class FrontEnd;
class ProfileStore;
}  // namespace orvantix::model

namespace orvantix::ui {

class CTrayIcon;

// The device link's events for the main window. They arrive on the link's workers and reach
// the window only as its messages, or through the tray icon's thread-safe picture change.
class WindowDeviceEvents final : public device::DeviceEvents {
public:
    // "ST": start the one-shot settings timer.
    static constexpr std::uint32_t kStartSettingsTimer = 0x5354;

    // `frontEnd` must be usable from any thread.
    WindowDeviceEvents(WindowHandle window, CTrayIcon& tray, model::FrontEnd& frontEnd);

    // What an arrival reads the keyboard back with; set before the link starts.
    void Connect(model::ProfileStore& store, device::DeviceLink& link);

    void KeyboardGone() override;
    // Reads the keyboard back into the editing copy here, on the link's worker, then lets the
    // window show the result and load the lighting.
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
    model::ProfileStore* store_ = nullptr;
    device::DeviceLink* link_ = nullptr;
};

}  // namespace orvantix::ui

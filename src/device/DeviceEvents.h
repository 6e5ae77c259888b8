#pragma once

#include <cstdint>

namespace orvantix::device {

// Notification-area pictures.
namespace tray {
inline constexpr int kNoKeyboard = 128;
inline constexpr int kKeyboard = 141;
inline constexpr int kIndicator = 142;
}  // namespace tray

// What went wrong reading an arriving keyboard, for the user to be told.
enum class ArrivalProblem {
    // It did not answer: nothing is written to it or read back from it.
    KeyboardUnread,
    // Its default key table could not be read; the one kept from an earlier arrival stands in.
    DefaultKeyTableFromBefore,
};

enum class TrayPictureMode {
    // id != 0: show picture `id` and make it the presence picture; id == 0: show the presence
    // picture again.
    Presence = 0,
    // Show the indicator picture.
    Indicator = 1,
};

// How the device link reaches the main window (or whatever stands in for it: the command-line
// tool, tests). Calls come from the device link's worker threads, never from the window's own
// thread. "Waits" means the call returns when the window has handled it.
class DeviceEvents {
public:
    // The keyboard is gone: close every editor and hide the window. Waits.
    virtual void KeyboardGone() = 0;
    // A keyboard arrived and its default key table and capacity were read: reload the profile
    // and the lighting state. Waits.
    virtual void KeyboardArrived() = 0;
    // The first keyboard since start-up: show the window and check the firmware. Must not wait.
    virtual void OpenRequested() = 0;
    // The G-key bank changed: mark and relabel the G keys and show the bank indicator. Waits.
    virtual void BankChanged(bool bankB) = 0;
    // Settings were changed on the keyboard itself: start the one-shot settings timer.
    virtual void StartSettingsTimer() = 0;
    virtual void SetTrayPicture(TrayPictureMode mode, int id) = 0;
    // Tell the user of `problem` with the keyboard of presence change `presenceChange`
    // (DeviceState::presenceChanges): a later change makes it stale. Must not wait for the user.
    virtual void TellArrivalProblem(ArrivalProblem problem, std::uint64_t presenceChange) = 0;

protected:
    ~DeviceEvents() = default;
};

}  // namespace orvantix::device

#pragma once

#include <cstdint>

#include "device/DeviceEvents.h"
#include "session/Result.h"

namespace orvantix::session {

// What happens to the keyboard while a session runs, for the window or the tool. Calls come from
// the session's threads, never from the window's own. "Waits": the call returns once the front
// end has handled it.
class SessionEvents {
public:
    // The keyboard is gone: close every editor and hide the window. Waits.
    virtual void KeyboardGone() = 0;
    // A keyboard arrived and was read; with the window's session also back into the editing copy
    // and the working file, which `reload` says how went. Waits.
    virtual void KeyboardArrived(const Result<>& reload) = 0;
    // The first keyboard since start-up: show the window and check the firmware.
    virtual void OpenRequested() = 0;
    // The G-key bank changed. Waits.
    virtual void BankChanged(bool bankB) = 0;
    // A setting was changed on the keyboard itself: its lighting is to be read again.
    virtual void SettingsChangedOnKeyboard() = 0;
    virtual void SetTrayPicture(device::TrayPictureMode mode, int id) = 0;
    // Another program wrote to the keyboard since this session last talked to it: the editing
    // copy may no longer be what the keyboard holds, and writes from it are refused until it is
    // read again. Must not wait.
    virtual void KeyboardChangedElsewhere() = 0;
    // Must not wait for the user.
    virtual void TellArrivalProblem(device::ArrivalProblem problem,
                                    std::uint64_t presenceChange) = 0;

protected:
    ~SessionEvents() = default;
};

}  // namespace orvantix::session

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/paths/AppPaths.h"

namespace orvantix::registry {
class RegistryStore;
}

namespace orvantix::ui {

// What a later start asks of the running copy.
enum class LaterStart { Open, Kill };
// The window's answer to a later start: 1 when it took the request.
using LaterStartHandler = std::function<std::int64_t(LaterStart request)>;

// What the main window is given by the application object that starts it.
struct WindowServices {
    // Installation paths; the window adds the user's.
    paths::AppPaths paths;
    // Holds the settings key; null when it could not be opened, so nothing is remembered.
    registry::RegistryStore* settings = nullptr;
    // The key of the program's own settings ("Flip", the profile list).
    std::string appProfileKey;
    // "/Start": the first keyboard found does not bring the window up.
    bool startHidden = false;
    // From now on OPEN and KILL from later starts go to `handler`, on a thread of their own;
    // false when they cannot reach the program.
    std::function<bool(LaterStartHandler handler)> acceptLaterStarts;
    // The exit preparation's release of the single-instance lock.
    std::function<void()> releaseInstanceLock;
};

}  // namespace orvantix::ui

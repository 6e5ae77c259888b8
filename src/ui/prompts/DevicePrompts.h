#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/DeviceEvents.h"
#include "device/DeviceResult.h"
#include "ui/desktop/Desktop.h"

namespace orvantix::ui {

class Prompts;

// The prompts about an arriving keyboard ("MAIN_KEYBOARD_UNREAD", "MAIN_DEFAULT_MATRIX_PROMPT"):
// shown without waiting, one at a time, and only while they are about the keyboard that is there.
// One raised for a keyboard that has since gone or arrived again is never shown, and one on screen
// closes itself then, so a plugging storm leaves no stale boxes behind.
class DevicePrompts {
public:
    // `presenceChange`: DeviceState::presenceChanges as it is now; `arrivalCause`: what the
    // keyboard did when it was last read (DeviceState::arrivalRead).
    DevicePrompts(Desktop& desktop, Prompts& prompts, QString caption,
                  std::function<std::uint64_t()> presenceChange,
                  std::function<device::DeviceResult()> arrivalCause);

    // The session's word of a problem with the keyboard of presence change `change`.
    void Tell(device::ArrivalProblem problem, std::uint64_t change);
    // A presence change has been handled: a prompt about an earlier keyboard goes.
    void PresenceChanged();
    // The program is ending.
    void CloseAll() { notice_.reset(); }
    bool Showing() const { return notice_ != nullptr; }

private:
    std::string ProblemText(device::ArrivalProblem problem) const;

    Desktop& desktop_;
    Prompts& prompts_;
    const QString caption_;
    const std::function<std::uint64_t()> presenceChange_;
    const std::function<device::DeviceResult()> arrivalCause_;
    std::unique_ptr<Notice> notice_;
    std::uint64_t noticeChange_ = 0;
};

}  // namespace orvantix::ui

#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "ui/main/Desktop.h"
#include "ui/main/MessageRouter.h"

namespace orvantix::ui {

// The prompts about an arriving keyboard ("MAIN_KEYBOARD_UNREAD", "MAIN_DEFAULT_MATRIX_PROMPT"):
// shown without waiting, one at a time, and only while they are about the keyboard that is there.
// One raised for a keyboard that has since gone or arrived again is never shown, and one on screen
// closes itself then, so a plugging storm leaves no stale boxes behind.
class DevicePrompts {
public:
    struct Window {
        std::function<QWidget*()> promptParent;
        std::function<QString(std::string_view languageKey)> text;
        QString caption;
        // DeviceState::presenceChanges as it is now.
        std::function<std::uint64_t()> presenceChange;
    };

    DevicePrompts(MessageRouter& router, Desktop& desktop, Window window);

    // A presence change has been handled: a prompt about an earlier keyboard goes.
    void PresenceChanged();
    // The program is ending.
    void CloseAll() { notice_.reset(); }
    bool Showing() const { return notice_ != nullptr; }

private:
    LResult OnPrompt(const WindowMessage& message);

    Desktop& desktop_;
    const Window window_;
    std::unique_ptr<Notice> notice_;
    std::uint64_t noticeChange_ = 0;
};

}  // namespace orvantix::ui

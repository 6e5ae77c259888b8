/*
 * Shows device prompts that arrive as kDevicePrompt messages, with at most one notice at a time.
 * Each prompt carries the presence-change count it was raised under. A prompt is shown only when
 * that count still matches the window's, and PresenceChanged drops a notice whose count has since
 * moved on.
 */
#include "ui/main/DevicePrompts.h"

#include <utility>

#include "ui/main/WindowDeviceEvents.h"

namespace orvantix::ui {

DevicePrompts::DevicePrompts(MessageRouter& router, Desktop& desktop, Window window)
    : desktop_(desktop), window_(std::move(window)) {
    router.On(msg::kDevicePrompt,
              [this](const WindowMessage& message) { return OnPrompt(message); });
}

LResult DevicePrompts::OnPrompt(const WindowMessage& message) {
    // A payload that is not a DevicePrompt gives null here, and the message is ignored.
    const auto* prompt = std::any_cast<DevicePrompt>(&message.payload);
    if (prompt == nullptr || prompt->presenceChange != window_.presenceChange()) {
        return 0;
    }
    // The old notice is destroyed before the new one is made, so two never coexist.
    notice_.reset();
    notice_ =
        desktop_.Notify(window_.promptParent(), window_.caption, window_.text(prompt->languageKey));
    noticeChange_ = prompt->presenceChange;
    return 0;
}

void DevicePrompts::PresenceChanged() {
    if (notice_ && noticeChange_ != window_.presenceChange()) {
        notice_.reset();
    }
}

}  // namespace orvantix::ui

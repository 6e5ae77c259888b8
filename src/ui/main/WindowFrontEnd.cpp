/*
 * Carries the model's front-end calls to a FrontEndWindow from any thread. The constructor records
 * the thread it runs on, and each call compares the current thread with it. On that thread the
 * window is called directly. Elsewhere a msg::kFrontEndCall is posted, with the Call in wParam, a
 * number in lParam and any text in the payload, and HandleMessage unpacks it on the window's
 * thread. Before Attach the handle is default, so posts are dropped and sends return 0.
 */
#include "ui/main/WindowFrontEnd.h"

#include <QString>

#include "platform/text/TextFormat.h"
#include "ui/main/MainWindowMessages.h"

namespace orvantix::ui {

WindowFrontEnd::WindowFrontEnd(FrontEndWindow& window, const lang::LanguageTable& texts)
    : window_(window), texts_(texts), windowThread_(std::this_thread::get_id()) {}

void WindowFrontEnd::ShowMessage(std::string_view languageKey,
                                 const std::vector<text::FormatArg>& args) {
    // Formatted here: the arguments may not outlive this call.
    const QString message =
        QString::fromStdString(text::FormatText(texts_.LookupText(languageKey), args));
    // On the window's thread the box is shown before this returns.
    if (OnWindowThread()) {
        window_.ShowText(message);
        return;
    }
    Post(Call::ShowText, 0, message);
}

bool WindowFrontEnd::AskYesNo(std::string_view languageKey) {
    const QString question = QString::fromStdString(texts_.LookupText(languageKey));
    if (OnWindowThread()) {
        return window_.AskText(question);
    }
    // The send waits for the window's answer; a nonzero result means Yes. A closed or unattached
    // handle gives 0, so the answer is No.
    return SendWindowMessage(handle_, msg::kFrontEndCall, static_cast<WParam>(Call::AskText), 0,
                             question) != 0;
}

void WindowFrontEnd::SetApplyEnabled(bool enabled) {
    if (OnWindowThread()) {
        window_.SetApplyEnabled(enabled);
    } else {
        Post(Call::SetApplyEnabled, enabled ? 1 : 0);
    }
}

void WindowFrontEnd::ShowAssignments(std::int32_t profile) {
    if (OnWindowThread()) {
        window_.ShowAssignments(profile);
    } else {
        // The int32 profile fits in LParam unchanged and is cast back in HandleMessage.
        Post(Call::ShowAssignments, profile);
    }
}

void WindowFrontEnd::SlotReset(std::uint16_t slot) {
    if (OnWindowThread()) {
        window_.SlotReset(slot);
    } else {
        Post(Call::SlotReset, slot);
    }
}

void WindowFrontEnd::Post(Call call, LParam argument, std::any text) {
    PostWindowMessage(handle_, msg::kFrontEndCall, static_cast<WParam>(call), argument,
                      std::move(text));
}

LResult WindowFrontEnd::HandleMessage(const WindowMessage& message) {
    switch (static_cast<Call>(message.wParam)) {
        case Call::ShowText:
            // A message without a QString payload shows nothing.
            if (const auto* text = std::any_cast<QString>(&message.payload); text != nullptr) {
                window_.ShowText(*text);
            }
            return 0;
        case Call::AskText: {
            const auto* question = std::any_cast<QString>(&message.payload);
            // A missing question is answered No without asking.
            return question != nullptr && window_.AskText(*question) ? 1 : 0;
        }
        case Call::SetApplyEnabled:
            window_.SetApplyEnabled(message.lParam != 0);
            return 0;
        case Call::ShowAssignments:
            window_.ShowAssignments(static_cast<std::int32_t>(message.lParam));
            return 0;
        case Call::SlotReset:
            window_.SlotReset(static_cast<std::uint16_t>(message.lParam));
            return 0;
    }
    // A wParam that matches no Call is answered 0.
    return 0;
}

}  // namespace orvantix::ui

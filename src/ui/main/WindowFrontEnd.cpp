#include "ui/main/WindowFrontEnd.h"

#include <QString>
#include <optional>

#include "platform/text/TextFormat.h"

namespace orvantix::ui {

WindowFrontEnd::WindowFrontEnd(FrontEndWindow& window, const lang::LanguageTable& texts)
    : window_(window), texts_(texts), windowThread_(std::this_thread::get_id()) {}

void WindowFrontEnd::ShowMessage(std::string_view languageKey,
                                 const std::vector<text::FormatArg>& args) {
    // Formatted here: the arguments may not outlive this call.
    const QString message =
        QString::fromStdString(text::FormatText(texts_.LookupText(languageKey), args));
    if (OnWindowThread()) {
        window_.ShowText(message);
        return;
    }
    {
        std::lock_guard lock(pendingMutex_);
        pendingTexts_.push_back(message);
    }
    Post(Call::ShowText, 0);
}

bool WindowFrontEnd::AskYesNo(std::string_view languageKey) {
    const QString question = QString::fromStdString(texts_.LookupText(languageKey));
    if (OnWindowThread()) {
        return window_.AskText(question);
    }
    // The sender waits, so the question lives until it is answered.
    return SendWindowMessage(handle_, kFrontEndCall, static_cast<WParam>(Call::AskText),
                             reinterpret_cast<LParam>(&question)) != 0;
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

void WindowFrontEnd::Post(Call call, LParam argument) {
    PostWindowMessage(handle_, kFrontEndCall, static_cast<WParam>(call), argument);
}

LResult WindowFrontEnd::HandleMessage(const WindowMessage& message) {
    switch (static_cast<Call>(message.wParam)) {
        case Call::ShowText: {
            std::optional<QString> text;
            {
                std::lock_guard lock(pendingMutex_);
                if (!pendingTexts_.empty()) {
                    text = pendingTexts_.front();
                    pendingTexts_.pop_front();
                }
            }
            if (text) {
                window_.ShowText(*text);
            }
            return 0;
        }
        case Call::AskText:
            return window_.AskText(*reinterpret_cast<const QString*>(message.lParam)) ? 1 : 0;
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
    return 0;
}

}  // namespace orvantix::ui

#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class Desktop;

// The firmware check at OPEN: the information block is read on the device thread; a version
// that the updater replaces asks "UPDATE_VISION". Yes starts the updater from the Help folder,
// No ends the program.
class FirmwareCheck {
public:
    struct Actions {
        // A Yes/No question by language key; true on Yes.
        std::function<bool(std::string_view languageKey)> ask;
        std::function<void()> exitProgram;
    };

    FirmwareCheck(session::KeyboardSession& session, WindowHandle window, MessageRouter& router,
                  Desktop& desktop, std::filesystem::path helpFolder, Actions actions);

    void Start();

private:
    LResult OnOutdated();

    session::KeyboardSession& session_;
    const WindowHandle window_;
    Desktop& desktop_;
    const std::filesystem::path helpFolder_;
    const Actions actions_;
};

}  // namespace orvantix::ui

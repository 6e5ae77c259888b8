#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/main/Desktop.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/WindowMessages.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class ApplyController;
class KeyboardPicture;
class LightingController;

// The main controls of the keyboard picture: the key and G-key clicks, the profile buttons, the
// report rate, Default, Flip, the link and the button menu. What reaches the keyboard runs as a
// job on the device thread; writes of the editing copy go through the ApplyController.
class ControlsController {
public:
    struct Window {
        std::function<std::string(std::string_view languageKey)> text;
        // Yes/No with No preselected; true on Yes.
        std::function<bool(std::string_view languageKey)> ask;
        std::function<void(bool)> setChangesPending;
        std::function<void()> refreshKeys;
        std::function<QWidget*()> promptParent;
        // "Flip" as stored, and storing it.
        std::function<bool()> flip;
        std::function<void(bool)> setFlip;
        QString linkAddress;
        std::function<void()> openHelp;
        // Where the user's profile and scheme files are.
        QString userFolder;
        // The key assignment dialog for a key or G button; none until it exists.
        std::function<void(int controlId)> openKeyAssignment;
    };

    ControlsController(session::KeyboardSession& session, WindowHandle window,
                       MessageRouter& router, KeyboardPicture& picture, Desktop& desktop,
                       ApplyController& apply, LightingController& lighting, Window host);

    // The controls that start a write are off while one runs.
    void ShowBusy(bool busy);
    // The report-rate button of index 0..3 selected, the others not.
    void ShowReportRate(int index);

    // Part of the window's commands, for the tests and the menu.
    void SelectProfile(int profile);
    void SetReportRate(int index);
    void RestoreDefaults();
    void ToggleFlip();

private:
    void RegisterCommands(MessageRouter& router);
    void ClickKey(int controlId);
    void ShowMenu();
    LResult OnProfileSwitched(const WindowMessage& message);
    LResult OnKeyPainted(const WindowMessage& message);
    bool LightingPanelOpen() const;

    session::KeyboardSession& session_;
    const WindowHandle window_;
    KeyboardPicture& picture_;
    Desktop& desktop_;
    ApplyController& apply_;
    LightingController& lighting_;
    const Window host_;
    MessageRouter& router_;
};

}  // namespace orvantix::ui

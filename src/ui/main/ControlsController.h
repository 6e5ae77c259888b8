#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <filesystem>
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
        // The profile switch refuses while it is open.
        std::function<bool()> keyAssignmentOpen;
        std::function<void()> openProfileManager;
        // Unapplied changes: the window's Apply, or the profile manager's.
        std::function<bool()> changesPending;
        std::function<bool()> profileManagerPending;
        // Drops the edits: the working file is read again.
        std::function<void()> reloadWorkingFile;
        std::function<std::filesystem::path()> workingFile;
        // The lighting panel's effect is the per-key one, so a key click paints.
        std::function<bool()> paintsKeys;
        // A profile button was pressed: the lighting panel closes.
        std::function<void()> closeLightingPanel;
        // A painted key's colour could not be stored in the scheme file.
        std::function<void(const std::filesystem::path& schemeFile)> tellUnsaved;
    };

    ControlsController(session::KeyboardSession& session, WindowHandle window,
                       MessageRouter& router, KeyboardPicture& picture, Desktop& desktop,
                       ApplyController& apply, LightingController& lighting, Window host);

    // The controls that start a write are off while one runs.
    void ShowBusy(bool busy);
    // The report-rate button of index 0..3 selected, the others not.
    void ShowReportRate(int index);

    // Part of the window's commands, for the tests and the menu.
    // Makes `profile` the keyboard's active one after the user has settled unapplied changes:
    // Yes applies them to the old profile first, No drops them. Refused (false) while the key
    // assignment dialog is open.
    bool SelectOnboardProfile(int profile);
    // A profile button: as above, and an open lighting panel closes.
    void SelectProfile(int profile);
    // A job: makes `profile` active (none for -1), loads its lighting, and with `reload` reads
    // the keyboard back into the editing copy; `done` runs on the window's thread afterwards.
    // `closePanel` (whether the lighting panel is open, unless told) stores the loaded profile's
    // panel closed.
    void SwitchProfile(int profile, bool reload, std::function<void()> done = {},
                       std::optional<bool> closePanel = std::nullopt);
    // The profiles button names the active profile, or "DEFAULT_PROFILE_NAME" while unknown.
    void UpdateProfileCaption();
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

    void SwitchNow(int profile, bool closePanel);

    session::KeyboardSession& session_;
    // What runs when each switch under way has ended, in the order they were posted.
    std::deque<std::function<void()>> switchDone_;
    const WindowHandle window_;
    KeyboardPicture& picture_;
    Desktop& desktop_;
    ApplyController& apply_;
    LightingController& lighting_;
    const Window host_;
    MessageRouter& router_;
};

}  // namespace orvantix::ui

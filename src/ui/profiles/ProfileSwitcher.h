#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "session/Lighting.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class Desktop;
class KeyboardPicture;
class Prompts;
class WindowThread;

// The three profile buttons and the profiles button's caption: making another onboard profile the
// keyboard's active one, after the user has settled unapplied changes.
class ProfileSwitcher : public QObject {
    Q_OBJECT

public:
    // What the window knows at the moment of a switch.
    struct Moment {
        // The key assignment dialog is open: no switch now.
        bool editorOpen = false;
        // Unapplied changes of the window's, or of the profile manager's.
        bool changesPending = false;
        // A write runs: no switch now.
        bool writing = false;
        // The lighting panel is open: the switch stores the profile's panel closed.
        bool panelOpen = false;
    };

    ProfileSwitcher(session::KeyboardSession& session, const WindowThread& thread,
                    KeyboardPicture& picture, Prompts& prompts, std::filesystem::path workingFile);

    // Makes `profile` the keyboard's active one: with unapplied changes, Yes applies them to the
    // old profile first (ApplyRequested, then Applied), No drops them. Refused (false) while the
    // key assignment dialog is open or a write runs.
    bool SelectOnboardProfile(int profile, Moment moment);
    // A profile button: the profile's lighting is loaded first, and for the profile that is
    // active already that is all (unapplied changes stay, nothing is asked); another is selected
    // as SelectOnboardProfile does. False when refused.
    bool PressProfileButton(int profile, Moment moment);
    // Switches to `profile` (none for -1), loads its lighting, and with `reloadKeys` reads the
    // keyboard back into the editing copy; `done` runs afterwards.
    void SwitchProfile(int profile, bool reloadKeys, bool closePanel,
                       std::function<void()> done = {});
    // How the Apply that a switch asked for ended.
    void Applied(bool applied);
    // The profiles button names the active profile, or "DEFAULT_PROFILE_NAME" while unknown.
    void UpdateProfileCaption();

signals:
    // Unapplied changes are to be applied to the old profile before the switch.
    void ApplyRequested();
    // The user dropped the unapplied changes.
    void ChangesDropped();
    // The switch loaded the profile's lighting.
    void LightingLoaded(const session::LightingView& view);
    // The key buttons are to show the editing copy's assignments again.
    void KeysChanged();

private:
    void SwitchNow(int profile, bool closePanel);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    KeyboardPicture& picture_;
    Prompts& prompts_;
    const std::filesystem::path workingFile_;
    // The switch waiting for an Apply: its profile and whether it closes the panel.
    std::optional<std::pair<int, bool>> afterApply_;
};

}  // namespace orvantix::ui

/*
 * Decides whether a profile switch may run now, then has the session run it and answers on the
 * window thread. Both entry points take a Moment snapshot. With pending changes, Yes parks the
 * switch in afterApply_ until Applied reports, and No reloads the editing copy from the working
 * file first. Every immediate switch goes through SwitchNow into SwitchProfile, whose reply emits
 * LightingLoaded, selects the profile button, then refreshes keys and caption.
 */
#include "ui/profiles/ProfileSwitcher.h"

#include <string>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/KeyAssignment.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/WindowThread.h"
#include "ui/picture/KeyboardPicture.h"
#include "ui/picture/MainControls.h"

namespace orvantix::ui {

ProfileSwitcher::ProfileSwitcher(session::KeyboardSession& session, const WindowThread& thread,
                                 KeyboardPicture& picture, Prompts& prompts,
                                 std::filesystem::path workingFile)
    : session_(session),
      thread_(thread),
      picture_(picture),
      prompts_(prompts),
      workingFile_(std::move(workingFile)) {}

bool ProfileSwitcher::SelectOnboardProfile(int profile, Moment moment) {
    // Any profile at or past the onboard layer count falls back to profile 0; negative values pass
    // unchanged.
    if (profile >= static_cast<int>(model::kOnboardLayers)) {
        profile = 0;
    }
    // The editor check comes first, so an open dialog is reported even while a write runs; a
    // running write alone refuses silently.
    if (moment.editorOpen) {
        prompts_.Tell(lang::text::kProfileSwitchWhileAssigning);
        return false;
    }
    if (moment.writing) {
        return false;
    }
    if (!moment.changesPending) {
        SwitchNow(profile, moment.panelOpen);
        return true;
    }
    if (prompts_.Ask(lang::text::kProfileSwitchApplyPrompt)) {
        // The changes belong to the profile active now; a failed write says why and stays there.
        afterApply_ = {profile, moment.panelOpen};
        // A second Yes before Applied arrives overwrites the waiting switch, so only the latest is
        // kept.
        emit ApplyRequested();
        return true;
    }
    emit ChangesDropped();
    // With no active profile (a negative value), the editing copy is left untouched before the
    // switch.
    if (session_.State().activeProfile >= 0) {
        model::ProfileStore& store = session_.Store();
        store.EmptyEditingCopy();
        // A working file that cannot be read leaves the editing copy empty, as before an arrival.
        [[maybe_unused]] const bool loaded = store.LoadProfileFile(store.WorkingProfileFile());
    }
    SwitchNow(profile, moment.panelOpen);
    return true;
}

bool ProfileSwitcher::PressProfileButton(int profile, Moment moment) {
    // Pressing the active profile again skips the pending-change question, but an open editor or a
    // running write still goes to SelectOnboardProfile to be refused.
    if (profile == session_.State().activeProfile && !moment.editorOpen && !moment.writing) {
        SwitchNow(profile, moment.panelOpen);
        return true;
    }
    return SelectOnboardProfile(profile, moment);
}

void ProfileSwitcher::Applied(bool applied) {
    // exchange clears the waiting switch whatever the outcome, so a failed Apply forgets it and a
    // later Applied with nothing waiting does nothing.
    if (const auto waiting = std::exchange(afterApply_, std::nullopt); waiting && applied) {
        SwitchNow(waiting->first, waiting->second);
    }
}

void ProfileSwitcher::SwitchNow(int profile, bool closePanel) {
    // Keys are never reloaded from the keyboard here; key buttons and the caption refresh only
    // once the session's reply has run.
    SwitchProfile(profile, false, closePanel, [this] {
        emit KeysChanged();
        UpdateProfileCaption();
    });
}

// The lighting of `profile` is loaded (the panel of that profile closed), then the keyboard is
// switched to it unless it is the active one already.
void ProfileSwitcher::SwitchProfile(int profile, bool reloadKeys, bool closePanel,
                                    std::function<void()> done) {
    const session::ProfileSwitch request{
        .profile = profile, .closePanel = closePanel, .reloadKeys = reloadKeys};
    session_.SwitchProfile(
        request, thread_.Reply<session::Switched>(
                     [this, done = std::move(done)](const session::Result<session::Switched>& r) {
                         if (r.value.lighting) {
                             emit LightingLoaded(*r.value.lighting);
                         }
                         if (r.value.switched) {
                             picture_.SelectProfile(r.value.profile);
                         }
                         if (done) {
                             done();
                         }
                     }));
}

void ProfileSwitcher::UpdateProfileCaption() {
    const std::int32_t active = session_.State().activeProfile;
    const std::string caption = model::IsOnboardProfile(active)
                                    ? workingFile_.stem().string()
                                    : prompts_.Text(lang::text::kDefaultProfileName);
    skin::ImageButton& button = *picture_.Button(controls::id::kProfiles);
    button.setText(QString::fromStdString(caption));
    button.SetTooltipText(QString::fromStdString(prompts_.Text(lang::text::kProfileTip) + caption));
}

}  // namespace orvantix::ui

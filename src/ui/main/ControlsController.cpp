/*
 * Connects the keyboard picture's controls to the router and runs whatever reaches the keyboard as
 * jobs posted to the session, whose results come back as window messages. A key click opens the
 * key assignment dialog, or paints the key when the lighting panel is open, with the colour
 * returned in a KeyPaint message. A profile choice goes from SelectOnboardProfile, possibly
 * through an Apply by the ApplyController, to SwitchNow and SwitchProfile. SwitchProfile queues
 * its completion callback in switchDone_ and posts a job whose ProfileSwitch message takes that
 * callback off the front. Whether the panel is open is always read from the LightingController's
 * current state.
 */
#include "ui/main/ControlsController.h"

#include <QCursor>
#include <QMenu>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/KeyAssignment.h"
#include "model/KeyButtonTable.h"
#include "model/Lighting.h"
#include "model/ProfileStore.h"
#include "platform/paths/AppPaths.h"
#include "session/DeviceOperations.h"
#include "session/KeyboardSession.h"
#include "ui/main/ApplyController.h"
#include "ui/main/KeyboardPicture.h"
#include "ui/main/LightingController.h"
#include "ui/main/MainControls.h"
#include "ui/main/RestoreController.h"

namespace orvantix::ui {
namespace {

namespace id = controls::id;

// G1..G5 follow the lighting panel like the keys; G6..G9 always open the dialog.
constexpr std::size_t kPaintableGKeys = 5;
// The Macro button opens the dialog as G9 does.
constexpr int kMacroKey = controls::kGButtonIds.back();

// switched is true when the profile was active already or the switch command succeeded.
struct ProfileSwitch {
    int profile = 0;
    bool switched = false;
};

// An empty colour leaves the key untinted; `unsaved` names a scheme file to report to the user.
struct KeyPaint {
    int controlId = 0;
    std::optional<model::Rgb> colour;
    std::optional<std::filesystem::path> unsaved;
};

}  // namespace

ControlsController::ControlsController(session::KeyboardSession& session, WindowHandle window,
                                       MessageRouter& router, KeyboardPicture& picture,
                                       Desktop& desktop, ApplyController& apply,
                                       LightingController& lighting, Window host)
    : session_(session),
      window_(std::move(window)),
      picture_(picture),
      desktop_(desktop),
      apply_(apply),
      lighting_(lighting),
      host_(std::move(host)),
      router_(router) {
    RegisterCommands(router);
    router.On(msg::kProfileSwitched,
              [this](const WindowMessage& m) { return OnProfileSwitched(m); });
    router.On(msg::kKeyPainted, [this](const WindowMessage& m) { return OnKeyPainted(m); });
}

void ControlsController::RegisterCommands(MessageRouter& router) {
    // Each key's control id is captured by value, so every command routes to its own key.
    for (const model::KeyButton& key : model::KeyButtonTable) {
        router.OnCommand(key.controlId, [this, id = key.controlId] { ClickKey(id); });
    }
    for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
        const int gId = controls::kGButtonIds[g];
        // Whether a dialog callback exists is checked once, here; G buttons past the fifth get no
        // command without one.
        if (g < kPaintableGKeys) {
            router.OnCommand(gId, [this, gId] { ClickKey(gId); });
        } else if (host_.openKeyAssignment) {
            router.OnCommand(gId, [this, gId] { host_.openKeyAssignment(gId); });
        }
    }
    // Fn does nothing unless the lighting panel is open.
    router.OnCommand(id::kFn, [this] {
        if (LightingPanelOpen()) {
            ClickKey(id::kFn);
        }
    });
    if (host_.openKeyAssignment) {
        router.OnCommand(id::kMacro, [this] { host_.openKeyAssignment(kMacroKey); });
    }
    // Profile buttons take consecutive ids from kFirstProfile, one per onboard layer; n is the
    // profile index.
    for (int n = 0; n < static_cast<int>(model::kOnboardLayers); ++n) {
        router.OnCommand(id::kFirstProfile + n, [this, n] { SelectProfile(n); });
    }
    for (std::size_t r = 0; r < controls::kReportRateIds.size(); ++r) {
        // The report-rate index is the button's position in kReportRateIds.
        router.OnCommand(controls::kReportRateIds[r],
                         [this, r] { SetReportRate(static_cast<int>(r)); });
    }
    router.OnCommand(id::kDefault, [this] { RestoreDefaults(); });
    router.OnCommand(id::kFlipLeft, [this] { ToggleFlip(); });
    router.OnCommand(id::kFlipRight, [this] { ToggleFlip(); });
    router.OnCommand(id::kLink, [this] { desktop_.OpenUrl(QUrl(host_.linkAddress)); });
    router.OnCommand(id::kLinkSite, [this] { desktop_.OpenUrl(QUrl(host_.linkAddress)); });
    router.OnCommand(id::kLinkHelp, [this] { host_.openHelp(); });
    router.OnCommand(id::kLinkFolder,
                     [this] { desktop_.OpenUrl(QUrl::fromLocalFile(host_.userFolder)); });
    router.OnCommand(id::kMenu, [this] { ShowMenu(); });
    router.OnCommand(id::kProfiles, [this] { host_.openProfileManager(); });
}

bool ControlsController::LightingPanelOpen() const {
    // With no current lighting state, the panel counts as closed.
    return lighting_.Current() && lighting_.Current()->state.panelEnabled;
}

void ControlsController::ShowBusy(bool busy) {
    // Only the first three profile buttons are listed here, together with OK, Default and Menu.
    for (const int control : {id::kOk, id::kDefault, id::kMenu, id::kFirstProfile,
                              id::kFirstProfile + 1, id::kFirstProfile + 2}) {
        picture_.Button(control)->setEnabled(!busy);
    }
}

void ControlsController::ShowReportRate(int index) {
    for (std::size_t r = 0; r < controls::kReportRateIds.size(); ++r) {
        picture_.Button(controls::kReportRateIds[r])->SetSelected(static_cast<int>(r) == index);
    }
}

// While the lighting panel is open a key click paints the key (with the per-key effect
// selected); otherwise it opens the key assignment dialog.
void ControlsController::ClickKey(int controlId) {
    // Without a dialog callback, a click outside painting does nothing.
    if (!LightingPanelOpen()) {
        if (host_.openKeyAssignment) {
            host_.openKeyAssignment(controlId);
        }
        return;
    }
    // A missing paintsKeys callback counts as "does not paint".
    if (!host_.paintsKeys || !host_.paintsKeys()) {
        return;
    }
    session_.Post([controlId, window = window_](session::DeviceWork& work) {
        const std::optional<model::Rgb> colour =
            work.lighting.PaintKeyColour(static_cast<std::uint16_t>(controlId));
        const KeyPaint painted{controlId, colour, work.lighting.TakeUnsavedSchemeFile()};
        PostWindowMessage(window, msg::kKeyPainted, 0, 0, painted);
    });
}

LResult ControlsController::OnKeyPainted(const WindowMessage& message) {
    const auto* painted = std::any_cast<KeyPaint>(&message.payload);
    // The tint and the unsaved-file notice are independent; either can happen without the other.
    if (painted != nullptr && painted->colour) {
        picture_.TintKey(painted->controlId, *painted->colour);
    }
    if (painted != nullptr && painted->unsaved && host_.tellUnsaved) {
        host_.tellUnsaved(*painted->unsaved);
    }
    return 0;
}

void ControlsController::SelectProfile(int profile) {
    const bool panelOpen = LightingPanelOpen();
    // The panel state is read before the selection. The panel closes as soon as the selection is
    // accepted, even when the switch itself waits for an Apply.
    if (SelectOnboardProfile(profile) && panelOpen && host_.closeLightingPanel) {
        host_.closeLightingPanel();
    }
}

bool ControlsController::SelectOnboardProfile(int profile) {
    // Any profile at or above kOnboardLayers becomes 0; a negative value is passed on unchanged.
    if (profile >= static_cast<int>(model::kOnboardLayers)) {
        profile = 0;
    }
    // Taken now: a switch that waits for an Apply must not see the panel as it is by then.
    const bool closePanel = LightingPanelOpen();
    if (host_.keyAssignmentOpen()) {
        desktop_.Inform(
            host_.promptParent(), QString::fromUtf8(paths::kApplicationTitle),
            QString::fromStdString(host_.text(lang::TextKey("PROFILE_SEELCT_PROMPT2"))));
        return false;
    }
    // A running write refuses the switch without any message.
    if (apply_.Busy()) {
        return false;
    }
    if (!host_.changesPending() && !host_.profileManagerPending()) {
        SwitchNow(profile, closePanel);
        return true;
    }
    // The call returns true at once, but SwitchNow runs only if the Apply succeeds; a failed Apply
    // leaves both the profile and the pending changes as they are.
    if (host_.ask(lang::TextKey("PROFILE_SELECT_PROMPT"))) {
        // The changes belong to the profile active now; a failed write says why and stays there.
        apply_.Apply([this, profile, closePanel](bool applied) {
            if (applied) {
                SwitchNow(profile, closePanel);
            }
        });
        return true;
    }
    // On No the edits are dropped. The working file is read again only while an active profile is
    // known.
    host_.setChangesPending(false);
    if (session_.State().activeProfile >= 0) {
        host_.reloadWorkingFile();
    }
    SwitchNow(profile, closePanel);
    return true;
}

void ControlsController::SwitchNow(int profile, bool closePanel) {
    // With reload false the editing copy is not read back from the keyboard; keys and caption
    // refresh only once the switch message arrives.
    SwitchProfile(
        profile, false,
        [this] {
            host_.refreshKeys();
            UpdateProfileCaption();
        },
        closePanel);
}

// The lighting of profile `profile` is loaded (the panel of that profile closed), then the
// keyboard is switched to it unless it is the active one already.
void ControlsController::SwitchProfile(int profile, bool reload, std::function<void()> done,
                                       std::optional<bool> closePanel) {
    // The callback is queued before the job is posted, so the message that ends this job always
    // finds an entry to take.
    switchDone_.push_back(std::move(done));
    // An unset closePanel is resolved here on the window's thread, not when the job runs.
    session_.Post([profile, reload, closePanel = closePanel.value_or(LightingPanelOpen()),
                   window = window_](session::DeviceWork& work) {
        // A profile that is active already counts as switched, and no switch command is sent for
        // it.
        ProfileSwitch outcome{profile, work.facts.activeProfile == profile};
        // A negative profile skips both the lighting load and the switch command.
        if (profile >= 0) {
            model::LightingModel& lighting = work.lighting;
            lighting.SetCurrentProfile(profile);
            const int loaded = lighting.LoadLighting(true);
            // The user's per-key scheme is loaded only when the per-key effect is offered.
            if (lighting.IsEffectOffered(model::kPerKeyEffect)) {
                lighting.LoadUserScheme();
            }
            if (closePanel) {
                lighting.SetLightingPanelEnabled(false);
            }
            // The lighting message is posted before the switch message, so the window receives the
            // new lighting first.
            PostWindowMessage(window, msg::kLightingLoaded, 0, 0, ViewOf(lighting, loaded));
            if (!outcome.switched) {
                // The switch command is sent only after the keyboard information reads back as
                // kOk; any failure leaves switched false.
                const session::InformationRead read = session::ReadInformation(work);
                outcome.switched =
                    read.result == device::result::kOk &&
                    session::SwitchActiveProfile(
                        work, read.info, static_cast<std::uint8_t>(profile)) == device::result::kOk;
            }
        }
        // The read-back runs whether or not a profile was given.
        if (reload) {
            work.store.ReloadFromKeyboard(work.device, work.facts, false);
        }
        PostWindowMessage(window, msg::kProfileSwitched, 0, 0, outcome);
    });
}

LResult ControlsController::OnProfileSwitched(const WindowMessage& message) {
    const auto* outcome = std::any_cast<ProfileSwitch>(&message.payload);
    // The picture changes only on a successful switch, but the queued callback runs either way,
    // even for a payload of the wrong type.
    if (outcome != nullptr && outcome->switched) {
        picture_.SelectProfile(outcome->profile);
    }
    if (!switchDone_.empty()) {
        const std::function<void()> done = std::move(switchDone_.front());
        switchDone_.pop_front();
        if (done) {
            done();
        }
    }
    return 0;
}

void ControlsController::UpdateProfileCaption() {
    const std::int32_t active = session_.State().activeProfile;
    // A known profile shows the working file's stem, so "Gaming.xml" gives "Gaming"; any other
    // value shows the default name.
    const std::string caption =
        active >= 0 && active < static_cast<std::int32_t>(model::kOnboardLayers)
            ? host_.workingFile().stem().string()
            : host_.text(lang::TextKey("DEFAULT_PROFILE_NAME"));
    skin::ImageButton& button = *picture_.Button(id::kProfiles);
    button.setText(QString::fromStdString(caption));
    button.SetTooltipText(
        QString::fromStdString(host_.text(lang::TextKey("PROFILE_TIP")) + caption));
}

void ControlsController::SetReportRate(int index) {
    // The selection is shown at once, before the device job runs; no result comes back.
    ShowReportRate(index);
    session_.Post([index](session::DeviceWork& work) { work.lighting.SetReportRate(index); });
}

// Clears every key and G key of the bank in the active profile, then applies at once.
void ControlsController::RestoreDefaults() {
    // Nothing happens while a write runs or when the user answers No.
    if (apply_.Busy() || !host_.ask(lang::TextKey("MAIN_PROMPT_DEFAULT"))) {
        return;
    }
    const std::int32_t profile = session_.State().activeProfile;
    // With no known active profile nothing is cleared, yet the refresh, the flag and the Apply
    // below still happen.
    if (profile >= 0 && profile < static_cast<std::int32_t>(model::kOnboardLayers)) {
        model::ProfileCopy& editing = session_.Store().EditingCopy();
        // The lock from Take is held until the end of this block, around every edit of the image.
        const auto lock = editing.Take();
        model::KeyAssignmentTable& keys = editing.Image().keys;
        const auto layer = static_cast<std::size_t>(profile);
        for (const model::KeyButton& key : model::KeyButtonTable) {
            keys[model::TableIndex(layer, model::KeyIndexFromCode(key.code))] = {};
        }
        // Bank B's slots follow bank A's: with N G buttons, bank B clears the N slots that start N
        // after kFirstGKeySlot.
        const std::size_t bank = session_.State().BankB() ? controls::kGButtonIds.size() : 0;
        for (std::size_t g = 0; g < controls::kGButtonIds.size(); ++g) {
            keys[model::TableIndex(layer, model::kFirstGKeySlot + bank + g)] = {};
        }
    }
    host_.refreshKeys();
    // Apply returns early without pending changes, so the flag must be set before the Apply below.
    host_.setChangesPending(true);
    // Lighting defaults are restored only while the lighting panel is open.
    if (LightingPanelOpen()) {
        session_.Post([window = window_](session::DeviceWork& work) {
            work.lighting.RestoreLightingDefaults();
            PostWindowMessage(window, msg::kLightingLoaded, 0, 0,
                              ViewOf(work.lighting, model::kLightingLoaded));
        });
    }
    // Only the buttons change here; no report-rate job is posted.
    ShowReportRate(0);
    // backUpFirst keeps what the keyboard holds before the cleared keys are written.
    apply_.Apply({}, true);
}

void ControlsController::ToggleFlip() {
    // The stored value is flipped first, then the picture follows the new value.
    const bool flip = !host_.flip();
    host_.setFlip(flip);
    picture_.ApplyFlip(flip);
}

void ControlsController::ShowMenu() {
    QMenu menu(host_.promptParent());
    QAction* import = menu.addAction(QString::fromStdString(host_.text(lang::TextKey("MENU_1"))));
    QAction* exportFile =
        menu.addAction(QString::fromStdString(host_.text(lang::TextKey("MENU_2"))));
    QAction* restore =
        menu.addAction(QString::fromStdString(host_.text(lang::TextKey("MENU_RESTORE"))));
    // exec blocks until the menu closes; a dismissed menu returns null, which matches no action.
    const QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == import) {
        // Running through the router reuses the handlers registered for these commands, including
        // their busy checks.
        router_.RunCommand(ApplyController::kCommandImport);
    } else if (chosen == exportFile) {
        router_.RunCommand(ApplyController::kCommandExport);
    } else if (chosen == restore) {
        router_.RunCommand(RestoreController::kCommandRestore);
    }
}

}  // namespace orvantix::ui

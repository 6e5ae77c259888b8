#pragma once

#include <QObject>
#include <filesystem>

#include "session/KeyboardSession.h"

namespace orvantix::ui {

class Desktop;
class KeyboardPicture;
class Prompts;
class WindowThread;

// The writes of the editing copy to the keyboard: Apply and OK, Default, and the profile files of
// the button menu, import and export. It keeps the unapplied-changes flag with the Apply button.
// Each write runs as a use case of the session while the window goes on painting and the busy
// indicator turns; the controls that would start another write are off until it ends. A write
// that fails says why in one box and leaves the flag set, so the user can apply again.
class WritesController : public QObject {
    Q_OBJECT

public:
    WritesController(session::KeyboardSession& session, const WindowThread& thread,
                     KeyboardPicture& picture, Desktop& desktop, Prompts& prompts);

    // The unapplied-changes flag and the Apply button, together.
    void SetChangesPending(bool pending);
    bool ChangesPending() const { return pending_; }
    bool Busy() const { return busy_; }

    // Saves the working file and writes the active profile's key table and the macros; Applied
    // tells how it went. Without unapplied changes nothing is written and Applied says true at
    // once. Ignored while another write runs.
    void Apply();
    // Clears the active profile's keys and the G keys of the bank, with `lightingToo` (the
    // lighting panel open) its lighting's defaults, and writes them after a backup, once the user
    // said Yes.
    void RestoreDefaults(bool lightingToo);
    // Asks for a profile file and writes all three profiles from it.
    void Import();
    void ImportFile(const std::filesystem::path& file);
    // Asks for a file and writes the editing copy to it.
    void Export();
    void ExportFile(const std::filesystem::path& file);

signals:
    // A write starts (true) or ends.
    void BusyChanged(bool busy);
    void ChangesPendingChanged(bool pending);
    // An Apply ended; true when the keyboard and the working file have the changes.
    void Applied(bool applied);
    // The editing copy changed: the key picture shows it again.
    void KeysChanged();
    // Default set the lighting's defaults; the view of the lighting afterwards.
    void LightingRestored(const session::LightingView& view);
    void DefaultsRestored();
    // Default wrote nothing: another program had changed the keyboard since it was read.
    void ChangedElsewhere();

private:
    void Begin();
    void End();
    void OnApplied(const session::Result<>& result);
    // Nothing changed when another program had written to the keyboard: the unapplied-changes
    // flag goes back to `wasPending`.
    void OnDefaultsRestored(const session::Result<session::DefaultsRestored>& result,
                            bool wasPending);
    // Apply found the keyboard changed by another program: writes over it once the user agrees.
    void AskToWriteOver();
    void OnImported(const session::Result<session::Imported>& result);

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    KeyboardPicture& picture_;
    Desktop& desktop_;
    Prompts& prompts_;
    bool pending_ = false;
    bool busy_ = false;
};

}  // namespace orvantix::ui

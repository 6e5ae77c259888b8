#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "device/DeviceTimings.h"
#include "lang/LanguageTable.h"
#include "platform/paths/AppPaths.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Desktop.h"
#include "ui/desktop/ProgramSettings.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/WindowThread.h"
#include "ui/keyboard/KeyboardController.h"
#include "ui/lighting/LightingController.h"
#include "ui/lighting/LightingPanel.h"
#include "ui/picture/KeyboardPicture.h"
#include "ui/profiles/ProfileSwitcher.h"
#include "ui/prompts/DevicePrompts.h"
#include "ui/prompts/FirmwareCheck.h"
#include "ui/skin/SkinnedDialog.h"
#include "ui/tray/TrayIcon.h"
#include "ui/window/AboutDialog.h"
#include "ui/window/SessionBridge.h"
#include "ui/window/WindowServices.h"
#include "ui/writes/ChangesElsewhere.h"
#include "ui/writes/ProgressPicture.h"
#include "ui/writes/RestoreController.h"
#include "ui/writes/WritesController.h"

namespace orvantix::ui {

namespace editors {
class KeyAssignmentDialog;
class ProfileManagerDialog;
}  // namespace editors

// What the main window is given besides the application's services; tests replace parts of it.
struct MainWindowParts {
    std::unique_ptr<TrayPlatform> tray;
    std::unique_ptr<Desktop> desktop;
    // Empty: the library beside the executable.
    std::filesystem::path libraryFile;
    device::DeviceTimings timings;
    // Print the window's state changes and requests ("orvantix: init", "... open", "... shown",
    // "... hidden", "... minimised", "... keyboard read", "... keyboard gone", "... bank A",
    // "... exit") to stderr, for tests and measurements that run the program.
    bool traceStates = false;

    // The system tray, real message boxes, and tracing when ORVANTIX_TRACE_STATES is set.
    static MainWindowParts ForThisProcess();
};

// The language changed: every open window sets its texts again, from language slot `slot`.
class LanguageChangeEvent : public QEvent {
public:
    explicit LanguageChangeEvent(std::size_t slot) : QEvent(Type()), slot_(slot) {}
    static QEvent::Type Type();
    std::size_t Slot() const { return slot_; }

private:
    std::size_t slot_;
};

// The program's main window, the shell of its features: it keeps the window's life (show, hide,
// tray, exit), filters keys, owns the editors and About, and wires the features together. Each
// feature (the keyboard picture's controls, profile switching, the writes, the lighting panel,
// the prompts) talks to the keyboard session itself and to the others only through the signals
// connected here.
class MainWindow : public skin::SkinnedDialog, public Prompts {
    Q_OBJECT

public:
    MainWindow(WindowServices services, MainWindowParts parts);
    // Stops every thread that may call the window before anything it uses goes.
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Loads the library, places the controls, seeds the user folder and queues the start-up's
    // last step, which starts the keyboard session. False when the library or a window picture
    // is missing: the program then ends silently, as it does when the session cannot start.
    bool Initialise();
    // Runs until the exit preparation ends the loop; the program's exit code.
    int Exec();

    // The unapplied-changes flag and the Apply button, together.
    void SetApplyEnabled(bool enabled);
    bool ApplyEnabled() const;
    // Makes `profile` the keyboard's active one as a profile button does, without closing the
    // lighting panel; false when refused.
    bool SelectOnboardProfile(int profile);
    // Shows the editing copy's assignments of the active profile and bank on the key picture.
    void RefreshKeyPicture();

    // A later start's request, from its own thread: OPEN shows the window and checks the firmware
    // (answered at once, so a box it shows never holds up the starts behind it), KILL ends the
    // program. 1 when taken.
    std::int64_t TakeLaterStart(LaterStart request);

    // Hides the window, closes the secondary windows, releases the single-instance lock, the
    // tray icon, the editing copy and the pictures, and ends the loop.
    void PrepareExit();

    bool Initialised() const { return initialised_; }
    bool Exiting() const { return exiting_; }
    TrayIcon& Tray() { return tray_; }
    // Null until the About window is first opened.
    AboutDialog* About() const { return about_.get(); }
    // Null until the key assignment dialog is first opened.
    editors::KeyAssignmentDialog* KeyAssignment() const { return keyAssignment_.get(); }
    // Null until the profile manager is first opened.
    editors::ProfileManagerDialog* ProfileDialog() const { return profileManager_.get(); }
    KeyboardPicture* Picture() const { return picture_.get(); }
    ProgressPicture* Progress() const { return progress_.get(); }
    session::KeyboardSession& Session() { return *session_; }
    model::ProfileStore& Store() { return session_->Store(); }
    LightingController& Lighting() { return *lighting_; }
    LightingPanel& Panel() { return *panel_; }
    WritesController& Writes() { return *writes_; }
    RestoreController& Restore() { return *restore_; }
    const paths::AppPaths& Paths() const { return paths_; }

    // Prompts: the window's message boxes, for the features and the editors.
    std::string Text(std::string_view languageKey) const override;
    using Prompts::Ask;
    using Prompts::Tell;
    void Tell(std::string_view languageKey, const std::vector<text::FormatArg>& args) override;
    bool Ask(std::string_view languageKey, const std::vector<text::FormatArg>& args) override;
    // Prompts sit over the window while it shows, on their own while it is hidden.
    QWidget* PromptParent() override;

protected:
    bool event(QEvent* event) override;
    // The keyboard filter: Enter and Escape never reach the main window, F1 opens the help.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // The key picture's faces and the lighting panel's pictures come and go with the background;
    // the panel's controls are made with its first pictures.
    void LoadPictures() override;
    void DropPictures() override;

private:
    bool OpenSession();
    bool PlaceControls();
    void StartFeatures();
    void ConnectFeatures();
    AboutDialog& AboutWindow();
    // Opens the key assignment dialog for a key, or says why it cannot while the keyboard's
    // active profile is unknown.
    void OpenKeyAssignment(int controlId);
    editors::KeyAssignmentDialog& KeyAssignmentWindow();
    editors::ProfileManagerDialog& ProfileManager();
    ProfileSwitcher::Moment SwitchMoment() const;
    // The tray's Exit and the close button: unapplied changes are offered to be applied first.
    void RequestExit();
    void OnClicked(int controlId);
    void OnTrayCommand(int command);
    void ToggleStartAtLogin();

    void Start();
    void OnLanguageChanged(std::size_t slot);
    void OnOpen();
    void OnKeyboardArrived(const session::Result<>& reload);
    void ShowKeyboardRead(const session::Result<>& reload);
    void OnKeyboardGone();
    void OnBankChanged();

    // Shown only while a keyboard is present; otherwise the no-device prompt. True when shown.
    bool ShowWindow();
    // Without a tray the window is minimised instead, so the program never becomes unreachable.
    void HideWindow();
    void MinimiseWindow();
    void OpenHelp();
    void CloseSecondaryWindows();

    QString QText(std::string_view languageKey) const;
    void Trace(const char* state) const;

    const WindowServices services_;
    const paths::AppPaths paths_;
    const std::unique_ptr<Desktop> desktop_;
    const std::filesystem::path libraryFile_;
    const device::DeviceTimings timings_;
    const bool traceStates_;
    lang::LanguageTable texts_;
    ProgramSettings settings_;
    QIcon icon_;
    QString linkAddress_;

    WindowThread thread_;
    TrayIcon tray_;
    SessionBridge bridge_;
    std::unique_ptr<session::KeyboardSession> session_;

    std::unique_ptr<KeyboardPicture> picture_;
    std::unique_ptr<ProgressPicture> progress_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<editors::KeyAssignmentDialog> keyAssignment_;
    std::unique_ptr<editors::ProfileManagerDialog> profileManager_;
    std::unique_ptr<KeyboardController> keyboard_;
    std::unique_ptr<ProfileSwitcher> profiles_;
    std::unique_ptr<WritesController> writes_;
    std::unique_ptr<ChangesElsewhere> changesElsewhere_;
    std::unique_ptr<RestoreController> restore_;
    std::unique_ptr<LightingController> lighting_;
    std::unique_ptr<LightingPanel> panel_;
    std::unique_ptr<FirmwareCheck> firmwareCheck_;
    std::unique_ptr<DevicePrompts> devicePrompts_;
    QEventLoop loop_;

    // An exit that waits for the Apply it asked for.
    bool exitAfterApply_ = false;
    bool initialised_ = false;
    bool exiting_ = false;
};

}  // namespace orvantix::ui

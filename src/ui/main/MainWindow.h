#pragma once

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
#include "ui/main/AboutDialog.h"
#include "ui/main/ApplyController.h"
#include "ui/main/ControlsController.h"
#include "ui/main/Desktop.h"
#include "ui/main/DevicePrompts.h"
#include "ui/main/FirmwareCheck.h"
#include "ui/main/KeyboardPicture.h"
#include "ui/main/LightingController.h"
#include "ui/main/LightingPanel.h"
#include "ui/main/MessageRouter.h"
#include "ui/main/ProgressPicture.h"
#include "ui/main/RestoreController.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/WindowDeviceEvents.h"
#include "ui/main/WindowFrontEnd.h"
#include "ui/main/WindowMessages.h"
#include "ui/main/WindowServices.h"
#include "ui/skin/SkinnedDialog.h"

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
    // "... hidden", "... minimised", "... exit") to stderr, for tests and measurements that run
    // the program.
    bool traceStates = false;

    // The system tray, real message boxes, and tracing when ORVANTIX_TRACE_STATES is set.
    static MainWindowParts ForThisProcess();
};

// The program's main window: the keyboard picture with its controls, the tray icon, the About
// window and the program's life. It keeps the window's life (show, hide, tray, exit), routes its
// messages and filters keys; each feature is a controller of its own that registers its messages
// and commands with the router. The keyboard is reached only through the session's jobs.
class MainWindow : public skin::SkinnedDialog, private FrontEndWindow {
    Q_OBJECT

public:
    MainWindow(WindowServices services, MainWindowParts parts);
    // Stops every thread that may send to the window before anything it uses goes.
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Loads the library, places the controls, seeds the user folder and queues INIT, whose
    // handler starts the keyboard session. False when the library or a window picture is
    // missing: the program then ends silently, as it does when the session cannot start.
    bool Initialise();
    // Runs until the exit preparation ends the loop; the program's exit code.
    int Exec();

    // The unapplied-changes flag and the Apply button, together.
    void SetApplyEnabled(bool enabled) override;
    bool ApplyEnabled() const { return applyEnabled_; }
    // The busy indicator's picture, animated while an Apply runs.
    void StartProgress();
    void StopProgress();

    // Hides the window, closes the secondary windows, releases the single-instance lock, the
    // tray icon, the editing copy and the pictures, and ends the loop.
    void PrepareExit();

    WindowHandle Handle() const { return messages_.Handle(); }
    bool Initialised() const { return initialised_; }
    bool Exiting() const { return exiting_; }
    TrayIcon& Tray() { return tray_; }
    // Null until the About window is first opened.
    AboutDialog* About() const { return about_.get(); }
    // Null until the key assignment dialog is first opened.
    editors::KeyAssignmentDialog* KeyAssignment() const { return keyAssignment_.get(); }
    // Null until the profile manager is first opened.
    editors::ProfileManagerDialog* ProfileDialog() const { return profileManager_.get(); }
    ControlsController& Controls() { return *controls_; }
    KeyboardPicture* Picture() const { return picture_.get(); }
    ProgressPicture* Progress() const { return progress_.get(); }
    session::KeyboardSession& Session() { return *session_; }
    model::ProfileStore& Store() { return session_->Store(); }
    LightingController& Lighting() { return *lighting_; }
    LightingPanel& Panel() { return *panel_; }
    ApplyController& Writes() { return *apply_; }
    RestoreController& Restore() { return *restore_; }
    DevicePrompts& Prompts() { return *devicePrompts_; }
    const paths::AppPaths& Paths() const { return paths_; }

protected:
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
    AboutDialog& AboutWindow();
    // Opens the key assignment dialog for a key, or says why it cannot while the keyboard's
    // active profile is unknown.
    void OpenKeyAssignment(int controlId);
    editors::KeyAssignmentDialog& KeyAssignmentWindow();
    editors::ProfileManagerDialog& ProfileManager();
    // A value of the program's "PROFILES" settings; nothing when missing or not stored.
    std::optional<std::string> ReadProfilesSetting(const std::string& name) const;
    void WriteProfilesSetting(const std::string& name, const std::string& value);
    bool PlaceControls();
    void RegisterMessages();
    void RegisterCommands();
    void StartControllers();
    bool ReadFlipSetting() const;
    void WriteFlipSetting(bool flip);
    // The tray's Exit and the close button: unapplied changes are offered to be applied first.
    void RequestExit();
    void ShowWriting(bool writing);
    // A box with the text of a language key, filled with `argument` where it is a format.
    void Tell(std::string_view languageKey, const std::string& argument);
    // The key colours reached the keyboard but not their scheme file.
    void TellUnsaved(const std::filesystem::path& schemeFile);

    LResult OnInit();
    LResult OnLang(const WindowMessage& message);
    LResult OnOpen();
    LResult OnProf();
    LResult OnKeyboardGone();
    LResult OnLed();

    // Shown only while a keyboard is present; otherwise the no-device prompt. True when shown.
    bool ShowWindow();
    // Without a tray the window is minimised instead, so the program never becomes unreachable.
    void HideWindow();
    void MinimiseWindow();
    void OpenHelp();
    void CloseSecondaryWindows();
    void RefreshKeyPicture();

    // FrontEndWindow.
    void ShowText(const QString& text) override;
    bool AskText(const QString& text) override;
    void ShowAssignments(std::int32_t profile) override;
    void SlotReset(std::uint16_t slot) override;

    QString Text(std::string_view languageKey) const;
    // Prompts sit over the window while it shows, on their own while it is hidden.
    QWidget* PromptParent();
    void Trace(const char* state) const;

    const WindowServices services_;
    const paths::AppPaths paths_;
    const std::unique_ptr<Desktop> desktop_;
    const std::filesystem::path libraryFile_;
    const device::DeviceTimings timings_;
    const bool traceStates_;
    lang::LanguageTable texts_;
    QIcon icon_;
    QString linkAddress_;

    MessageRouter router_;
    WindowMessageTarget messages_;
    TrayIcon tray_;
    WindowFrontEnd frontEnd_;
    WindowDeviceEvents deviceEvents_;
    std::unique_ptr<session::KeyboardSession> session_;

    std::unique_ptr<KeyboardPicture> picture_;
    std::unique_ptr<ProgressPicture> progress_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<editors::KeyAssignmentDialog> keyAssignment_;
    std::unique_ptr<editors::ProfileManagerDialog> profileManager_;
    std::unique_ptr<FirmwareCheck> firmwareCheck_;
    std::unique_ptr<DevicePrompts> devicePrompts_;
    std::unique_ptr<LightingController> lighting_;
    std::unique_ptr<LightingPanel> panel_;
    std::unique_ptr<ApplyController> apply_;
    std::unique_ptr<ControlsController> controls_;
    std::unique_ptr<RestoreController> restore_;
    QEventLoop loop_;

    bool applyEnabled_ = false;
    bool writing_ = false;
    bool initialised_ = false;
    bool exiting_ = false;
};

}  // namespace orvantix::ui

/*
 * Ties the keyboard session to the skinned main window, the tray icon and the feature controllers.
 * The constructor sets up paths, texts, settings, the device thread, the tray and the session
 * bridge. Initialise opens the session, places the skin's controls, builds the features, wires
 * their signals and queues Start, which makes the tray icon and only then lets the session look
 * for the keyboard. Session events arrive as bridge signals and are ignored before Start and after
 * exit has begun. PrepareExit is the only way out of the loop that Exec runs: it closes the device
 * thread, the boxes, the tray icon and the profile copies before quitting the loop.
 */
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/ProfileStore.h"
#include "model/WriteSettings.h"
#include "platform/autostart/Autostart.h"
#include "platform/text/TextFormat.h"
#include "platform/text/Utf16.h"
#include "ui/desktop/ResultWords.h"
#include "ui/editors/KeyAssignmentDialog.h"
#include "ui/editors/ProfileManagerDialog.h"
#include "ui/picture/MainControls.h"

namespace orvantix::ui {
namespace {

// Exec returns this value whatever the reason for the exit.
constexpr int kNormalExitCode = 0;

constexpr std::string_view kHelpPage = "index.html";
// Used when the skin names no link of its own.
constexpr std::string_view kDefaultLinkAddress = "https://www.orvantix.example/";

constexpr std::string_view kTraceVariable = "ORVANTIX_TRACE_STATES";

paths::AppPaths WithUserPaths(paths::AppPaths paths) {
    paths.SetUserDataRoot(paths::LocalDataFolder());
    return paths;
}

// The program's own icon, as installed in the icon theme; the tray's presence marks belong to the
// tray alone.
QIcon WindowIcon(const std::filesystem::path& skinsFolder) {
    // The same file the tray shows while a keyboard is present; the themed icon is used when the
    // theme has one, the file otherwise.
    const auto file = skinsFolder / ("tray_" + std::to_string(device::tray::kKeyboard) + ".png");
    return QIcon::fromTheme(QStringLiteral("orvantix"),
                            QIcon(QString::fromStdString(file.string())));
}

bool IsKeyEvent(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// eventFilter swallows these keys, so they never reach the window's widgets or the dialog's
// default button and Escape handling.
bool IsSwallowedKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// A half-open range starting at kFirstProfile; OnClicked passes controlId - kFirstProfile on, so
// the first profile button is index 0.
bool OneOfTheProfiles(int controlId) {
    return controlId >= controls::id::kFirstProfile &&
           controlId < controls::id::kFirstProfile + static_cast<int>(model::kOnboardLayers);
}

}  // namespace

QEvent::Type LanguageChangeEvent::Type() {
    // Registered once, on the first call; the event sent from Initialise and the test in event()
    // therefore agree on the same type id.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MainWindowParts MainWindowParts::ForThisProcess() {
    MainWindowParts parts;
    parts.tray = MakeSystemTrayPlatform();
    parts.desktop = MakeSystemDesktop();
    const char* trace = std::getenv(kTraceVariable.data());
    // An empty variable counts as unset; any other value turns tracing on.
    parts.traceStates = trace != nullptr && *trace != '\0';
    return parts;
}

MainWindow::MainWindow(WindowServices services, MainWindowParts parts)
    : SkinnedDialog(services.paths.mainSkinFile, services.paths.skinsFolder),
      services_(std::move(services)),
      paths_(WithUserPaths(services_.paths)),
      desktop_(parts.desktop ? std::move(parts.desktop) : MakeSystemDesktop()),
      libraryFile_(std::move(parts.libraryFile)),
      timings_(parts.timings),
      traceStates_(parts.traceStates),
      texts_(lang::LanguageEnvironment{paths_.exeFolder, services_.settings}),
      settings_(services_.settings, services_.appProfileKey),
      icon_(WindowIcon(paths_.skinsFolder)),
      thread_(*this),
      tray_(paths_.skinsFolder, parts.tray ? std::move(parts.tray) : MakeSystemTrayPlatform()),
      bridge_(thread_, tray_) {
    connect(&tray_, &TrayIcon::CommandChosen, this, [this](int id) { OnTrayCommand(id); });
    connect(&tray_, &TrayIcon::HideChosen, this, [this] { HideWindow(); });
    // Installed on the whole application, so key events of every child widget pass through
    // eventFilter before they are delivered.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // The filter goes first, so no event reaches a window that is being taken apart.
    qApp->removeEventFilter(this);
    // The device thread may be waiting for the window: release it before stopping it.
    thread_.Close();
    // The session is released only once the device thread has been closed.
    session_.reset();
}

// Each failure returns false before anything further is started; the caller then never runs Exec.
bool MainWindow::Initialise() {
    setWindowIcon(icon_);
    if (!OpenSession()) {
        return false;
    }
    // The editing copy starts empty in the store; an arrival may already be filling it.
    if (!PlaceControls()) {
        return false;
    }
    paths::SeedUserDataFolder(paths_);
    StartFeatures();
    ConnectFeatures();
    SetApplyEnabled(false);
    // Later starts find the program by this window from now on.
    if (services_.acceptLaterStarts) {
        services_.acceptLaterStarts([this](LaterStart request) { return TakeLaterStart(request); });
    }
    setWindowTitle(QText(lang::text::kMainCaption));
    // Queued with a zero delay, Start runs only once the event loop is turning, after Initialise
    // has returned.
    QTimer::singleShot(0, this, [this] { Start(); });
    LanguageChangeEvent language(texts_.CurrentLanguageIndex());
    // Sent, not posted: event() runs at once, so every control is captioned before Initialise
    // returns.
    QCoreApplication::sendEvent(this, &language);
    return true;
}

std::int64_t MainWindow::TakeLaterStart(LaterStart request) {
    // Open is handed over with Post and answered 1; any other request runs PrepareExit through
    // Send and is answered 0.
    if (request == LaterStart::Open) {
        thread_.Post([this] { OnOpen(); });
        return 1;
    }
    thread_.Send([this] { PrepareExit(); });
    return 0;
}

bool MainWindow::OpenSession() {
    session::SessionOptions options{.libraryFile = libraryFile_,
                                    .paths = paths_,
                                    .reloadOnArrival = true,
                                    .startHidden = services_.startHidden};
    // The macro prefix is looked up each time the session asks, so a language change reaches new
    // macro names too.
    session_ = session::KeyboardSession::Open(std::move(options), timings_, bridge_, [this] {
        return text::Utf16FromUtf8(texts_.LookupText(lang::text::kMacroNewPrefix));
    });
    // The verify-writes choice is set only when the session opened and a settings store exists;
    // otherwise the store keeps its own default.
    if (session_ && services_.settings != nullptr) {
        session_->Store().SetVerifyWrites(model::VerifyWritesSetting(*services_.settings));
    }
    return session_ != nullptr;
}

bool MainWindow::PlaceControls() {
    // Both the window's pictures and the skin must be there; without them no controls are placed
    // and Initialise fails.
    if (!WindowPicturesReadable(paths_.skinsFolder) || !SkinLoaded()) {
        return false;
    }
    linkAddress_ = QString::fromStdString(
        Layout().ScreenValue(skin::kLinkKey, kDefaultLinkAddress).substr(0, lang::kTextCapacity));
    picture_ = std::make_unique<KeyboardPicture>(*this, Layout());
    // The stored flip is applied before anything draws on the picture.
    picture_->ApplyFlip(settings_.Flip());
    progress_ = std::make_unique<ProgressPicture>(*this, Layout(), paths_.skinsFolder);
    return true;
}

void MainWindow::StartFeatures() {
    // Every feature object needs the session, the device thread and, for most, the keyboard
    // picture, so this runs only after OpenSession and PlaceControls succeeded.
    keyboard_ = std::make_unique<KeyboardController>(
        *session_, thread_, *picture_, *desktop_, *this, settings_,
        KeyboardController::Places{linkAddress_, paths_.helpFolder / kHelpPage,
                                   paths_.userDataFolder});
    profiles_ = std::make_unique<ProfileSwitcher>(*session_, thread_, *picture_, *this,
                                                  Store().WorkingProfileFile());
    writes_ = std::make_unique<WritesController>(*session_, thread_, *picture_, *desktop_, *this);
    // The moment is computed at each call: editing counts while changes are pending, the key
    // editor is open, or the profile manager has an open window.
    changesElsewhere_ = std::make_unique<ChangesElsewhere>(*session_, thread_, *this, [this] {
        const ProfileSwitcher::Moment now = SwitchMoment();
        const bool managerOpen = profileManager_ && profileManager_->OpenCount() > 0;
        return ChangesElsewhere::Moment{
            .writing = now.writing, .editing = now.changesPending || now.editorOpen || managerOpen};
    });
    restore_ = std::make_unique<RestoreController>(*session_, thread_, *desktop_, *this);
    lighting_ = std::make_unique<LightingController>(*session_, thread_);
    panel_ = std::make_unique<LightingPanel>(*this, Layout(), texts_, *session_, thread_, *picture_,
                                             *lighting_, *this);
    firmwareCheck_ =
        std::make_unique<FirmwareCheck>(*session_, thread_, *desktop_, *this, paths_.helpFolder);
    // The two readers load the session's atomic counters at each call, so the prompts see the
    // values of that moment.
    devicePrompts_ = std::make_unique<DevicePrompts>(
        *desktop_, *this, QString::fromUtf8(paths::kApplicationTitle),
        [this] { return session_->State().presenceChanges.load(); },
        [this] { return session_->State().arrivalRead.load(); });
    // A bank change before now was not shown.
    OnBankChanged();
}

void MainWindow::ConnectFeatures() {
    // Connections are made only once every feature object exists, so no signal can reach a
    // controller not yet built.
    connect(picture_.get(), &KeyboardPicture::Clicked, this, [this](int id) { OnClicked(id); });
    connect(&bridge_, &SessionBridge::Gone, this, [this] { OnKeyboardGone(); });
    connect(&bridge_, &SessionBridge::Arrived, this,
            [this](const session::Result<>& reload) { OnKeyboardArrived(reload); });
    connect(&bridge_, &SessionBridge::Open, this, [this] { OnOpen(); });
    connect(&bridge_, &SessionBridge::Bank, this, [this] { OnBankChanged(); });
    connect(&bridge_, &SessionBridge::SettingsChanged, lighting_.get(),
            &LightingController::StartSettingsTimer);
    connect(&bridge_, &SessionBridge::ArrivalProblem, this,
            [this](device::ArrivalProblem problem, std::uint64_t change) {
                devicePrompts_->Tell(problem, change);
            });

    connect(keyboard_.get(), &KeyboardController::KeyAssignmentRequested, this,
            [this](int id) { OpenKeyAssignment(id); });
    connect(keyboard_.get(), &KeyboardController::ProfileManagerRequested, this,
            [this] { ProfileManager().Open(); });
    connect(keyboard_.get(), &KeyboardController::ImportRequested, writes_.get(),
            qOverload<>(&WritesController::Import));
    connect(keyboard_.get(), &KeyboardController::ExportRequested, writes_.get(),
            qOverload<>(&WritesController::Export));
    connect(keyboard_.get(), &KeyboardController::StartAtLoginRequested, this,
            [this] { ToggleStartAtLogin(); });
    connect(keyboard_.get(), &KeyboardController::KeyPainted, panel_.get(),
            &LightingPanel::TakePaintedKey);
    connect(keyboard_.get(), &KeyboardController::RestoreRequested, restore_.get(),
            &RestoreController::ShowBackups);

    // One busy flag drives the progress picture and the busy state of both the keyboard controller
    // and the restore controller.
    connect(writes_.get(), &WritesController::BusyChanged, this, [this](bool busy) {
        busy ? progress_->Start() : progress_->Stop();
        keyboard_->ShowBusy(busy);
        restore_->SetBusy(busy);
    });
    connect(writes_.get(), &WritesController::KeysChanged, this, [this] { RefreshKeyPicture(); });
    connect(writes_.get(), &WritesController::Applied, profiles_.get(), &ProfileSwitcher::Applied);
    connect(writes_.get(), &WritesController::Applied, this, [this](bool applied) {
        // The flag is cleared on every Applied; only a successful write after an exit request ends
        // the program, and a failed one leaves it running and no longer about to exit.
        if (std::exchange(exitAfterApply_, false) && applied) {
            PrepareExit();
        }
    });
    connect(writes_.get(), &WritesController::LightingRestored, lighting_.get(),
            &LightingController::OnLoaded);
    connect(writes_.get(), &WritesController::DefaultsRestored, this,
            [this] { keyboard_->ShowReportRate(0); });
    connect(restore_.get(), &RestoreController::RestoreChosen, writes_.get(),
            &WritesController::ImportFile);

    connect(&bridge_, &SessionBridge::ChangedElsewhere, changesElsewhere_.get(),
            [this] { changesElsewhere_->Changed(false); });
    connect(writes_.get(), &WritesController::ChangedElsewhere, changesElsewhere_.get(),
            [this] { changesElsewhere_->Changed(true); });
    connect(changesElsewhere_.get(), &ChangesElsewhere::Reread, this,
            [this](const session::Result<>& reload) {
                // A reread is shown only after Start has run and before exit began; earlier or
                // later results are dropped.
                if (initialised_ && !exiting_) {
                    ShowKeyboardRead(reload);
                }
            });
    connect(changesElsewhere_.get(), &ChangesElsewhere::LightingStale, lighting_.get(),
            &LightingController::StartSettingsTimer);

    connect(profiles_.get(), &ProfileSwitcher::ApplyRequested, writes_.get(),
            &WritesController::Apply);
    connect(profiles_.get(), &ProfileSwitcher::ChangesDropped, this,
            [this] { writes_->SetChangesPending(false); });
    connect(profiles_.get(), &ProfileSwitcher::LightingLoaded, lighting_.get(),
            &LightingController::OnLoaded);
    connect(profiles_.get(), &ProfileSwitcher::KeysChanged, this, [this] { RefreshKeyPicture(); });

    connect(lighting_.get(), &LightingController::Loaded, this,
            [this](const session::LightingView& view) {
                panel_->Refresh();
                keyboard_->ShowReportRate(view.state.reportRate);
            });
    connect(panel_.get(), &LightingPanel::OpenRequested, this, [this] {
        // The panel opens only when switching to the active onboard profile succeeds; a refused
        // switch leaves it closed.
        if (SelectOnboardProfile(session_->State().activeProfile)) {
            panel_->Open();
        }
    });
    connect(panel_.get(), &LightingPanel::KeysChanged, this, [this] { RefreshKeyPicture(); });
    connect(panel_.get(), &LightingPanel::PaintingChanged, keyboard_.get(),
            &KeyboardController::SetPainting);

    connect(firmwareCheck_.get(), &FirmwareCheck::ExitRequested, this, [this] { PrepareExit(); });
}

// The window's own controls and those it settles between features.
void MainWindow::OnClicked(int controlId) {
    namespace id = controls::id;
    if (controlId == id::kOk) {
        // Apply is started and the window hides at once; Cancel only hides, so pending changes
        // stay pending.
        writes_->Apply();
        HideWindow();
    } else if (controlId == id::kCancel) {
        HideWindow();
    } else if (controlId == id::kHelp) {
        OpenHelp();
    } else if (controlId == id::kMinimise) {
        MinimiseWindow();
    } else if (controlId == id::kClose) {
        RequestExit();
    } else if (controlId == id::kDefault) {
        // RestoreDefaults is told whether the lighting panel is open.
        writes_->RestoreDefaults(panel_->IsOpen());
    } else if (OneOfTheProfiles(controlId)) {
        // Taken now: a switch that waits for an Apply must not see the panel as it is by then.
        const bool panelOpen = panel_->IsOpen();
        // The panel is closed only when the press led to a switch and it was open at the moment of
        // the press.
        if (profiles_->PressProfileButton(controlId - id::kFirstProfile, SwitchMoment()) &&
            panelOpen) {
            panel_->CloseForProfileSwitch();
        }
    }
}

void MainWindow::OnTrayCommand(int command) {
    // Once exit has begun every tray command is ignored.
    if (exiting_) {
        return;
    }
    if (command == TrayIcon::kCommandAbout) {
        // A second About while it is open changes nothing, since Open returns false.
        AboutWindow().Open();
    } else if (command == TrayIcon::kCommandExit) {
        RequestExit();
    } else if (command == TrayIcon::kCommandOpen) {
        // As OPEN, without the firmware check.
        ShowWindow();
    } else if (command == TrayIcon::kCommandStartAtLogin) {
        ToggleStartAtLogin();
    }
}

// The program as it runs now is what the session starts, wherever it was installed.
void MainWindow::ToggleStartAtLogin() {
    const autostart::Folders folders = autostart::FoldersFromEnvironment();
    // The current state is read from the autostart folders and the opposite is written; a returned
    // string is the failure reason, shown in a message box.
    const std::optional<std::string> failed =
        autostart::SetStartAtLogin(folders, !autostart::StartsAtLogin(folders),
                                   QCoreApplication::applicationFilePath().toStdString());
    if (failed) {
        Tell(lang::text::kStartAtLoginFailed, {std::string_view(*failed)});
    }
}

ProfileSwitcher::Moment MainWindow::SwitchMoment() const {
    // Pending changes include those of the profile manager as well as the write controller's.
    return {.editorOpen = keyAssignment_ && keyAssignment_->OpenCount() > 0,
            .changesPending =
                writes_->ChangesPending() || (profileManager_ && profileManager_->PendingChange()),
            .writing = writes_->Busy(),
            .panelOpen = panel_->IsOpen()};
}

bool MainWindow::SelectOnboardProfile(int profile) {
    return profiles_->SelectOnboardProfile(profile, SwitchMoment());
}

void MainWindow::OpenKeyAssignment(int controlId) {
    const std::int32_t profile = session_->State().activeProfile;
    // Keys are assigned only while the active profile is an onboard one; otherwise a message
    // explains why and no editor is built.
    if (!model::IsOnboardProfile(profile)) {
        Tell(lang::text::kKeyAssignNoProfile, {});
        return;
    }
    KeyAssignmentWindow().OpenKeyAssignment(controlId);
}

editors::KeyAssignmentDialog& MainWindow::KeyAssignmentWindow() {
    // Built when first asked for, like About.
    if (!keyAssignment_) {
        // Searched for on the PATH when the editor is first built; an empty result is passed on as
        // nullopt.
        const std::string onScreenKeyboard =
            QStandardPaths::findExecutable(QStringLiteral("onboard")).toStdString();
        // The callbacks read the session's state when they are called, not when the editor is
        // built.
        editors::KeyAssignmentDialog::Host host{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .prompts = *this,
            .editing = Store().EditingCopy(),
            .currentProfile = [this] { return session_->State().activeProfile.load(); },
            .bankB = [this] { return session_->State().BankB(); },
            .macroCapacity = [this] { return session_->State().macroCapacity.load(); },
            .keyButton = [this](int id) { return picture_->Button(id); },
            .highlightKey = [this](int id, bool on) { picture_->SetHighlighted(id, on); },
            .refreshKeys = [this] { RefreshKeyPicture(); },
            .changesPending = [this] { SetApplyEnabled(true); },
            .openHelp = [this] { OpenHelp(); },
            .readSetting = [this](const std::string& name) { return settings_.Read(name); },
            .writeSetting = [this](const std::string& name,
                                   const std::string& value) { settings_.Write(name, value); },
            .onScreenKeyboard = onScreenKeyboard.empty()
                                    ? std::nullopt
                                    : std::optional<std::filesystem::path>(onScreenKeyboard),
            .startProgram =
                [this](const std::filesystem::path& program) {
                    // The program is started with no arguments, in its own folder.
                    desktop_->StartProgram(program, {}, program.parent_path());
                }};
        keyAssignment_ = std::make_unique<editors::KeyAssignmentDialog>(
            paths_.compositeSkinFile, paths_.skinsFolder, std::move(host), this);
    }
    return *keyAssignment_;
}

editors::ProfileManagerDialog& MainWindow::ProfileManager() {
    // Built on first use, like the key editor.
    if (!profileManager_) {
        editors::ProfileManagerDialog::Host host{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .prompts = *this,
            .workingFile = Store().WorkingProfileFile(),
            .activeProfile = [this] { return session_->State().activeProfile.load(); },
            .chooseNewFile =
                [this]() {
                    // The user data folder is seeded before each file box, so the box opens in a
                    // folder that exists.
                    paths::SeedUserDataFolder(paths_);
                    // The language text starts with "/": it is appended to the folder as it
                    // stands.
                    return desktop_->ChooseFileToSave(
                        profileManager_.get(), paths_.userDataFolder.string() +
                                                   texts_.LookupText(lang::text::kProfileNew));
                },
            .chooseExistingFile =
                [this]() {
                    paths::SeedUserDataFolder(paths_);
                    return desktop_->ChooseFileToOpen(
                        profileManager_.get(), paths_.userDataFolder / Desktop::kAnyProfileFile);
                },
            .createEmptyProfile =
                [this](const std::filesystem::path& file) {
                    // A failure is reported with the file's path; the profile manager is not told.
                    if (!Store().CreateEmptyProfileFile(file)) {
                        const std::string path = file.string();
                        Tell(lang::text::kMainSaveFailed, {std::string_view(path)});
                    }
                },
            .writeProfileList =
                [this](const std::vector<std::filesystem::path>& rows) {
                    // With no settings store the list is simply not written.
                    if (services_.settings != nullptr) {
                        model::WriteProfileList(*services_.settings, services_.appProfileKey, rows);
                    }
                },
            .switchProfile =
                [this](std::int32_t profile, std::function<void()> done) {
                    // After the switch the caption is updated, Apply is disabled and the keys are
                    // redrawn before the manager's own completion runs.
                    profiles_->SwitchProfile(profile, true, panel_->IsOpen(),
                                             [this, done = std::move(done)] {
                                                 profiles_->UpdateProfileCaption();
                                                 SetApplyEnabled(false);
                                                 RefreshKeyPicture();
                                                 done();
                                             });
                },
            .openHelp = [this] { OpenHelp(); }};
        profileManager_ = std::make_unique<editors::ProfileManagerDialog>(
            paths_.profileSkinFile, paths_.skinsFolder, std::move(host), this);
    }
    return *profileManager_;
}

AboutDialog& MainWindow::AboutWindow() {
    // Built when first asked for: most runs never open it.
    if (!about_) {
        // Built without a parent, as a top-level window; its link opens through the desktop and F1
        // in it opens the help page.
        about_ = std::make_unique<AboutDialog>(texts_, linkAddress_, icon_);
        connect(about_.get(), &AboutDialog::LinkChosen, this,
                [this](const QString& address) { desktop_->OpenUrl(QUrl(address)); });
        connect(about_.get(), &AboutDialog::HelpRequested, this, &MainWindow::OpenHelp);
    }
    return *about_;
}

void MainWindow::RequestExit() {
    if (exiting_) {
        return;
    }
    // With no pending changes the program exits without asking.
    if (!writes_->ChangesPending()) {
        PrepareExit();
        return;
    }
    switch (desktop_->AskYesNoCancel(PromptParent(), QString::fromUtf8(paths::kApplicationTitle),
                                     QText(lang::text::kMainPromptExitApply))) {
        case Desktop::Answer::Yes:
            // Exits once the keyboard has the changes; a failed write says why and stays.
            exitAfterApply_ = true;
            writes_->Apply();
            break;
        // No drops the pending changes by exiting at once; Cancel leaves everything as it was.
        case Desktop::Answer::No:
            PrepareExit();
            break;
        case Desktop::Answer::Cancel:
            break;
    }
}

int MainWindow::Exec() {
    // Only the exit preparation ends the program: closing the last window (About) must not.
    QApplication::setQuitOnLastWindowClosed(false);
    // When PrepareExit ran before Exec, its loop_.quit came before the loop existed, so the loop
    // is not entered at all.
    if (!exiting_) {
        loop_.exec();
    }
    return kNormalExitCode;
}

// The start-up's last step, once the window has been set up: the tray icon, then the keyboard.
void MainWindow::Start() {
    if (exiting_) {
        return;
    }
    // Both are set before CreateTrayIcon, which captions the menu and so needs the caption
    // function and the login query.
    tray_.SetCaptionFunction([this](std::string_view key) { return texts_.LookupText(key); });
    tray_.SetStartAtLoginQuery(
        [] { return autostart::StartsAtLogin(autostart::FoldersFromEnvironment()); });
    const bool inTray = tray_.CreateTrayIcon(this, texts_.LookupText(lang::text::kTrayTooltip));
    // Set only now: bridge signals until here were ignored by the initialised_ checks.
    initialised_ = true;
    // A bank change before now was not shown.
    OnBankChanged();
    profiles_->UpdateProfileCaption();
    session_->SetInitialised();
    Trace("init");
    // With a tray the window goes to it; without one a hidden start minimises and any other start
    // shows the window.
    if (inTray) {
        HideWindow();
    } else if (services_.startHidden) {
        MinimiseWindow();
    } else {
        // No tray to live in: the window is the program's only presence.
        show();
        Trace("shown");
    }
    // The keyboard is looked for only now, so that its arrival never holds up the start.
    if (!session_->Start()) {
        PrepareExit();
    }
}

bool MainWindow::event(QEvent* event) {
    // The language event is handled here and consumed; every other event goes to the skinned
    // dialog.
    if (event->type() == LanguageChangeEvent::Type()) {
        OnLanguageChanged(static_cast<LanguageChangeEvent*>(event)->Slot());
        return true;
    }
    return SkinnedDialog::event(event);
}

void MainWindow::OnLanguageChanged(std::size_t slot) {
    // About is recaptioned whenever it exists, the key editor only while open, the profile manager
    // whenever built.
    if (about_) {
        about_->ApplyLanguage(slot);
    }
    if (keyAssignment_ && keyAssignment_->OpenCount() > 0) {
        keyAssignment_->ApplyLanguage();
    }
    picture_->ApplyTexts(texts_, slot, linkAddress_);
    panel_->ApplyTexts(texts_, slot);
    profiles_->UpdateProfileCaption();
    if (profileManager_) {
        profileManager_->ApplyLanguage();
    }
}

void MainWindow::OnOpen() {
    // The firmware check runs only when the window could be shown, that is, while a keyboard is
    // counted.
    if (!initialised_ || exiting_) {
        return;
    }
    Trace("open");
    if (ShowWindow()) {
        firmwareCheck_->Start();
    }
}

void MainWindow::OnKeyboardArrived(const session::Result<>& reload) {
    if (!initialised_ || exiting_) {
        return;
    }
    // Prompts learn of the arrival before the change watch starts and the read is shown.
    devicePrompts_->PresenceChanged();
    changesElsewhere_->Watch();
    ShowKeyboardRead(reload);
    Trace("keyboard read");
}

// The keyboard was read back into the editing copy; show it, then load its lighting.
void MainWindow::ShowKeyboardRead(const session::Result<>& reload) {
    // Notes from the read are shown first; then Apply is disabled and the picture is redrawn for
    // the active profile, before lighting loads.
    TellNotes(*this, reload.notes);
    const std::int32_t profile = session_->State().activeProfile;
    SetApplyEnabled(false);
    RefreshKeyPicture();
    picture_->SelectProfile(profile);
    lighting_->LoadOnArrival(profile);
}

void MainWindow::OnKeyboardGone() {
    if (!initialised_ || exiting_) {
        return;
    }
    Trace("keyboard gone");
    devicePrompts_->PresenceChanged();
    // Secondary windows close first, so no editor stays open on a keyboard that is gone.
    CloseSecondaryWindows();
    HideWindow();
    setFocus();
}

void MainWindow::OnBankChanged() {
    // One snapshot of the texts serves all G-key captions.
    const lang::TextSnapshot texts = texts_.SnapshotTexts();
    picture_->ShowGKeys(Store().EditingCopy(), session_->State().activeProfile,
                        session_->State().BankB(),
                        [&](std::string_view key) { return texts.LookupText(key); });
    Trace(session_->State().BankB() ? "bank B" : "bank A");
}

bool MainWindow::ShowWindow() {
    // With no keyboard counted, a parentless box says so and the window stays as it is.
    if (session_->State().deviceCount == 0) {
        desktop_->Inform(nullptr, QString(), QText(lang::text::kMainNoDevicePrompt));
        return false;
    }
    showNormal();
    raise();
    activateWindow();
    Trace("shown");
    return true;
}

void MainWindow::HideWindow() {
    // Without a tray icon a hidden window could not be reached again, so it is minimised instead.
    if (!tray_.Created()) {
        MinimiseWindow();
        return;
    }
    hide();
    Trace("hidden");
}

void MainWindow::MinimiseWindow() {
    showMinimized();
    Trace("minimised");
}

void MainWindow::OpenHelp() {
    desktop_->OpenUrl(
        QUrl::fromLocalFile(QString::fromStdString((paths_.helpFolder / kHelpPage).string())));
}

void MainWindow::CloseSecondaryWindows() {
    if (about_) {
        about_->CloseIfOpen();
    }
    if (keyAssignment_) {
        keyAssignment_->CloseKeyAssignmentIfOpen();
    }
    if (profileManager_) {
        profileManager_->CloseIfOpen();
    }
}

void MainWindow::PrepareExit() {
    // Runs once; later calls return at once.
    if (exiting_) {
        return;
    }
    hide();
    CloseSecondaryWindows();
    // Set after the windows are hidden and closed, and before the thread closes, so the handlers
    // guarded by exiting_ ignore all that follows.
    exiting_ = true;
    // Nothing reaches the window any more: a device thread waiting for it goes on.
    thread_.Close();
    // Boxes still open end with the program; their own loops return first.
    if (devicePrompts_) {
        devicePrompts_->CloseAll();
    }
    desktop_->CloseAll();
    // The instance lock is given up here, so a new start can take over while this one is still
    // ending.
    if (services_.releaseInstanceLock) {
        services_.releaseInstanceLock();
    }
    tray_.RemoveTrayIcon();
    SetApplyEnabled(false);
    model::ProfileStore& store = Store();
    store.EmptyEditingCopy();
    {
        model::ProfileCopy& snapshot = store.Snapshot();
        // The lock is held for this block only, so the snapshot is emptied while it is taken.
        const auto lock = snapshot.Take();
        snapshot.Empty();
    }
    ReleasePictures();
    Trace("exit");
    // Ends Exec's loop; Exec then returns the normal exit code.
    loop_.quit();
}

void MainWindow::LoadPictures() {
    // The dialog's own pictures come first; DropPictures releases in the reverse order.
    SkinnedDialog::LoadPictures();
    if (picture_) {
        picture_->LoadPictures(paths_.skinsFolder);
    }
    if (panel_) {
        panel_->LoadPictures(paths_.skinsFolder);
    }
}

void MainWindow::DropPictures() {
    if (picture_) {
        picture_->ReleasePictures();
    }
    if (panel_) {
        panel_->ReleasePictures();
    }
    SkinnedDialog::DropPictures();
}

void MainWindow::SetApplyEnabled(bool enabled) {
    // Does nothing until the write controller exists.
    if (writes_) {
        writes_->SetChangesPending(enabled);
    }
}

bool MainWindow::ApplyEnabled() const {
    return writes_ && writes_->ChangesPending();
}

void MainWindow::RefreshKeyPicture() {
    if (picture_) {
        // One reading of the language file for the whole picture, not one per key.
        const lang::TextSnapshot texts = texts_.SnapshotTexts();
        // Shows the editing copy's assignments for the active profile and bank, then updates the
        // profile caption.
        picture_->ShowAssignments(Store().EditingCopy(), session_->State().activeProfile,
                                  session_->State().BankB(),
                                  [&](std::string_view key) { return texts.LookupText(key); });
    }
    if (profiles_) {
        profiles_->UpdateProfileCaption();
    }
}

std::string MainWindow::Text(std::string_view languageKey) const {
    return texts_.LookupText(languageKey);
}

void MainWindow::Tell(std::string_view languageKey, const std::vector<text::FormatArg>& args) {
    // The language text is formatted with the arguments and shown over PromptParent.
    desktop_->Inform(PromptParent(), QString::fromUtf8(paths::kApplicationTitle),
                     QString::fromStdString(text::FormatText(Text(languageKey), args)));
}

bool MainWindow::Ask(std::string_view languageKey, const std::vector<text::FormatArg>& args) {
    return desktop_->AskYesNo(PromptParent(), QString::fromUtf8(paths::kApplicationTitle),
                              QString::fromStdString(text::FormatText(Text(languageKey), args)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key events for widgets inside this window are handled here; all other events go on
    // unchanged.
    if (!IsKeyEvent(event) || widget == nullptr || widget->window() != this) {
        return SkinnedDialog::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    // F1 opens help on the press only; its release is delivered as usual.
    if (key == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
        OpenHelp();
        return true;
    }
    // Arrow keys are swallowed only while the lighting panel's effect list has focus.
    return IsSwallowedKey(key) || (IsArrowKey(key) && panel_ && panel_->EffectListHasFocus());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window, as Cancel does, only hides it: the program lives on in the tray.
    event->ignore();
    HideWindow();
}

void MainWindow::reject() {
    // Escape, or anything else that rejects the dialog, only hides the window and never closes it.
    HideWindow();
}

QString MainWindow::QText(std::string_view languageKey) const {
    return QString::fromStdString(texts_.LookupText(languageKey));
}

QWidget* MainWindow::PromptParent() {
    // An open key editor comes first, then an open profile manager, then this window while shown
    // and not minimised; otherwise boxes have no parent.
    if (keyAssignment_ && keyAssignment_->OpenCount() > 0) {
        return keyAssignment_.get();
    }
    if (profileManager_ && profileManager_->OpenCount() > 0) {
        return profileManager_.get();
    }
    return isVisible() && !isMinimized() ? this : nullptr;
}

void MainWindow::Trace(const char* state) const {
    if (traceStates_) {
        std::fprintf(stderr, "orvantix: %s\n", state);
        // Flushed after each line, so the states appear at once even when stderr is buffered.
        std::fflush(stderr);
    }
}

}  // namespace orvantix::ui

/*
 * Sets up the program's main window and runs its life from start to exit. The constructor builds
 * the members in declaration order and registers every message and command with the router.
 * Initialise then opens the keyboard session, places the skinned controls, starts the feature
 * controllers and queues INIT. OnInit creates the tray icon and only then starts the session, so
 * the device messages (PROF, LED, keyboard gone) arrive after every controller exists. The flags
 * applyEnabled_, writing_ and exiting_ are shared by all handlers. PrepareExit is the single way
 * out: it tears things down once and quits loop_, which Exec is running.
 */
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "lang/LanguageKeys.h"
#include "model/ProfileStore.h"
#include "model/WriteSettings.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextFormat.h"
#include "platform/text/Utf16.h"
#include "ui/editors/KeyAssignmentDialog.h"
#include "ui/editors/ProfileManagerDialog.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainWindowMessages.h"

namespace orvantix::ui {
namespace {

// Exec returns this whatever led to the exit.
constexpr int kNormalExitCode = 0;

constexpr std::string_view kHelpPage = "index.html";
// Used when the skin names no link of its own.
constexpr std::string_view kDefaultLinkAddress = "https://www.orvantix.example/";

// Appended to services_.appProfileKey to name the subkey that holds the PROFILES values, so the
// full key is the application's key followed by "\PROFILES".
constexpr std::string_view kProfilesSection = "\\PROFILES";
// Stored as "1" or "0"; ReadFlipSetting treats any other value, or none, as false.
constexpr std::string_view kFlipValue = "Flip";

// Any non-empty value turns tracing on; set but empty counts as off.
constexpr std::string_view kTraceVariable = "ORVANTIX_TRACE_STATES";

// Takes the paths by value so that services_.paths keeps its own user data root; only paths_
// points at the local data folder.
paths::AppPaths WithUserPaths(paths::AppPaths paths) {
    paths.SetUserDataRoot(paths::LocalDataFolder());
    return paths;
}

// The tray picture for the no-keyboard state, "tray_<n>.png" with n being
// device::tray::kNoKeyboard, also serves as the window and About icon.
QIcon WindowIcon(const std::filesystem::path& skinsFolder) {
    const auto file = skinsFolder / ("tray_" + std::to_string(device::tray::kNoKeyboard) + ".png");
    return QIcon(QString::fromStdString(file.string()));
}

bool IsKeyEvent(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// These keys are dropped by eventFilter on press and release alike, so the dialog's default Enter
// and Escape handling never runs.
bool IsSwallowedKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace

MainWindowParts MainWindowParts::ForThisProcess() {
    MainWindowParts parts;
    parts.tray = MakeSystemTrayPlatform();
    parts.desktop = MakeSystemDesktop();
    const char* trace = std::getenv(kTraceVariable.data());
    // getenv returns null when the variable is unset; both that case and an empty value leave
    // tracing off.
    parts.traceStates = trace != nullptr && *trace != '\0';
    return parts;
}

// Members are built in declaration order. paths_ is made from services_ rather than services,
// because services_ is built first and the move has already emptied `services`. The messages_
// lambda routes through router_, which is declared earlier and therefore already exists.
MainWindow::MainWindow(WindowServices services, MainWindowParts parts)
    : SkinnedDialog(services.paths.mainSkinFile, services.paths.skinsFolder),
      services_(std::move(services)),
      paths_(WithUserPaths(services_.paths)),
      desktop_(parts.desktop ? std::move(parts.desktop) : MakeSystemDesktop()),
      libraryFile_(std::move(parts.libraryFile)),
      timings_(parts.timings),
      traceStates_(parts.traceStates),
      texts_(lang::LanguageEnvironment{paths_.exeFolder, services_.settings}),
      icon_(WindowIcon(paths_.skinsFolder)),
      messages_([this](const WindowMessage& message) { return router_.Route(message); }),
      tray_(paths_.skinsFolder, parts.tray ? std::move(parts.tray) : MakeSystemTrayPlatform()),
      frontEnd_(*this, texts_),
      deviceEvents_(messages_.Handle(), tray_) {
    // The front end gets the window handle here; its calls are routed to HandleMessage, registered
    // just below.
    frontEnd_.Attach(messages_.Handle());
    RegisterMessages();
    RegisterCommands();
    connect(&tray_, &TrayIcon::CommandChosen, this, [this](int id) { router_.RunCommand(id); });
    // Installed on the whole application, so eventFilter sees key events for every widget,
    // including the child dialogs; the filter itself keeps only those whose window is this one.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Removed first so that no key event reaches a window that is half destroyed.
    qApp->removeEventFilter(this);
    // The device thread may be waiting for the window in a send: release it before stopping it.
    messages_.Close();
    // The session goes before the remaining members are destroyed in reverse order, so its threads
    // never outlive the router, tray or front end that they report to.
    session_.reset();
}

void MainWindow::RegisterMessages() {
    using When = MessageRouter::When;
    // OnInit is what calls router_.MarkInitialised, so INIT is registered with When::Always.
    router_.On(
        msg::kInit, [this](const WindowMessage&) { return OnInit(); }, When::Always);
    // Sent while the window initialises, to caption the controls it has just placed.
    router_.On(
        msg::kLang, [this](const WindowMessage& m) { return OnLang(m); }, When::Always);
    router_.On(msg::kOpen, [this](const WindowMessage&) { return OnOpen(); });
    // KILL from a later start ends the program through PrepareExit; a repeated KILL does nothing
    // because exiting_ is already set.
    router_.On(
        msg::kKill,
        [this](const WindowMessage&) {
            PrepareExit();
            return LResult{0};
        },
        When::Always);
    router_.On(msg::kProf, [this](const WindowMessage&) { return OnProf(); });
    router_.On(msg::kKeyboardGone, [this](const WindowMessage&) { return OnKeyboardGone(); });
    router_.On(msg::kLed, [this](const WindowMessage&) { return OnLed(); });
    // The model's messages are never lost, whenever they come.
    router_.On(
        msg::kFrontEndCall, [this](const WindowMessage& m) { return frontEnd_.HandleMessage(m); },
        When::Always);
}

void MainWindow::RegisterCommands() {
    // Hides at once without waiting for the result of the Apply. RequestExit instead waits for
    // Apply's callback.
    router_.OnCommand(controls::id::kOk, [this] {
        apply_->Apply();
        HideWindow();
    });
    router_.OnCommand(controls::id::kApply, [this] { apply_->Apply(); });
    router_.OnCommand(controls::id::kCancel, [this] { HideWindow(); });
    router_.OnCommand(controls::id::kHelp, [this] { OpenHelp(); });
    router_.OnCommand(controls::id::kMinimise, [this] { MinimiseWindow(); });
    // The close button asks about unapplied changes, whereas closing the window through the system
    // (closeEvent) only hides it.
    router_.OnCommand(controls::id::kClose, [this] { RequestExit(); });
    router_.OnCommand(TrayIcon::kCommandAbout, [this] { AboutWindow().Open(); });
    router_.OnCommand(TrayIcon::kCommandExit, [this] { RequestExit(); });
    // The tray's "Open": as OPEN, without the firmware check.
    router_.OnCommand(TrayIcon::kCommandOpen, [this] { ShowWindow(); });
}

// Order matters. OpenSession comes first because PlaceControls calls OnLed, which reads session_
// and Store(). StartControllers needs picture_ from PlaceControls.
bool MainWindow::Initialise() {
    setWindowIcon(icon_);
    // A null session makes Initialise return false before any control exists.
    if (!OpenSession()) {
        return false;
    }
    // The editing copy starts empty in the store; an arrival may already be filling it.
    if (!PlaceControls()) {
        return false;
    }
    // Called after PlaceControls so that the Apply button exists and is disabled as well.
    SetApplyEnabled(false);
    paths::SeedUserDataFolder(paths_);
    StartControllers();
    // Later starts find the program by this window from now on.
    if (services_.acceptLaterStarts) {
        services_.acceptLaterStarts([window = messages_.Handle()](std::uint32_t message,
                                                                  std::uint32_t wParam) {
            // OPEN may show a box that waits for the user; answered at once, it never holds
            // the later starts behind it, a KILL among them.
            if (message == msg::kOpen) {
                // Posting returns at once: 1 when the message was queued, 0 when it was not.
                return static_cast<std::int64_t>(PostWindowMessage(window, message, wParam, 0) ? 1
                                                                                               : 0);
            }
            // Every other message is handled before the call returns, and the handler's LResult
            // goes back to the later start.
            return static_cast<std::int64_t>(SendWindowMessage(window, message, wParam, 0));
        });
    }
    setWindowTitle(Text(lang::TextKey("MAIN_CAPTION")));
    // Posted, so INIT runs only once Exec starts loop_. LANG is sent and is handled now, with the
    // current language's index as lParam.
    PostWindowMessage(messages_.Handle(), msg::kInit, msg::kInitCode, 0);
    SendWindowMessage(messages_.Handle(), msg::kLang, msg::kLangCode,
                      static_cast<LParam>(texts_.CurrentLanguageIndex()));
    return true;
}

// A valid active profile lies between 0 and kOnboardLayers - 1. An unknown one, for example -1,
// shows a message instead of the dialog.
void MainWindow::OpenKeyAssignment(int controlId) {
    const std::int32_t profile = session_->State().activeProfile;
    if (profile < 0 || profile >= static_cast<std::int32_t>(model::kOnboardLayers)) {
        ShowText(Text(lang::TextKey("KEY_ASSIGN_NO_PROFILE")));
        return;
    }
    KeyAssignmentWindow().OpenKeyAssignment(controlId);
}

editors::KeyAssignmentDialog& MainWindow::KeyAssignmentWindow() {
    // Built when first asked for, like About.
    if (!keyAssignment_) {
        // findExecutable searches PATH and returns an empty string when "onboard" is not found. In
        // that case the dialog gets nullopt and no on-screen keyboard.
        const std::string onScreenKeyboard =
            QStandardPaths::findExecutable(QStringLiteral("onboard")).toStdString();
        editors::KeyAssignmentDialog::Host host{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .prompts = frontEnd_,
            .editing = Store().EditingCopy(),
            .currentProfile = [this] { return session_->State().activeProfile.load(); },
            .bankB = [this] { return session_->State().BankB(); },
            .macroCapacity = [this] { return session_->State().macroCapacity.load(); },
            .keyButton = [this](int id) { return picture_->Button(id); },
            .highlightKey = [this](int id, bool on) { picture_->SetHighlighted(id, on); },
            .refreshKeys = [this] { RefreshKeyPicture(); },
            .changesPending = [this] { SetApplyEnabled(true); },
            .openHelp = [this] { OpenHelp(); },
            .readSetting = [this](const std::string& name) { return ReadProfilesSetting(name); },
            .writeSetting = [this](const std::string& name,
                                   const std::string& value) { WriteProfilesSetting(name, value); },
            .onScreenKeyboard = onScreenKeyboard.empty()
                                    ? std::nullopt
                                    : std::optional<std::filesystem::path>(onScreenKeyboard),
            .startProgram =
                [this](const std::filesystem::path& program) {
                    // Started with no arguments, in the folder that holds the program.
                    desktop_->StartProgram(program, {}, program.parent_path());
                }};
        keyAssignment_ = std::make_unique<editors::KeyAssignmentDialog>(
            paths_.compositeSkinFile, paths_.skinsFolder, std::move(host), this);
    }
    return *keyAssignment_;
}

editors::ProfileManagerDialog& MainWindow::ProfileManager() {
    if (!profileManager_) {
        editors::ProfileManagerDialog::Host host{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .prompts = frontEnd_,
            .workingFile = Store().WorkingProfileFile(),
            .activeProfile = [this] { return session_->State().activeProfile.load(); },
            .chooseNewFile =
                [this]() {
                    // The user data folder is seeded before the file chooser opens, so it can
                    // offer that folder's contents.
                    paths::SeedUserDataFolder(paths_);
                    return desktop_->ChooseFileToSave(profileManager_.get());
                },
            .chooseExistingFile =
                [this]() {
                    paths::SeedUserDataFolder(paths_);
                    return desktop_->ChooseFileToOpen(profileManager_.get());
                },
            .createEmptyProfile =
                [this](const std::filesystem::path& file) { Store().CreateEmptyProfileFile(file); },
            .writeProfileList =
                [this](const std::vector<std::filesystem::path>& rows) {
                    // Without settings the list of rows is not stored at all.
                    if (services_.settings != nullptr) {
                        model::WriteProfileList(*services_.settings, services_.appProfileKey, rows);
                    }
                },
            .switchProfile =
                [this](std::int32_t profile, std::function<void()> done) {
                    // After the switch completes, the caption is updated and Apply is disabled
                    // before the dialog's `done` runs.
                    controls_->SwitchProfile(profile, true, [this, done = std::move(done)] {
                        controls_->UpdateProfileCaption();
                        SetApplyEnabled(false);
                        done();
                    });
                },
            .openHelp = [this] { OpenHelp(); }};
        profileManager_ = std::make_unique<editors::ProfileManagerDialog>(
            paths_.profileSkinFile, paths_.skinsFolder, std::move(host), this);
    }
    return *profileManager_;
}

// Its link and help signals go through desktop_, like the main window's own.
AboutDialog& MainWindow::AboutWindow() {
    // Built when first asked for: most runs never open it.
    if (!about_) {
        about_ = std::make_unique<AboutDialog>(texts_, linkAddress_, icon_);
        connect(about_.get(), &AboutDialog::LinkChosen, this,
                [this](const QString& address) { desktop_->OpenUrl(QUrl(address)); });
        connect(about_.get(), &AboutDialog::HelpRequested, this, &MainWindow::OpenHelp);
    }
    return *about_;
}

// reloadOnArrival makes the session read the keyboard back when it appears. The callback looks up
// the prefix for new macros in the current language each time it is called, and returns it as
// UTF-16.
bool MainWindow::OpenSession() {
    session::SessionOptions options{.libraryFile = libraryFile_,
                                    .paths = paths_,
                                    .reloadOnArrival = true,
                                    .startHidden = services_.startHidden};
    session_ = session::KeyboardSession::Open(
        std::move(options), timings_, deviceEvents_, frontEnd_,
        [this] { return text::Utf16FromUtf8(texts_.LookupText("MACRO_NEW_PREFIX")); });
    // The verify-writes setting is applied only when settings exist; otherwise the store keeps its
    // own default.
    if (session_ && services_.settings != nullptr) {
        session_->Store().SetVerifyWrites(model::VerifyWritesSetting(*services_.settings));
    }
    return session_ != nullptr;
}

// Construction order follows the references that are passed: lighting_ and apply_ before
// controls_, and controls_ before restore_. The paintsKeys and closeLightingPanel lambdas of
// controls_ reach panel_, which is built later, so they must not be called while
// ControlsController is being constructed.
void MainWindow::StartControllers() {
    firmwareCheck_ = std::make_unique<FirmwareCheck>(
        *session_, messages_.Handle(), router_, *desktop_, paths_.helpFolder,
        FirmwareCheck::Actions{.ask = [this](std::string_view key) { return AskText(Text(key)); },
                               .exitProgram = [this] { PrepareExit(); }});
    // Registers its own messages with router_, like each controller here.
    lighting_ = std::make_unique<LightingController>(*session_, messages_.Handle(), router_);
    apply_ = std::make_unique<ApplyController>(
        *session_, messages_.Handle(), router_, *desktop_,
        ApplyController::Window{
            .changesPending = [this] { return applyEnabled_; },
            .setChangesPending = [this](bool pending) { SetApplyEnabled(pending); },
            .showBusy = [this](bool busy) { ShowWriting(busy); },
            .refreshKeys = [this] { RefreshKeyPicture(); },
            .tell = [this](std::string_view key,
                           const std::string& argument) { Tell(key, argument); },
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .promptParent = [this] { return PromptParent(); },
            .workingFile = Store().WorkingProfileFile()});
    controls_ = std::make_unique<ControlsController>(
        *session_, messages_.Handle(), router_, *picture_, *desktop_, *apply_, *lighting_,
        ControlsController::Window{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .ask = [this](std::string_view key) { return AskText(Text(key)); },
            .setChangesPending = [this](bool pending) { SetApplyEnabled(pending); },
            .refreshKeys = [this] { RefreshKeyPicture(); },
            .promptParent = [this] { return PromptParent(); },
            .flip = [this] { return ReadFlipSetting(); },
            .setFlip = [this](bool flip) { WriteFlipSetting(flip); },
            .linkAddress = linkAddress_,
            .openHelp = [this] { OpenHelp(); },
            .userFolder = QString::fromStdString(paths_.userDataFolder.string()),
            .openKeyAssignment = [this](int controlId) { OpenKeyAssignment(controlId); },
            .keyAssignmentOpen =
                [this] { return keyAssignment_ && keyAssignment_->OpenCount() > 0; },
            .openProfileManager = [this] { ProfileManager().Open(); },
            .changesPending = [this] { return applyEnabled_; },
            .profileManagerPending =
                [this] { return profileManager_ && profileManager_->PendingChange(); },
            .reloadWorkingFile =
                [this] {
                    Store().EmptyEditingCopy();
                    Store().LoadProfileFile(Store().WorkingProfileFile());
                },
            .workingFile = [this] { return Store().WorkingProfileFile(); },
            .paintsKeys = [this] { return panel_->SelectedEffect() == model::kPerKeyEffect; },
            .closeLightingPanel = [this] { panel_->CloseForProfileSwitch(); },
            .tellUnsaved = [this](const std::filesystem::path& file) { TellUnsaved(file); }});
    panel_ = std::make_unique<LightingPanel>(
        *this, Layout(), texts_, *session_, messages_.Handle(), router_, *picture_, *lighting_,
        LightingPanel::Window{
            .selectOnboardProfile =
                [this](int profile) { return controls_->SelectOnboardProfile(profile); },
            .activeProfile = [this] { return session_->State().activeProfile.load(); },
            .refreshKeys = [this] { RefreshKeyPicture(); },
            .tellUnsaved = [this](const std::filesystem::path& file) { TellUnsaved(file); }});
    restore_ = std::make_unique<RestoreController>(
        *session_, messages_.Handle(), router_, *desktop_, *apply_,
        RestoreController::Window{
            .text = [this](std::string_view key) { return texts_.LookupText(key); },
            .ask = [this](const QString& question) { return AskText(question); },
            .promptParent = [this] { return PromptParent(); }});
    // Each time the lighting is loaded, the panel is redrawn and the report rate read with it is
    // shown.
    lighting_->OnLoaded([this](const LightingView& view) {
        panel_->Refresh();
        controls_->ShowReportRate(view.state.reportRate);
    });
    // Built last, yet OnProf and OnKeyboardGone use it. Those messages come only after
    // session_->Start in OnInit, which runs after this.
    devicePrompts_ = std::make_unique<DevicePrompts>(
        router_, *desktop_,
        DevicePrompts::Window{
            .promptParent = [this] { return PromptParent(); },
            .text = [this](std::string_view key) { return Text(key); },
            .caption = QString::fromUtf8(paths::kApplicationTitle),
            .presenceChange = [this] { return session_->State().presenceChanges.load(); }});
}

bool MainWindow::PlaceControls() {
    // A missing window picture or skin ends the start without placing anything.
    if (!WindowPicturesReadable(paths_.skinsFolder) || !SkinLoaded()) {
        return false;
    }
    // The skin's link, or the default link when the skin has none, is cut to its first
    // lang::kTextCapacity bytes.
    linkAddress_ = QString::fromStdString(
        Layout().ScreenValue(skin::kLinkKey, kDefaultLinkAddress).substr(0, lang::kTextCapacity));
    picture_ = std::make_unique<KeyboardPicture>(*this, Layout(),
                                                 [this](int id) { router_.RunCommand(id); });
    // Needs picture_, so it comes right after the picture is built.
    OnLed();
    picture_->ApplyFlip(ReadFlipSetting());
    progress_ = std::make_unique<ProgressPicture>(*this, Layout(), paths_.skinsFolder);
    return true;
}

std::optional<std::string> MainWindow::ReadProfilesSetting(const std::string& name) const {
    if (services_.settings == nullptr) {
        return std::nullopt;
    }
    // Read from the PROFILES subkey under the application's key.
    auto stored = services_.settings->ReadString(
        services_.appProfileKey + std::string(kProfilesSection), name);
    return stored.present() ? std::optional<std::string>(std::move(stored.value)) : std::nullopt;
}

void MainWindow::WriteProfilesSetting(const std::string& name, const std::string& value) {
    if (services_.settings != nullptr) {
        services_.settings->WriteString(services_.appProfileKey + std::string(kProfilesSection),
                                        name, value);
    }
}

bool MainWindow::ReadFlipSetting() const {
    // A missing value is nullopt, which compares unequal to "1" and so gives false.
    return ReadProfilesSetting(std::string(kFlipValue)) == "1";
}

void MainWindow::WriteFlipSetting(bool flip) {
    WriteProfilesSetting(std::string(kFlipValue), flip ? "1" : "0");
}

// Repeats after the exit has begun do nothing. With no unapplied changes, the program exits
// without asking.
void MainWindow::RequestExit() {
    if (exiting_) {
        return;
    }
    if (!applyEnabled_) {
        PrepareExit();
        return;
    }
    switch (desktop_->AskYesNoCancel(PromptParent(), QString::fromUtf8(paths::kApplicationTitle),
                                     Text(lang::TextKey("MAIN_PROMPT_EXIT_APPLY")))) {
        case Desktop::Answer::Yes:
            // Exits once the keyboard has the changes; a failed write says why and stays.
            apply_->Apply([this](bool applied) {
                if (applied) {
                    PrepareExit();
                }
            });
            break;
        case Desktop::Answer::No:
            PrepareExit();
            break;
        // Cancel keeps the program running with the changes still unapplied.
        case Desktop::Answer::Cancel:
            break;
    }
}

void MainWindow::ShowWriting(bool writing) {
    writing_ = writing;
    if (writing) {
        StartProgress();
    } else {
        StopProgress();
    }
    controls_->ShowBusy(writing);
    // Reapplies the button state with the new writing_. For example, with pending changes the
    // button is disabled while writing and enabled again afterwards.
    SetApplyEnabled(applyEnabled_);
}

void MainWindow::Tell(std::string_view languageKey, const std::string& argument) {
    ShowText(QString::fromStdString(
        text::FormatText(texts_.LookupText(languageKey), {std::string_view(argument)})));
}

void MainWindow::TellUnsaved(const std::filesystem::path& schemeFile) {
    Tell(lang::TextKey("LIGHTING_SCHEME_NOT_SAVED"), schemeFile.string());
}

// Exec is meant to run after Initialise has returned true.
int MainWindow::Exec() {
    // Only the exit preparation ends the program: closing the last window (About) must not.
    QApplication::setQuitOnLastWindowClosed(false);
    // If PrepareExit has already run, its quit came before the loop was running and would be lost,
    // so the loop is skipped.
    if (!exiting_) {
        loop_.exec();
    }
    return kNormalExitCode;
}

LResult MainWindow::OnInit() {
    tray_.SetCaptionFunction([this](std::string_view key) { return texts_.LookupText(key); });
    // CreateTrayIcon returns whether a tray icon now exists; that result decides how the window
    // first appears.
    const bool inTray =
        tray_.CreateTrayIcon(this, texts_.LookupText(lang::TextKey("KEYBOARD_TRAY_DESC")));
    initialised_ = true;
    // From here on, the handlers registered without When::Always see an initialised router.
    router_.MarkInitialised();
    // A bank change before now was not shown.
    OnLed();
    controls_->UpdateProfileCaption();
    session_->SetInitialised();
    Trace("init");
    // With a tray the window stays hidden. Without a tray, startHidden minimises the window rather
    // than hiding it, so the program stays reachable.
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
    return 0;
}

LResult MainWindow::OnLang(const WindowMessage& message) {
    // lParam carries the language's index, as sent by Initialise.
    const auto slot = static_cast<std::size_t>(message.lParam);
    if (about_) {
        about_->ApplyLanguage(slot);
    }
    // The key assignment dialog is relabelled only while it is open. About and the profile manager
    // are relabelled whenever they have been built.
    if (keyAssignment_ && keyAssignment_->OpenCount() > 0) {
        keyAssignment_->ApplyLanguage();
    }
    picture_->ApplyTexts(texts_, slot, linkAddress_);
    panel_->ApplyTexts(texts_, slot);
    controls_->UpdateProfileCaption();
    if (profileManager_) {
        profileManager_->ApplyLanguage();
    }
    return 0;
}

LResult MainWindow::OnOpen() {
    Trace("open");
    // The firmware check runs only when a keyboard is present and the window was actually shown.
    if (ShowWindow()) {
        firmwareCheck_->Start();
    }
    return 0;
}

LResult MainWindow::OnProf() {
    // The keyboard was read back on the device thread; show it, then load its lighting there.
    devicePrompts_->PresenceChanged();
    // Read once, so the picture and the lighting load use the same profile.
    const std::int32_t profile = session_->State().activeProfile;
    RefreshKeyPicture();
    picture_->SelectProfile(profile);
    lighting_->LoadOnArrival(profile);
    Trace("keyboard read");
    return 0;
}

LResult MainWindow::OnKeyboardGone() {
    Trace("keyboard gone");
    // Told before the secondary windows close, so the prompts see the change first.
    devicePrompts_->PresenceChanged();
    CloseSecondaryWindows();
    HideWindow();
    setFocus();
    return 0;
}

LResult MainWindow::OnLed() {
    // One snapshot of the language texts serves every G key label.
    const lang::TextSnapshot texts = texts_.SnapshotTexts();
    picture_->ShowGKeys(Store().EditingCopy(), session_->State().activeProfile,
                        session_->State().BankB(),
                        [&](std::string_view key) { return texts.LookupText(key); });
    Trace(session_->State().BankB() ? "bank B" : "bank A");
    return 0;
}

bool MainWindow::ShowWindow() {
    // With no device, the message has no parent and an empty caption, and the window stays as it
    // was.
    if (session_->State().deviceCount == 0) {
        desktop_->Inform(nullptr, QString(), Text(lang::TextKey("MAIN_NO_DEVICE_PROMPT")));
        return false;
    }
    showNormal();
    raise();
    activateWindow();
    Trace("shown");
    return true;
}

void MainWindow::HideWindow() {
    // Without a tray icon the window is minimised instead, for example when CreateTrayIcon failed
    // in OnInit.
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

// The help page is opened as a local file URL made from the help folder path.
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

// Runs once; the exiting_ check makes every later call, from KILL, Exit, a failed start or the
// firmware check, a no-op.
void MainWindow::PrepareExit() {
    if (exiting_) {
        return;
    }
    hide();
    CloseSecondaryWindows();
    exiting_ = true;
    // Stops the router before the teardown below, so routed messages stop being handled while the
    // parts go.
    router_.Stop();
    // Boxes still open end with the program; their own loops return first.
    if (devicePrompts_) {
        devicePrompts_->CloseAll();
    }
    desktop_->CloseAll();
    if (services_.releaseInstanceLock) {
        services_.releaseInstanceLock();
    }
    tray_.RemoveTrayIcon();
    // Clears the pending flag before the editing copy is emptied.
    SetApplyEnabled(false);
    model::ProfileStore& store = Store();
    store.EmptyEditingCopy();
    {
        model::ProfileCopy& snapshot = store.Snapshot();
        // Take's result is held until the block ends, so the snapshot is emptied while held.
        const auto lock = snapshot.Take();
        snapshot.Empty();
    }
    ReleasePictures();
    Trace("exit");
    // Ends the loop that Exec runs, so Exec returns kNormalExitCode.
    loop_.quit();
}

void MainWindow::LoadPictures() {
    // picture_ and panel_ are null before PlaceControls and StartControllers, so each is checked.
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
    // The base class drops its pictures last, the reverse of LoadPictures.
    SkinnedDialog::DropPictures();
}

void MainWindow::SetApplyEnabled(bool enabled) {
    applyEnabled_ = enabled;
    if (picture_) {
        // A write under way finishes before another may start.
        picture_->Button(controls::id::kApply)->setEnabled(enabled && !writing_);
    }
}

void MainWindow::StartProgress() {
    progress_->Start();
}

void MainWindow::StopProgress() {
    progress_->Stop();
}

void MainWindow::RefreshKeyPicture() {
    ShowAssignments(session_->State().activeProfile);
}

void MainWindow::ShowText(const QString& text) {
    desktop_->Inform(PromptParent(), QString::fromUtf8(paths::kApplicationTitle), text);
}

bool MainWindow::AskText(const QString& text) {
    return desktop_->AskYesNo(PromptParent(), QString::fromUtf8(paths::kApplicationTitle), text);
}

// The session opens before the controls are placed, so the model may call this while picture_ and
// controls_ are still null.
void MainWindow::ShowAssignments(std::int32_t profile) {
    if (picture_) {
        // One reading of the language file for the whole picture, not one per key.
        const lang::TextSnapshot texts = texts_.SnapshotTexts();
        picture_->ShowAssignments(Store().EditingCopy(), profile, session_->State().BankB(),
                                  [&](std::string_view key) { return texts.LookupText(key); });
    }
    if (controls_) {
        controls_->UpdateProfileCaption();
    }
}

// The slot is ignored: the whole picture is redrawn, and only once the picture exists.
void MainWindow::SlotReset(std::uint16_t /*slot*/) {
    if (picture_) {
        RefreshKeyPicture();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Everything other than key events on widgets inside this window goes to the base filter.
    if (!IsKeyEvent(event) || widget == nullptr || widget->window() != this) {
        return SkinnedDialog::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only the press of F1 opens help; its release passes through.
    if (key == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
        OpenHelp();
        return true;
    }
    // Arrow keys are dropped only while the lighting panel's effect list has focus; elsewhere they
    // pass.
    return IsSwallowedKey(key) || (IsArrowKey(key) && panel_ && panel_->EffectListHasFocus());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window, as Cancel does, only hides it: the program lives on in the tray.
    event->ignore();
    HideWindow();
}

// Escape and any other dialog reject only hide the window, as Cancel does.
void MainWindow::reject() {
    HideWindow();
}

QString MainWindow::Text(std::string_view languageKey) const {
    return QString::fromStdString(texts_.LookupText(languageKey));
}

// An open key assignment dialog comes first, then an open profile manager, then this window. The
// result is null when this window is hidden or minimised.
QWidget* MainWindow::PromptParent() {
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
        // Flushed at once, so a program reading stderr sees each state as it happens.
        std::fprintf(stderr, "orvantix: %s\n", state);
        std::fflush(stderr);
    }
}

}  // namespace orvantix::ui

/*
 * Runs the program's main window. Initialise loads the HID library, starts the device link, places
 * the skinned controls and builds the lighting panel and About box, then posts INIT to itself and
 * sends the language refresh; OnInit later creates the tray icon. HandleMessage checks each window
 * message's wParam code and passes it to one On* handler by number, and OnCommand does the same
 * for tray and picture commands. A worker thread reports outdated firmware back as a message.
 * PrepareExit sets exiting_, after which neither dispatcher handles anything, and ends the loop
 * that Exec runs.
 */
#include "ui/main/OrvantixDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/OrvantixApp.h"
#include "device/DeviceInfoBlock.h"
#include "platform/text/Utf16.h"
#include "ui/lang/LanguageKeys.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainWindowMessages.h"

namespace orvantix::ui {
namespace {

// A start that cannot load what the window needs ends quietly, as every failed start does.
constexpr int kSilentExitCode = 0;
// Exec returns this whether or not the loop ran.
constexpr int kNormalExitCode = 0;

// "FW": the firmware check found a version that the updater replaces.
constexpr std::uint32_t kFirmwareOutdated = 0x4657;
// Versions the updater replaces.
constexpr std::uint16_t kOldestFirmware = 0x0001;
// Both bounds are inclusive: 0x0001 and 0x0100 count as outdated, while 0x0000 and 0x0101 do not.
constexpr std::uint16_t kNewestOutdatedFirmware = 0x0100;
constexpr std::string_view kUpdaterFile = "UPDATE-V0101-27Q40C-HTRW-MX2210-20201026-4470-D.exe";
// Passed to the updater as its only argument.
constexpr std::string_view kUpdaterArgument = "In the upgrade";
constexpr std::string_view kHelpPage = "index.html";
// Used when the skin names no link of its own.
constexpr std::string_view kDefaultLinkAddress = "https://www.orvantix.example/";

// The settings timer runs once the events already queued have been handled.
constexpr int kSettingsTimerDelayMs = 0;

// Read under the application's profile key plus this section; only the string "1" flips the
// picture.
constexpr std::string_view kFlipSection = "\\PROFILES";
constexpr std::string_view kFlipValue = "Flip";

// Any non-empty value turns on the state trace that Trace writes to stderr.
constexpr std::string_view kTraceVariable = "ORVANTIX_TRACE_STATES";

// Commands of the tray menu.
constexpr int kCommandShow = CTrayIcon::kCommandOpen;
constexpr int kCommandAbout = CTrayIcon::kCommandAbout;
constexpr int kCommandExit = CTrayIcon::kCommandExit;

// Takes the application's paths by value and returns the copy with its user data root moved to the
// local data folder.
paths::AppPaths WithUserPaths(paths::AppPaths paths) {
    paths.SetUserDataRoot(paths::LocalDataFolder());
    return paths;
}

// The window's icon is the tray picture for the no-keyboard state, tray_<n>.png in the skins
// folder.
QIcon WindowIcon(const std::filesystem::path& skinsFolder) {
    const auto file = skinsFolder / ("tray_" + std::to_string(device::tray::kNoKeyboard) + ".png");
    return QIcon(QString::fromStdString(file.string()));
}

// Example: version 0x0100 is reported, version 0x0101 is not, and a read of 0x0000 is not either.
bool IsOutdatedFirmware(std::uint16_t version) {
    return version >= kOldestFirmware && version <= kNewestOutdatedFirmware;
}

// Used by eventFilter, which acts only on key events.
bool IsKeyEvent(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// eventFilter drops these keys, both press and release, so they never reach the dialog's own key
// handling.
bool IsSwallowedKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace

// Gives the system tray and desktop, the HID library beside the executable, and a trace flag that
// is set only when the variable exists and is not empty.
MainWindowParts MainWindowParts::ForThisProcess() {
    MainWindowParts parts;
    parts.tray = MakeSystemTrayPlatform();
    parts.desktop = MakeSystemDesktop();
    parts.libraryFile = device::HidLibrary::BesideExecutable();
    const char* trace = std::getenv(kTraceVariable.data());
    parts.traceStates = trace != nullptr && *trace != '\0';
    return parts;
}

// A null tray or desktop in parts is replaced by the system one. The lambda given to store_ looks
// the new-macro prefix up each time it runs, so it follows the current language.
COrvantixDlg::COrvantixDlg(app::COrvantixApp& app, MainWindowParts parts)
    : CBaseDialog(app.Paths().mainSkinFile, app.Paths().skinsFolder),
      app_(app),
      paths_(WithUserPaths(app.Paths())),
      desktop_(parts.desktop ? std::move(parts.desktop) : MakeSystemDesktop()),
      libraryFile_(std::move(parts.libraryFile)),
      timings_(parts.timings),
      traceStates_(parts.traceStates),
      texts_(lang::LanguageEnvironment{paths_.exeFolder, app.SettingsStore()}),
      icon_(WindowIcon(paths_.skinsFolder)),
      messages_([this](const WindowMessage& message) { return HandleMessage(message); }),
      tray_(paths_.skinsFolder, parts.tray ? std::move(parts.tray) : MakeSystemTrayPlatform()),
      frontEnd_(*this, texts_),
      deviceEvents_(messages_.Handle(), tray_, frontEnd_),
      store_(paths_, frontEnd_,
             [this] { return text::Utf16FromUtf8(texts_.LookupText("MACRO_NEW_PREFIX")); }) {
    // From here on, front-end calls from other threads arrive at this window as kFrontEndCall
    // messages.
    frontEnd_.Attach(messages_.Handle());
    connect(&tray_, &CTrayIcon::CommandChosen, this, &COrvantixDlg::OnCommand);
    // A zero-delay single shot: each start() restarts a pending timer, so several settings changes
    // in one batch of events give only one lighting load.
    settingsTimer_.setSingleShot(true);
    settingsTimer_.setInterval(kSettingsTimerDelayMs);
    connect(&settingsTimer_, &QTimer::timeout, this, &COrvantixDlg::OnSettingsTimer);
    // Installed on the whole application, so key events for any child widget pass through
    // eventFilter first.
    qApp->installEventFilter(this);
}

// The link is reset before the library is ended because the link was built on that library, and
// the worker is stopped first because its firmware check uses link_.
COrvantixDlg::~COrvantixDlg() {
    qApp->removeEventFilter(this);
    // Workers may be waiting for the window in a send: release them before joining them.
    messages_.Close();
    deviceWorker_.Stop();
    link_.reset();
    if (library_) {
        library_->End();
    }
}

// The order matters. The lighting panel needs the link's device, the About box needs linkAddress_
// from PlaceControls, and SetApplyEnabled reaches the Apply button only once picture_ exists. Any
// failure returns false, and RunMainWindow then ends quietly.
bool COrvantixDlg::Initialise() {
    setWindowIcon(icon_);
    if (!StartDeviceLink()) {
        return false;
    }
    // The editing copy starts empty in the store; an arrival may already be filling it.
    if (!PlaceControls()) {
        return false;
    }
    SetApplyEnabled(false);
    paths::SeedUserDataFolder(paths_);
    lighting_.emplace(link_->Device(), paths_);
    about_ = std::make_unique<CAboutDlg>(texts_, linkAddress_, icon_);
    connect(about_.get(), &CAboutDlg::LinkChosen, this,
            [this](const QString& address) { desktop_->OpenUrl(QUrl(address)); });
    connect(about_.get(), &CAboutDlg::HelpRequested, this, &COrvantixDlg::OpenHelp);
    // Later starts find the program by this window from now on.
    app_.AcceptLaterStarts(messages_.Handle());
    setWindowTitle(Text(lang::TextKey("MAIN_CAPTION")));
    // INIT is posted and so handled from the event loop, while the language refresh is sent and
    // applied to the About box and picture straight away; both carry their codes because
    // HandleMessage drops a coded message without its code.
    PostWindowMessage(messages_.Handle(), msg::kInit, msg::kInitCode, 0);
    SendWindowMessage(messages_.Handle(), msg::kLang, msg::kLangCode,
                      static_cast<LParam>(texts_.CurrentLanguageIndex()));
    return true;
}

// Fails when the HID library cannot be loaded or the link does not start.
bool COrvantixDlg::StartDeviceLink() {
    library_ = device::HidLibrary::Load(libraryFile_);
    if (!library_) {
        return false;
    }
    link_ = std::make_unique<device::DeviceLink>(*library_, deviceEvents_, timings_);
    deviceEvents_.Connect(store_, *link_);
    // "/Start": the first keyboard found does not bring the window up.
    link_->State().openingNoticeDone = app_.StartHidden();
    return link_->Start();
}

// Fails when the window pictures or the skin did not load. The G-key picture is drawn from the
// editing copy, which may still be empty at this point.
bool COrvantixDlg::PlaceControls() {
    pictures_ = WindowPictures::Load(paths_.skinsFolder);
    if (!pictures_ || !SkinLoaded()) {
        return false;
    }
    linkAddress_ = QString::fromStdString(
        Layout().ScreenValue(skin::kLinkKey, kDefaultLinkAddress).substr(0, lang::kTextCapacity));
    picture_ = std::make_unique<KeyboardPicture>(*this, Layout(), *pictures_,
                                                 [this](int id) { OnCommand(id); });
    picture_->ShowGKeys(store_.EditingCopy(), link_->State().activeProfile, link_->BankB());
    picture_->ApplyFlip(ReadFlipSetting());
    progress_ = std::make_unique<ProgressPicture>(*this, Layout(), paths_.skinsFolder);
    return true;
}

// No settings store, or no value, means not flipped.
bool COrvantixDlg::ReadFlipSetting() const {
    registry::RegistryStore* store = app_.SettingsStore();
    if (store == nullptr) {
        return false;
    }
    const auto flip =
        store->ReadString(app_.AppProfileKey() + std::string(kFlipSection), kFlipValue);
    return flip.present() && flip.value == "1";
}

// An exit prepared before the loop starts skips the loop altogether.
int COrvantixDlg::Exec() {
    // Only the exit preparation ends the program: closing the last window (About) must not.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!exiting_) {
        loop_.exec();
    }
    return kNormalExitCode;
}

// A fixed table of member-function pointers, searched in order; a message with no entry returns 0.
// After PrepareExit every message returns 0, even the exit message itself.
LResult COrvantixDlg::HandleMessage(const WindowMessage& message) {
    struct Route {
        std::uint32_t message;
        LResult (COrvantixDlg::*handler)(const WindowMessage&);
    };
    static constexpr std::array<Route, 10> kRoutes{{
        {msg::kInit, &COrvantixDlg::OnInit},
        {msg::kLang, &COrvantixDlg::OnLang},
        {msg::kOpen, &COrvantixDlg::OnOpen},
        {msg::kKill, &COrvantixDlg::OnKill},
        {msg::kProf, &COrvantixDlg::OnProf},
        {msg::kKeyboardGone, &COrvantixDlg::OnKeyboardGone},
        {msg::kLed, &COrvantixDlg::OnLed},
        {WindowDeviceEvents::kStartSettingsTimer, &COrvantixDlg::OnStartSettingsTimer},
        {kFirmwareOutdated, &COrvantixDlg::OnFirmwareOutdated},
        {WindowFrontEnd::kFrontEndCall, &COrvantixDlg::OnFrontEndCall},
    }};
    // Nothing is handled once the program is on its way out.
    if (exiting_ || !msg::HasExpectedCode(message.message, message.wParam)) {
        return 0;
    }
    for (const Route& route : kRoutes) {
        if (route.message == message.message) {
            return (this->*route.handler)(message);
        }
    }
    return 0;
}

// When the tray icon is created, the window hides in it. Without one, the window is minimised for
// a hidden start, and shown otherwise.
LResult COrvantixDlg::OnInit(const WindowMessage& /*message*/) {
    tray_.SetCaptionFunction([this](std::string_view key) { return texts_.LookupText(key); });
    const bool inTray =
        tray_.CreateTrayIcon(this, texts_.LookupText(lang::TextKey("KEYBOARD_TRAY_DESC")));
    // Marks both the window and the link as initialised before the window changes state, so that
    // both are set by the time it is shown.
    initialised_ = true;
    link_->SetInitialised();
    Trace("init");
    if (inTray) {
        HideWindow();
    } else if (app_.StartHidden()) {
        MinimiseWindow();
    } else {
        // No tray to live in: the window is the program's only presence.
        show();
        Trace("shown");
    }
    return 0;
}

// lParam carries the language slot that Initialise sent.
LResult COrvantixDlg::OnLang(const WindowMessage& message) {
    const auto slot = static_cast<std::size_t>(message.lParam);
    about_->ApplyLanguage(slot);
    picture_->ApplyTexts(texts_, slot, linkAddress_);
    return 0;
}

// The firmware check runs only when the window actually shows, that is, when a keyboard is
// present.
LResult COrvantixDlg::OnOpen(const WindowMessage& /*message*/) {
    Trace("open");
    if (ShowWindow()) {
        StartFirmwareCheck();
    }
    return 0;
}

LResult COrvantixDlg::OnKill(const WindowMessage& /*message*/) {
    PrepareExit();
    return 0;
}

// Reads activeProfile once, so the picture and the lighting panel both use the same profile.
LResult COrvantixDlg::OnProf(const WindowMessage& /*message*/) {
    // The keyboard was read back on the link's worker; show it and load its lighting here.
    const std::int32_t profile = link_->State().activeProfile;
    RefreshKeyPicture();
    picture_->SelectProfile(profile);
    lighting_->SetCurrentProfile(profile);
    lighting_->LoadLightingOnArrival();
    return 0;
}

// Focus returns to the main window after the secondary windows close.
LResult COrvantixDlg::OnKeyboardGone(const WindowMessage& /*message*/) {
    CloseSecondaryWindows();
    HideWindow();
    setFocus();
    return 0;
}

LResult COrvantixDlg::OnLed(const WindowMessage& /*message*/) {
    picture_->ShowGKeys(store_.EditingCopy(), link_->State().activeProfile, link_->BankB());
    return 0;
}

LResult COrvantixDlg::OnStartSettingsTimer(const WindowMessage& /*message*/) {
    settingsTimer_.start();
    return 0;
}

// Yes starts the updater if its file exists; No ends the program.
LResult COrvantixDlg::OnFirmwareOutdated(const WindowMessage& /*message*/) {
    if (desktop_->AskYesNo(PromptParent(), QString::fromUtf8(app::kApplicationTitle),
                           Text(lang::TextKey("UPDATE_VISION")))) {
        StartFirmwareUpdater();
    } else {
        PrepareExit();
    }
    return 0;
}

LResult COrvantixDlg::OnFrontEndCall(const WindowMessage& message) {
    return frontEnd_.HandleMessage(message);
}

// Unknown ids are ignored, and nothing runs once the program is exiting. OK, Cancel and the tray's
// commands share this one table with the picture's buttons.
void COrvantixDlg::OnCommand(int id) {
    struct Command {
        int id;
        void (COrvantixDlg::*handler)();
    };
    static constexpr std::array<Command, 8> kCommands{{
        {controls::id::kOk, &COrvantixDlg::HideWindow},
        {controls::id::kCancel, &COrvantixDlg::HideWindow},
        {controls::id::kHelp, &COrvantixDlg::OpenHelp},
        {controls::id::kMinimise, &COrvantixDlg::MinimiseWindow},
        {controls::id::kClose, &COrvantixDlg::PrepareExit},
        {kCommandAbout, &COrvantixDlg::OpenAbout},
        {kCommandExit, &COrvantixDlg::PrepareExit},
        {kCommandShow, &COrvantixDlg::ShowWindowCommand},
    }};
    if (exiting_) {
        return;
    }
    for (const Command& command : kCommands) {
        if (command.id == id) {
            (this->*command.handler)();
            return;
        }
    }
}

// With no keyboard counted, an unparented notice is shown and the result is false, and callers
// such as OnOpen then skip what needs the device.
bool COrvantixDlg::ShowWindow() {
    if (link_->State().deviceCount == 0) {
        desktop_->Inform(nullptr, QString(), Text(lang::TextKey("MAIN_NO_DEVICE_PROMPT")));
        return false;
    }
    showNormal();
    raise();
    activateWindow();
    Trace("shown");
    return true;
}

void COrvantixDlg::ShowWindowCommand() {
    ShowWindow();
}

// Without a tray icon a hidden window could not be reached again, so it is minimised instead.
void COrvantixDlg::HideWindow() {
    if (!tray_.Created()) {
        MinimiseWindow();
        return;
    }
    hide();
    Trace("hidden");
}

void COrvantixDlg::MinimiseWindow() {
    showMinimized();
    Trace("minimised");
}

void COrvantixDlg::OpenAbout() {
    about_->Open();
}

void COrvantixDlg::OpenHelp() {
    desktop_->OpenUrl(
        QUrl::fromLocalFile(QString::fromStdString((paths_.helpFolder / kHelpPage).string())));
}

void COrvantixDlg::CloseSecondaryWindows() {
    // The profile manager and the key assignment dialog close here too once they exist.
    about_->CloseIfOpen();
}

// Runs on the device worker. It captures the window handle by value and only posts back, so the
// prompt appears on the window's thread. A failed read reports nothing.
void COrvantixDlg::StartFirmwareCheck() {
    deviceWorker_.Post([this, window = messages_.Handle()] {
        device::DeviceInfoBlock info;
        if (link_->Device().ReadDeviceInfo(info) == device::result::kOk &&
            IsOutdatedFirmware(info.FirmwareVersion())) {
            PostWindowMessage(window, kFirmwareOutdated, 0, 0);
        }
    });
}

// The error_code overload keeps a missing or unreadable folder from throwing; in that case nothing
// is started.
void COrvantixDlg::StartFirmwareUpdater() {
    const std::filesystem::path updater = paths_.helpFolder / kUpdaterFile;
    std::error_code error;
    if (std::filesystem::is_regular_file(updater, error)) {
        desktop_->StartProgram(updater, {QString::fromUtf8(kUpdaterArgument)}, paths_.helpFolder);
    }
}

void COrvantixDlg::OnSettingsTimer() {
    if (!exiting_) {
        lighting_->LoadLighting(true);
    }
}

// Runs at most once. exiting_ is set before anything is released, so messages and commands that
// arrive meanwhile are dropped; the snapshot is emptied while what Take returns is held, and
// quitting the loop lets Exec return.
void COrvantixDlg::PrepareExit() {
    if (exiting_) {
        return;
    }
    hide();
    CloseSecondaryWindows();
    exiting_ = true;
    app_.ReleaseInstanceLock();
    tray_.RemoveTrayIcon();
    SetApplyEnabled(false);
    store_.EmptyEditingCopy();
    {
        // The inner scope keeps what Take returns only for as long as Empty runs.
        model::ProfileCopy& snapshot = store_.Snapshot();
        const auto lock = snapshot.Take();
        snapshot.Empty();
    }
    picture_->ReleasePictures();
    ReleasePictures();
    Trace("exit");
    loop_.quit();
}

// The state is recorded even before the Apply button exists.
void COrvantixDlg::SetApplyEnabled(bool enabled) {
    applyEnabled_ = enabled;
    if (picture_) {
        picture_->Button(controls::id::kApply)->setEnabled(enabled);
    }
}

void COrvantixDlg::StartProgress() {
    progress_->Start();
}

void COrvantixDlg::StopProgress() {
    progress_->Stop();
}

void COrvantixDlg::RefreshKeyPicture() {
    picture_->ShowAssignments(store_.EditingCopy(), link_->State().activeProfile, link_->BankB());
}

void COrvantixDlg::ShowText(const QString& text) {
    desktop_->Inform(PromptParent(), QString::fromUtf8(app::kApplicationTitle), text);
}

bool COrvantixDlg::AskText(const QString& text) {
    return desktop_->AskYesNo(PromptParent(), QString::fromUtf8(app::kApplicationTitle), text);
}

void COrvantixDlg::ShowAssignments(std::int32_t profile) {
    if (picture_) {
        picture_->ShowAssignments(store_.EditingCopy(), profile, link_->BankB());
    }
}

void COrvantixDlg::SlotReset(std::uint16_t /*slot*/) {
    if (picture_) {
        RefreshKeyPicture();
    }
}

// Acts only on key events aimed at a widget in this window and passes everything else on to the
// base class. F1 opens help on press. Return, Enter and Escape are eaten, and the arrow keys are
// eaten only while the effect list has focus.
bool COrvantixDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!IsKeyEvent(event) || widget == nullptr || widget->window() != this) {
        return CBaseDialog::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
        OpenHelp();
        return true;
    }
    return IsSwallowedKey(key) ||
           (IsArrowKey(key) && effectList_ != nullptr && effectList_->hasFocus());
}

// Closing the window hides it instead, like Cancel.
void COrvantixDlg::closeEvent(QCloseEvent* event) {
    // Closing the window, as Cancel does, only hides it: the program lives on in the tray.
    event->ignore();
    HideWindow();
}

// Escape and Cancel go through reject, so they also only hide the window.
void COrvantixDlg::reject() {
    HideWindow();
}

QString COrvantixDlg::Text(std::string_view languageKey) const {
    return QString::fromStdString(texts_.LookupText(languageKey));
}

// While the window is hidden or minimised, prompts get no parent, so they appear on their own.
QWidget* COrvantixDlg::PromptParent() {
    return isVisible() && !isMinimized() ? this : nullptr;
}

// Each state is flushed at once, so a trace reader sees it even if the program stops right after.
void COrvantixDlg::Trace(const char* state) const {
    if (traceStates_) {
        std::fprintf(stderr, "orvantix: %s\n", state);
        std::fflush(stderr);
    }
}

// The window lives on this stack frame, so its destructor releases the device link on both the
// failed and the normal path.
int RunMainWindow(app::COrvantixApp& app, MainWindowParts parts) {
    COrvantixDlg window(app, std::move(parts));
    if (!window.Initialise()) {
        return kSilentExitCode;
    }
    return window.Exec();
}

}  // namespace orvantix::ui

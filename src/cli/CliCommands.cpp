/*
 * Runs the command-line tool. RunCommandLine strips -q and --no-verify, finds the command in
 * CommandTable by its first word, checks the argument count and runs it with a Context. Context
 * holds the paths, registry, language table and a keyboard session opened at most once. Commands
 * that need the keyboard go through Context::Use, which waits for one session result and keeps its
 * notes. A failure is one line on standard error with the notes appended, while notes after a
 * success are printed as separate lines. The same command table feeds the help text and the man
 * page built by CliManual.
 */
#include "cli/CliCommands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/AssignCommand.h"
#include "cli/BackupReport.h"
#include "cli/KeyboardArrival.h"
#include "cli/LightCommand.h"
#include "cli/Parse.h"
#include "cli/ProfileReport.h"
#include "cli/Reasons.h"
#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "device/DeviceTimings.h"
#include "lang/LanguageKeys.h"
#include "lang/LanguageTable.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "model/ProfileStore.h"
#include "model/UserFilesManual.h"
#include "model/WriteSettings.h"
#include "platform/fs/AtomicFile.h"
#include "platform/manual/Manual.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "session/Await.h"
#include "session/KeyboardSession.h"

namespace orvantix::cli {
namespace {

using Args = std::vector<std::string>;
using session::KeyboardSession;

// The library connects to keyboards in the background after it starts; one that is plugged in
// shows up well within this.
constexpr auto kDiscoveryGrace = std::chrono::milliseconds(1500);
// The pause between checks of KeyboardsPresent while waiting for discovery.
constexpr auto kDiscoveryPoll = std::chrono::milliseconds(20);
// An arriving keyboard is read in a few rounds of transfers; one that does not answer costs three
// seconds a round.
constexpr auto kArrivalTimeout = std::chrono::seconds(15);

// Everything a command may need; the keyboard is opened only by commands that use it.
class Context {
public:
    // Members are built in their declaration order, so paths_ and registry_ exist before language_
    // is given the executable's folder and the registry.
    Context(std::ostream& out, std::ostream& err)
        : out(out),
          err(err),
          paths_(MakePaths()),
          registry_(registry::RegistryStore::DefaultFile()),
          language_(lang::LanguageEnvironment{paths_.exeFolder, &registry_}) {}

    // The streams are borrowed; the caller keeps them alive for the Context's lifetime.
    std::ostream& out;
    std::ostream& err;
    // "--no-verify": writes are not read back, whatever the setting says.
    bool noVerify = false;
    // "-q": a success says nothing.
    bool quiet = false;

    const paths::AppPaths& Paths() const { return paths_; }
    const lang::LanguageTable& Language() const { return language_; }
    registry::RegistryStore& Registry() { return registry_; }
    // The lookup captures `this`, so it must not outlive the Context.
    model::TextLookup Texts() const {
        return [this](std::string_view key) { return language_.LookupText(key); };
    }
    // The keyboard, or null with why not in `why`, for commands that do without one.
    KeyboardSession* KeyboardIfPresent(std::string* why = nullptr) {
        // The keyboard is opened on the first call only. Later calls return the same session, or
        // null with the same reason. The verify setting is applied at opening, so noVerify must be
        // set before any command runs, as RunCommandLine does. A kKeyboardUnread failure changes
        // the exit status to kDeviceFailed.
        if (!session_ && !openTried_) {
            openTried_ = true;
            session_ = OpenKeyboard(openFailure_);
            if (session_) {
                session_->Store().SetVerifyWrites(!noVerify &&
                                                  model::VerifyWritesSetting(registry_));
            } else if (openFailure_ == kKeyboardUnread) {
                openStatus_ = exit_status::kDeviceFailed;
            }
        }
        if (why != nullptr) {
            *why = openFailure_;
        }
        return session_.get();
    }

    // Opens the keyboard, runs a use case of its session and waits for the result; `start` is
    // given the session and the reply. Nothing, after telling why in `status`, when the keyboard
    // could not be opened or the session ended first. The notes are kept to be told.
    template <class Value, class Start>
    std::optional<session::Result<Value>> Use(int& status, Start start) {
        std::string why;
        KeyboardSession* keyboard = KeyboardIfPresent(&why);
        if (keyboard == nullptr) {
            status = Fail(openStatus_, why);
            return std::nullopt;
        }
        // Await blocks until the reply arrives, and gives nothing when the session ends without
        // replying.
        std::optional<session::Result<Value>> result = session::Await<Value>(
            [&](session::Reply<Value> reply) { start(*keyboard, std::move(reply)); });
        if (!result) {
            status = Fail(exit_status::kDeviceFailed, "the keyboard session ended");
            return std::nullopt;
        }
        // Notes pile up across calls and are told once, either inside a Fail line or by
        // ReportNotes.
        for (const session::Note& note : result->notes) {
            notes_.push_back(DescribeNote(note, language_));
        }
        return result;
    }

    // One line: the reason, with what was worth telling meanwhile.
    int Fail(int status, std::string_view reason) {
        std::string line(reason);
        // std::exchange empties the list, so each note is told only once.
        for (const std::string& note : std::exchange(notes_, {})) {
            line += " (" + note + ")";
        }
        err << "orvantix-cli: " << line << '\n';
        return status;
    }
    // `failure` in words, after `context` ("reading the keyboard back: ").
    int Fail(const session::Failure& failure, std::string_view context = {}) {
        // ExitStatusOf chooses the status from the failure, and the context text goes in front of
        // its description.
        return Fail(ExitStatusOf(failure), std::string(context) + DescribeFailure(failure));
    }
    // A success in one line on standard output, unless quiet.
    int Succeeded(std::string_view what) {
        if (!quiet) {
            out << what << '\n';
        }
        return exit_status::kOk;
    }
    // Something to tell whether the command succeeds or not.
    void AddNote(std::string note) { notes_.push_back(std::move(note)); }
    // What was worth telling on the way to a success.
    void ReportNotes() {
        // Notes are printed in the order they were added, then the list is empty.
        for (const std::string& note : std::exchange(notes_, {})) {
            err << "orvantix-cli: note: " << note << '\n';
        }
    }

private:
    model::ProfileStore::MacroNamePrefix MacroNamePrefix() {
        // The prefix is looked up each time the store calls it, not when the session is opened.
        return [this] {
            return text::Utf16FromUtf8(language_.LookupText(lang::text::kMacroNewPrefix));
        };
    }

    // The keyboard session, once a keyboard has arrived and been read. The working profile file
    // is left alone: the tool reads the keyboard only when a command asks for it.
    std::unique_ptr<KeyboardSession> OpenKeyboard(std::string& why) {
        // Without its lock the tool would write in the middle of another program's writes.
        std::filesystem::path turnFile = paths::KeyboardTurnFile(&why);
        // An empty path means the lock file could not be had, with the reason already in `why`.
        // The status becomes kDeviceFailed, which the EXIT STATUS text ties to an unsafe runtime
        // folder.
        if (turnFile.empty()) {
            openStatus_ = exit_status::kDeviceFailed;
            return nullptr;
        }
        session::SessionOptions options{.libraryFile = {},
                                        .paths = paths_,
                                        .reloadOnArrival = false,
                                        .startHidden = true,
                                        .turnFile = std::move(turnFile)};
        // The session signals arrival_ once an arriving keyboard has been read. If opening fails,
        // `why` holds the load error.
        auto keyboard = KeyboardSession::Open(std::move(options), device::DeviceTimings{}, arrival_,
                                              MacroNamePrefix(), &why);
        if (!keyboard) {
            why = "cannot load the HID service library: " + why;
            return nullptr;
        }
        // Polls every 20 ms for up to 1.5 s. The session is started only after a keyboard has
        // shown up.
        const auto deadline = std::chrono::steady_clock::now() + kDiscoveryGrace;
        while (keyboard->KeyboardsPresent() <= 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                why = "no keyboard";
                return nullptr;
            }
            std::this_thread::sleep_for(kDiscoveryPoll);
        }
        if (!keyboard->Start()) {
            why = "the HID service library refused the keyboard's channels";
            return nullptr;
        }
        keyboard->SetInitialised();
        // Waits up to 15 s for the arrival to be read. If a keyboard is still present, the failure
        // is kKeyboardUnread, which KeyboardIfPresent turns into kDeviceFailed; otherwise it is
        // "no keyboard".
        if (!arrival_.Wait(kArrivalTimeout)) {
            why = keyboard->KeyboardsPresent() > 0 ? std::string(kKeyboardUnread) : "no keyboard";
            return nullptr;
        }
        return keyboard;
    }

    static paths::AppPaths MakePaths() {
        // Per-user data go under the local data folder instead of beside the executable.
        paths::AppPaths paths = paths::AppPaths::ForExecutable(paths::RunningExecutable());
        paths.SetUserDataRoot(paths::LocalDataFolder());
        return paths;
    }

    paths::AppPaths paths_;
    registry::RegistryStore registry_;
    lang::LanguageTable language_;
    std::vector<std::string> notes_;
    KeyboardArrival arrival_;
    // Why the keyboard could not be opened, as an exit status and in words; it is tried once.
    int openStatus_ = exit_status::kNoKeyboard;
    std::string openFailure_;
    bool openTried_ = false;
    // Last: the keyboard goes first, before what its device thread reports to.
    std::unique_ptr<KeyboardSession> session_;
};

// One command. minArgs and maxArgs count the words after the command name, once -q and --no-verify
// have been removed.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string help;
    // Forms listed under the help a line each.
    std::vector<std::string> forms;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::function<int(Context&, const Args&)> run;
};

// The keyboard's information block; the exit status when it cannot be had.
int ReadInfo(Context& context, device::DeviceInfoBlock& info) {
    // `status` is set by Use only when no result came back; a result that failed is told here.
    int status = exit_status::kOk;
    const auto read = context.Use<device::DeviceInfoBlock>(
        status,
        [](KeyboardSession& keyboard, auto reply) { keyboard.ReadInformation(std::move(reply)); });
    if (!read) {
        return status;
    }
    if (!read->Ok()) {
        return context.Fail(*read->failure);
    }
    info = read->value;
    return exit_status::kOk;
}

int RunInfo(Context& context, const Args&) {
    device::DeviceInfoBlock info;
    if (const int status = ReadInfo(context, info); status != exit_status::kOk) {
        return status;
    }
    // Example: firmware version 258 prints as "0x0102".
    std::array<char, 16> version{};
    std::snprintf(version.data(), version.size(), "0x%04X", info.FirmwareVersion());
    context.out << "firmware: " << version.data() << '\n'
                << "active profile: " << int(info.ActiveProfile()) + 1 << '\n'
                << "macro area: " << info.MacroCapacityBytes() << " bytes\n"
                << "effects:";
    // Zero entries in the effect list are skipped. Each remaining code is named by the language
    // table under its decimal code.
    for (const std::uint8_t code : info.EffectList()) {
        if (code != 0) {
            context.out << "\n  " << int(code) << " "
                        << context.Language().LookupModeText(std::to_string(code));
        }
    }
    context.out << '\n';
    return exit_status::kOk;
}

int RunProfile(Context& context, const Args& args) {
    const std::optional<int> profile = ParseNumber(args[0], 1, 3);
    if (!profile) {
        return context.Fail(exit_status::kUsage, "the profile is 1, 2 or 3");
    }
    int status = exit_status::kOk;
    // The profile index is 0-based, and loadLighting is false, so the switch loads no lighting.
    const session::ProfileSwitch request{.profile = *profile - 1, .loadLighting = false};
    const auto switched =
        context.Use<session::Switched>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.SwitchProfile(request, std::move(reply));
        });
    if (!switched) {
        return status;
    }
    if (!switched->Ok()) {
        return context.Fail(*switched->failure);
    }
    return context.Succeeded("profile " + args[0] + " is the active profile");
}

// The keyboard's active profile's lighting, loaded; nothing after telling why in `status`.
std::optional<session::LightingView> ActiveLighting(Context& context, int& status) {
    const auto loaded = context.Use<session::LightingView>(status, [](KeyboardSession& keyboard,
                                                                      auto reply) {
        keyboard.LoadLighting({.profile = session::LightingLoad::kActiveProfile}, std::move(reply));
    });
    if (!loaded) {
        return std::nullopt;
    }
    if (!loaded->Ok()) {
        // Only a KeyboardUnread failure keeps its own description. Any other step is reported as a
        // device failure, worded for the active profile or for the effect list.
        const session::Step step = loaded->failure->step;
        status = step == session::Step::KeyboardUnread
                     ? context.Fail(*loaded->failure)
                     : context.Fail(exit_status::kDeviceFailed,
                                    step == session::Step::ActiveProfileUnknown
                                        ? "cannot read the keyboard's active profile"
                                        : "cannot read the keyboard's effect list");
        return std::nullopt;
    }
    return loaded->value;
}

int RunLightCommand(Context& context, const Args& args) {
    // The shape of the words is checked before the keyboard is opened, so a wrong command line
    // fails without waiting for a keyboard.
    if (const std::optional<LightOutcome> problem = LightArgsProblem(args)) {
        return context.Fail(problem->status, problem->reason);
    }
    int status = exit_status::kOk;
    const std::optional<session::LightingView> view = ActiveLighting(context, status);
    if (!view) {
        return status;
    }
    // The words are parsed against the loaded view of the active profile's lighting.
    LightRequest request = ParseLight(*view, args);
    if (request.outcome.status != exit_status::kOk) {
        return context.Fail(request.outcome.status, request.outcome.reason);
    }
    // Without a change, no setting was given: the lighting is shown.
    if (!request.change) {
        ShowLighting(*view, context.Language(), context.out);
        return exit_status::kOk;
    }
    const auto written =
        context.Use<session::LightingView>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.ChangeLighting(std::move(*request.change), std::move(reply));
        });
    if (!written) {
        return status;
    }
    if (const LightOutcome outcome = LightWritten(*written, request.what);
        outcome.status != exit_status::kOk) {
        return context.Fail(outcome.status, outcome.reason);
    }
    std::string setting = "changed the active profile's lighting:";
    for (const std::string& word : args) {
        setting += " " + word;
    }
    // The view read before the write and the view returned by the write both go to AlsoChanged. An
    // empty result leaves the "also changed" line out.
    const std::string also = AlsoChanged(*view, written->value, args, context.Language());
    return context.Succeeded(also.empty() ? setting : setting + "\nalso changed: " + also);
}

int RunReportRate(Context& context, const Args& args) {
    // Numbers from 1 to kMaxReportRate + 1 map to report rate indexes 0 to kMaxReportRate.
    const std::optional<int> button = ParseNumber(args[0], 1, model::kMaxReportRate + 1);
    if (!button) {
        return context.Fail(exit_status::kUsage, "the report rate is 1, 2, 3 or 4");
    }
    int status = exit_status::kOk;
    // The lighting is loaded first, so a keyboard whose active profile or effect list cannot be
    // read fails with that reason before any rate is sent.
    if (!ActiveLighting(context, status)) {
        return status;
    }
    const auto written =
        context.Use<session::LightingView>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.ChangeLighting(session::lighting::ReportRate{*button - 1}, std::move(reply));
        });
    if (!written) {
        return status;
    }
    if (written->Ok()) {
        return context.Succeeded("report rate " + ReportRateText(*button - 1) + " is chosen");
    }
    // A ValueRefused step is described as a refused send; other steps keep their device result.
    // Only kNoKeyboard gives the no-keyboard exit status.
    const device::DeviceResult result = written->failure->step == session::Step::ValueRefused
                                            ? device::result::kSendRefused
                                            : written->failure->result;
    return context.Fail(result == device::result::kNoKeyboard ? exit_status::kNoKeyboard
                                                              : exit_status::kDeviceFailed,
                        "setting the report rate: " + DescribeResult(result));
}

int RunExport(Context& context, const Args& args) {
    int status = exit_status::kOk;
    const auto exported =
        context.Use<session::Done>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.ExportKeyboard(args[0], std::move(reply));
        });
    if (!exported) {
        return status;
    }
    if (exported->Ok()) {
        return context.Succeeded("exported the keyboard's profiles and macros to " + args[0]);
    }
    // A failure to write the file is described as it stands. Any other failure happened while the
    // keyboard was being read.
    const bool file = exported->failure->step == session::Step::WriteFile;
    return context.Fail(*exported->failure, file ? "" : "reading the keyboard back: ");
}

// The file, read once and checked whole; nothing when it is not to be used, after telling why.
std::optional<model::ProfileImage> CheckedProfileFile(Context& context, const std::string& file) {
    // bytesRead false means the file could not be read at all. A missing image means it was read
    // but is not a profile file.
    model::ProfileFileRead read = model::ReadProfileFile(file);
    if (!read.bytesRead) {
        context.Fail(exit_status::kInvalidFile, "cannot read " + file + ": " + read.reason);
        return std::nullopt;
    }
    if (!read.image) {
        context.Fail(exit_status::kInvalidFile,
                     "not a profile file: " + file + " (" + read.reason + ")");
        return std::nullopt;
    }
    return std::move(read.image);
}

int RunImport(Context& context, const Args& args) {
    // Checked before the keyboard is opened, so a bad file is told without waiting for one.
    std::optional<model::ProfileImage> image = CheckedProfileFile(context, args[0]);
    // CheckedProfileFile has already told why the file is unusable.
    if (!image) {
        return exit_status::kInvalidFile;
    }
    // A file that is well formed but holds content the keyboard cannot be given is refused before
    // the keyboard is touched.
    if (const std::optional<std::string> problem = model::ProfileContentProblem(*image)) {
        return context.Fail(exit_status::kInvalidFile,
                            "cannot import " + args[0] + ": " + *problem);
    }
    int status = exit_status::kOk;
    const auto imported =
        context.Use<session::Imported>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.ImportImage(std::move(*image), args[0], std::move(reply));
        });
    if (!imported) {
        return status;
    }
    // Unheld keys are noted before the result is checked, so they are told with either the failure
    // or the success.
    for (const model::UnheldKey& key : imported->value.unheldKeys) {
        context.AddNote(DescribeUnheldKey(key, context.Texts()));
    }
    if (!imported->Ok()) {
        return context.Fail(*imported->failure, "the keyboard did not take the profile: ");
    }
    if (imported->value.alreadyHeld) {
        return context.Succeeded("the keyboard already holds this: " + args[0] +
                                 " is what it has, nothing was written");
    }
    return context.Succeeded("wrote " + args[0] +
                             " to the keyboard: all three profiles and the macros");
}

// The tool's words for a backups folder it cannot list.
std::string BackupFolderProblem(const std::filesystem::path& folder, const std::string& problem) {
    return "cannot list the backups in " + folder.string() + ": " + problem;
}

// Reads the keyboard when there is one, so that each backup says what restoring it would change;
// otherwise why not in `unknown`.
model::BackupList ListBackupsToShow(Context& context, std::string& unknown) {
    // With a keyboard, the session lists the backups together with what restoring each would
    // change. Otherwise, or if that listing fails, the folder is listed without comparison, and
    // `unknown` says why.
    if (KeyboardSession* keyboard = context.KeyboardIfPresent(&unknown)) {
        const auto listed = session::Await<model::BackupList>(
            [&](auto reply) { keyboard->ListBackups(std::move(reply)); });
        if (listed && listed->Ok()) {
            return listed->value;
        }
        unknown = listed ? "reading the keyboard: " + DescribeFailure(*listed->failure)
                         : "the keyboard session ended";
    }
    return model::ListBackupRows(model::BackupFolderOf(context.Paths()), nullptr);
}

int RunBackups(Context& context, const Args& args) {
    // JSON output is chosen only by a single argument, and that argument must be --json.
    const bool json = args.size() == 1;
    if (json && args[0] != "--json") {
        return context.Fail(exit_status::kUsage, "usage: orvantix-cli backups [--json]");
    }
    std::string unknown;
    const model::BackupList list = ListBackupsToShow(context, unknown);
    // A folder that cannot be listed is no empty history: what was listed, if anything, then why.
    if (!json && list.rows.empty() && list.problem.empty()) {
        context.out << "no backups yet (they are kept in " << list.folder.string() << ")\n";
    } else if (!list.rows.empty() || list.problem.empty()) {
        context.out << (json ? BackupsAsJson(list.rows, context.Texts())
                             : BackupsAsText(list.rows, context.Texts()));
    }
    if (!list.problem.empty()) {
        return context.Fail(exit_status::kInvalidFile,
                            BackupFolderProblem(list.folder, list.problem));
    }
    // The note appears only when there are rows whose differences are missing.
    if (!unknown.empty() && !list.rows.empty()) {
        context.err << "orvantix-cli: note: what restoring would change is not shown (" << unknown
                    << ")\n";
    }
    return exit_status::kOk;
}

// Backup N of the list (1 is the newest), or a file.
int RunRestore(Context& context, const Args& args) {
    // The folder is listed the same way backups lists it, so N here names the row backups showed
    // as N.
    const std::filesystem::path folder = model::BackupFolderOf(context.Paths());
    const model::BackupListing listing = model::ListBackups(folder);
    const std::vector<model::Backup>& backups = listing.backups;
    std::string file = args[0];
    // Options are none of ours: "-1" is no backup number, and no file either.
    if (file.starts_with('-')) {
        return context.Fail(exit_status::kUsage,
                            "usage: orvantix-cli restore N|FILE (N from 1, as backups lists them)");
    }
    // Any number names a backup; a file named by digits alone is given as ./NAME.
    const bool number = !file.empty() && std::all_of(file.begin(), file.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    // Example: "2" with three backups chooses backups[1], the second newest. A digit string too
    // long for size_t makes from_chars fail and counts as no such backup.
    if (number) {
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(file.data(), file.data() + file.size(), n);
        if (error != std::errc{} || n < 1 || n > backups.size()) {
            // When the folder could not be listed, that reason explains a missing number better
            // than a usage error.
            if (!listing.problem.empty()) {
                return context.Fail(exit_status::kInvalidFile,
                                    BackupFolderProblem(folder, listing.problem));
            }
            return context.Fail(exit_status::kUsage, "there is no backup " + args[0] +
                                                         "; orvantix-cli backups lists them");
        }
        file = backups[n - 1].file.string();
    }
    // A restore is an import of the chosen file, with the same checks and writing.
    return RunImport(context, {file});
}

int RunAssign(Context& context, const Args& given) {
    Args args;
    bool json = false;
    // --json may stand anywhere. Removing it before ParseAssign keeps VALUE at args[3].
    for (const std::string& arg : given) {
        json = json || arg == "--json";
        if (arg != "--json") {
            args.push_back(arg);
        }
    }
    const AssignRequest request = ParseAssign(args, context.Texts());
    if (request.status != exit_status::kOk) {
        return context.Fail(request.status, request.reason);
    }
    int status = exit_status::kOk;
    const auto assigned =
        context.Use<session::KeyAssigned>(status, [&](KeyboardSession& keyboard, auto reply) {
            keyboard.AssignKey(request.change, std::move(reply));
        });
    if (!assigned) {
        return status;
    }
    for (const model::UnheldKey& key : assigned->value.unheldKeys) {
        context.AddNote(DescribeUnheldKey(key, context.Texts()));
    }
    if (!assigned->Ok()) {
        // The macro name in the message is the VALUE as it was typed.
        if (assigned->failure->step == session::Step::NoSuchMacro) {
            return context.Fail(exit_status::kUsage,
                                "the keyboard holds no macro \"" + args[3] +
                                    "\"; orvantix-cli export and show list its macros");
        }
        return context.Fail(*assigned->failure, "the keyboard did not take the key: ");
    }
    const session::KeyAssigned& done = assigned->value;
    if (json) {
        context.out << AssignedAsJson(request, done, context.Texts());
        return exit_status::kOk;
    }
    // The profile is shown as it was typed, e.g. "profile 2 key A".
    const std::string key = "profile " + args[0] + " key " + request.keyName;
    const std::string now = DescribeAssignment(done.after, context.Texts());
    if (done.alreadyHeld) {
        return context.Succeeded("the keyboard already holds this: " + key + " is " + now);
    }
    return context.Succeeded(key + ": was " + DescribeAssignment(done.before, context.Texts()) +
                             ", now " + now);
}

int RunShow(Context& context, const Args& args) {
    // JSON output is chosen only by a second argument, and that argument must be --json.
    const bool json = args.size() == 2;
    if (json && args[1] != "--json") {
        return context.Fail(exit_status::kUsage, "usage: orvantix-cli show FILE [--json]");
    }
    const std::optional<model::ProfileImage> image = CheckedProfileFile(context, args[0]);
    if (!image) {
        return exit_status::kInvalidFile;
    }
    context.out << (json ? ProfileAsJson(*image, context.Texts())
                         : ProfileAsText(*image, context.Texts()));
    return exit_status::kOk;
}

// Declared ahead because WriteHelp and PrintHelp use the table before its definition, and the
// table's definition refers to PrintHelp.
const std::vector<Command>& CommandTable();

// "light" takes one setting with at most three values; more words are said to be too many by the
// light command itself.
constexpr std::size_t kMostLightWords = 8;

// Accepted after any command: successes say nothing.
constexpr std::string_view kQuiet = "-q";

// Accepted after any command; only writes of keys and macros are checked.
constexpr std::string_view kNoVerify = "--no-verify";

// Alone: the man page, from the same texts as the help.
constexpr std::string_view kManual = "--man";

// For the commands whose help lists no forms.
const std::vector<std::string> kNoForms;

// Each manual entry is the usage with the tool's name in front, the help text, and the forms
// listed a line each.
manual::Item CommandItem(const Command& command) {
    return {"orvantix-cli " + std::string(command.usage), command.help, command.forms};
}

// Every command's help, or one command's.
void WriteHelp(std::ostream& to, const Args& args) {
    if (args.empty()) {
        to << manual::HelpText(CliManual());
        return;
    }
    for (const Command& command : CommandTable()) {
        // Prints the help of every entry whose name matches the given word.
        if (args[0] == command.name) {
            to << manual::HelpItem(CommandItem(command));
        }
    }
}

int PrintHelp(Context& context, const Args& args) {
    // An unknown command name is a usage error. No name, or a known one, prints help to standard
    // output.
    if (!args.empty() && std::none_of(CommandTable().begin(), CommandTable().end(),
                                      [&](const Command& c) { return c.name == args[0]; })) {
        return context.Fail(exit_status::kUsage,
                            "unknown command \"" + args[0] + "\"; see orvantix-cli help");
    }
    WriteHelp(context.out, args);
    return exit_status::kOk;
}

// "1 (1000 Hz), 2 (500 Hz), 3 (250 Hz) or 4 (125 Hz)".
std::string ReportRateChoices() {
    std::string choices;
    // The first choice gets no separator, the last gets " or " and the others ", ". ReportRateText
    // supplies each choice's wording.
    for (int index = 0; index <= model::kMaxReportRate; ++index) {
        choices += (index == 0                       ? ""
                    : index == model::kMaxReportRate ? " or "
                                                     : ", ") +
                   ReportRateText(index);
    }
    return choices;
}

const std::vector<Command>& CommandTable() {
    // The order here is the order of lookup, help and man page. assign allows five words: PROFILE,
    // KEY, ACTION, VALUE and --json, the last two optional.
    static const std::vector<Command> table{
        {"info", "info", "Show the keyboard's firmware, active profile, macro area and effects.",
         kNoForms, 0, 0, RunInfo},
        {"profile", "profile N", "Make N (1, 2 or 3) the keyboard's active onboard profile.",
         kNoForms, 1, 1, RunProfile},
        {"export", "export FILE", "Read the keyboard's key tables and macros into a profile file.",
         kNoForms, 1, 1, RunExport},
        {"import", "import FILE",
         "Check a profile file, then write all three profiles and the macros to the keyboard. What "
         "the keyboard held is kept as a backup first; what was written is read back and compared "
         "(--no-verify leaves that out).",
         kNoForms, 1, 1, RunImport},
        {"backups", "backups [--json]",
         "List the backups of the keyboard, newest first, with what restoring each would change.",
         kNoForms, 0, 1, RunBackups},
        {"restore", "restore N|FILE",
         "Write backup N of the list (or a backup file) to the keyboard, as import does.", kNoForms,
         1, 1, RunRestore},
        {"light", "light [SETTING VALUE...]",
         "Show the active profile's lighting, or change one of its settings:", LightForms(), 0,
         kMostLightWords, RunLightCommand},
        {"report-rate", "report-rate N", "Choose report rate N: " + ReportRateChoices() + ".",
         kNoForms, 1, 1, RunReportRate},
        {"assign", "assign PROFILE KEY ACTION [VALUE] [--json]",
         "Give one key of profile 1, 2 or 3 another function, in the keyboard's own key table "
         "(after a backup; only that key table is written). KEY as show names it, a key code, "
         "G1..G9 or B:G1..B:G9 (bank B). ACTION is one of:",
         AssignForms(), 3, 5, RunAssign},
        {"show", "show FILE [--json]",
         "Show a profile file: every assigned key per profile, and every macro with its steps.",
         kNoForms, 1, 2, RunShow},
        {"help", "help [COMMAND]", "Show the commands, or one command's help.", kNoForms, 0, 1,
         PrintHelp},
    };
    return table;
}

manual::Section DescriptionSection() {
    return {"DESCRIPTION",
            {"orvantix-cli reads and changes the Orvantix keyboard's onboard profiles, key "
             "tables, macros, lighting and report rate, through the same HID service library, "
             "language file and per-user files as the window program orvantix, for scripts and "
             "for working without a desktop.",
             "Writes send only what the keyboard does not already hold, and writes of key tables "
             "and macros are read back and compared with what was sent. Before every import, "
             "restore and assign, what the keyboard held is kept as a backup in the backups "
             "folder of the user's data folder; backups lists them and restore writes one back.",
             "The window and the tool take turns at the keyboard: each exchange holds a lock file "
             "in the user's runtime folder, so two writers never mix their writes.",
             "A change that succeeds says so in one line on standard output; a failure gives its "
             "reason in one line on standard error and an exit status that tells its kind."},
            {},
            false};
}

manual::Section CommandsSection() {
    // One item per command, in table order.
    manual::Section section{"COMMANDS", {}, {}, true};
    for (const Command& command : CommandTable()) {
        section.items.push_back(CommandItem(command));
    }
    return section;
}

manual::Section OptionsSection() {
    return {"OPTIONS",
            {"Accepted after any command:"},
            {{std::string(kQuiet), "A change that succeeds says nothing.", {}},
             {std::string(kNoVerify),
              "Writes of key tables and macros are not read back and compared (as the DWORD "
              "VerifyWrites = 0 under " +
                  paths::AppProfileKey() + std::string(model::kWriteSettingsSection) +
                  " in the registry file does).",
              {}},
             {"--help, -h", "That command's help; without a command, this help.", {}},
             {"--version", "The tool's version (alone).", {}}},
            true};
}

manual::Section ExitStatusSection() {
    // Each exit status becomes an item named by its number.
    const auto item = [](int status, std::string text) {
        return manual::Item{std::to_string(status), std::move(text), {}};
    };
    return {"EXIT STATUS",
            {},
            {item(exit_status::kOk, "Success."),
             item(exit_status::kDeviceFailed,
                  "The keyboard refused or did not answer (also while it was first read), another "
                  "program kept it busy, or the runtime folder that holds its lock is not safe to "
                  "use."),
             item(exit_status::kUsage, "The command line is wrong."),
             item(exit_status::kNoKeyboard, "No keyboard is plugged in."),
             item(exit_status::kInvalidFile,
                  "A file cannot be read, is not a profile file, holds keys the keyboard cannot "
                  "be given, or cannot be written; or the backups folder cannot be listed.")},
            true};
}

bool WantsHelp(const Args& args) {
    // --help or -h in any position asks for help.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

}  // namespace

manual::Page CliManual() {
    // The page is built from the same command table and texts as the help, with the user-file
    // sections appended after EXIT STATUS.
    manual::Page page{
        .name = "orvantix-cli",
        .purpose = "configure the Orvantix keyboard from the command line",
        .synopsis = {"COMMAND [ARG...] [-q] [--no-verify]", "COMMAND --help", "--version"},
        .sections = {DescriptionSection(), CommandsSection(), OptionsSection(),
                     ExitStatusSection()},
        .seeAlso = {"orvantix(1)", "orvantix-vkbd(1)"}};
    for (manual::Section& section : model::UserFilesManual()) {
        page.sections.push_back(std::move(section));
    }
    return page;
}

int RunCommandLine(const Args& given, std::ostream& out, std::ostream& err) {
    // Read before anything else: the build writes the man page without a user's files.
    if (given.size() == 1 && given[0] == kManual) {
        out << manual::ManPage(CliManual(), "orvantix-cli " ORVANTIX_VERSION);
        return exit_status::kOk;
    }
    // The Context reads the paths, registry and language file, so it is created only after the
    // --man case has returned.
    Context context(out, err);
    Args args;
    // -q and --no-verify are removed wherever they stand, even before the command name, and set
    // the context's flags before any command runs.
    for (const std::string& arg : given) {
        if (arg == kNoVerify) {
            context.noVerify = true;
        } else if (arg == kQuiet) {
            context.quiet = true;
        } else {
            args.push_back(arg);
        }
    }
    // Without a command the usage goes where errors go: a script that forgot one sees it.
    if (args.empty()) {
        WriteHelp(context.err, {});
        return exit_status::kUsage;
    }
    // --version counts only when it stands alone.
    if (args.size() == 1 && args[0] == "--version") {
        context.out << "orvantix-cli " << ORVANTIX_VERSION << '\n';
        return exit_status::kOk;
    }
    for (const Command& command : CommandTable()) {
        if (command.name != args[0]) {
            continue;
        }
        const Args rest(args.begin() + 1, args.end());
        // A help switch after a command shows that command's help instead of running it.
        if (WantsHelp(rest)) {
            return PrintHelp(context, {args[0]});
        }
        if (rest.size() < command.minArgs || rest.size() > command.maxArgs) {
            context.Fail(exit_status::kUsage, "usage: orvantix-cli " + std::string(command.usage));
            return exit_status::kUsage;
        }
        const int status = command.run(context, rest);
        // Notes are reported separately only after a success. On failures that go through Fail
        // they are already part of its line.
        if (status == exit_status::kOk) {
            context.ReportNotes();
        }
        return status;
    }
    // A help switch with no known command shows the whole help.
    if (WantsHelp(args)) {
        return PrintHelp(context, {});
    }
    return context.Fail(exit_status::kUsage, "unknown command \"" + args[0] + "\"; see --help");
}

}  // namespace orvantix::cli

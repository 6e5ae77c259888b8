#include "cli/CliCommands.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/CliFrontEnd.h"
#include "cli/KeyboardSession.h"
#include "cli/LightCommand.h"
#include "cli/Parse.h"
#include "cli/ProfileReport.h"
#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "model/ProfileStore.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "ui/lang/LanguageTable.h"

namespace orvantix::cli {
namespace {

using Args = std::vector<std::string>;

struct ResultWords {
    device::DeviceResult result;
    std::string_view words;
};
constexpr std::array<ResultWords, 7> kResultWords{{
    {device::result::kOk, "done"},
    {device::result::kNoKeyboard, "no keyboard"},
    {device::result::kSendRefused, "the library refused to send"},
    {device::result::kNoAnswer, "the keyboard did not answer"},
    {device::result::kRefusedFF, "the keyboard refused the command (status 0xFF)"},
    {device::result::kRefusedFE, "the keyboard refused the command (status 0xFE)"},
    {device::result::kBadBlock, "no such key table"},
}};

std::string DescribeResult(device::DeviceResult result) {
    for (const ResultWords& entry : kResultWords) {
        if (entry.result == result) {
            return std::string(entry.words) + " (" + std::to_string(result) + ")";
        }
    }
    return "device result " + std::to_string(result);
}

// Everything a command may need; the keyboard is opened only by commands that use it.
class Context {
public:
    Context(std::ostream& out, std::ostream& err)
        : out(out),
          err(err),
          paths_(MakePaths()),
          registry_(registry::RegistryStore::DefaultFile()),
          language_(lang::LanguageEnvironment{paths_.exeFolder, &registry_}),
          frontEnd_(language_) {}

    std::ostream& out;
    std::ostream& err;

    const paths::AppPaths& Paths() const { return paths_; }
    const lang::LanguageTable& Language() const { return language_; }
    registry::RegistryStore& Registry() { return registry_; }
    model::TextLookup Texts() const {
        return [this](std::string_view key) { return language_.LookupText(key); };
    }
    model::ProfileStore& Store() {
        if (!store_) {
            store_ = std::make_unique<model::ProfileStore>(paths_, frontEnd_, [this] {
                return text::Utf16FromUtf8(language_.LookupText("MACRO_NEW_PREFIX"));
            });
        }
        return *store_;
    }

    // The keyboard, or null after telling why.
    device::DeviceLink* Keyboard() {
        if (!session_) {
            auto session = std::make_unique<KeyboardSession>();
            std::string why;
            if (!session->Open(why)) {
                Fail(exit_status::kNoKeyboard, why);
                return nullptr;
            }
            session_ = std::move(session);
        }
        return &session_->Link();
    }

    // One line: the reason, with what the model told meanwhile.
    int Fail(int status, std::string_view reason) {
        std::string line(reason);
        for (const std::string& message : frontEnd_.TakeMessages()) {
            line += " (" + message + ")";
        }
        err << "orvantix-cli: " << line << '\n';
        return status;
    }
    // What the model told on the way to a success.
    void ReportNotes() {
        for (const std::string& message : frontEnd_.TakeMessages()) {
            err << "orvantix-cli: note: " << message << '\n';
        }
    }
    int FromResult(device::DeviceResult result, std::string_view what) {
        if (result == device::result::kOk) {
            return exit_status::kOk;
        }
        const int status = result == device::result::kNoKeyboard ? exit_status::kNoKeyboard
                                                                 : exit_status::kDeviceFailed;
        return Fail(status, std::string(what) + ": " + DescribeResult(result));
    }

private:
    static paths::AppPaths MakePaths() {
        paths::AppPaths paths = paths::AppPaths::ForExecutable(paths::RunningExecutable());
        paths.SetUserDataRoot(paths::LocalDataFolder());
        return paths;
    }

    paths::AppPaths paths_;
    registry::RegistryStore registry_;
    lang::LanguageTable language_;
    CliFrontEnd frontEnd_;
    std::unique_ptr<model::ProfileStore> store_;
    // Last: the keyboard goes first, before the store that may still hold its results.
    std::unique_ptr<KeyboardSession> session_;
};

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string help;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::function<int(Context&, const Args&)> run;
};

// The keyboard's information block; the exit status when it cannot be had.
int ReadInfo(Context& context, device::DeviceLink*& link, device::DeviceInfoBlock& info) {
    link = context.Keyboard();
    if (link == nullptr) {
        return exit_status::kNoKeyboard;
    }
    return context.FromResult(link->Device().ReadDeviceInfo(info), "reading the information block");
}

int RunInfo(Context& context, const Args&) {
    device::DeviceLink* link = nullptr;
    device::DeviceInfoBlock info;
    if (const int status = ReadInfo(context, link, info); status != exit_status::kOk) {
        return status;
    }
    std::array<char, 16> version{};
    std::snprintf(version.data(), version.size(), "0x%04X", info.FirmwareVersion());
    context.out << "firmware: " << version.data() << '\n'
                << "active profile: " << int(info.ActiveProfile()) + 1 << '\n'
                << "macro area: " << info.MacroCapacityBytes() << " bytes\n"
                << "effects:";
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
    device::DeviceLink* link = nullptr;
    device::DeviceInfoBlock info;
    if (const int status = ReadInfo(context, link, info); status != exit_status::kOk) {
        return status;
    }
    info.SetActiveProfile(static_cast<std::uint8_t>(*profile - 1));
    const device::DeviceResult result = link->Device().WriteDeviceInfo(info);
    if (result == device::result::kOk) {
        link->State().activeProfile = *profile - 1;
    }
    return context.FromResult(result, "switching the profile");
}

// The keyboard's active profile with its lighting loaded; null after telling why, with the exit
// status in `status`.
std::unique_ptr<model::LightingModel> LoadActiveLighting(Context& context, int& status) {
    status = exit_status::kNoKeyboard;
    device::DeviceLink* link = context.Keyboard();
    if (link == nullptr) {
        return nullptr;
    }
    status = exit_status::kDeviceFailed;
    const std::int32_t profile = link->ActiveProfile();
    auto lighting = std::make_unique<model::LightingModel>(link->Device(), context.Paths());
    if (profile < 0 || !lighting->SetCurrentProfile(profile)) {
        context.Fail(status, "cannot read the keyboard's active profile");
        return nullptr;
    }
    if (lighting->LoadLighting(true) != model::kLightingLoaded) {
        context.Fail(status, "cannot read the keyboard's effect list");
        return nullptr;
    }
    status = exit_status::kOk;
    return lighting;
}

int RunLightCommand(Context& context, const Args& args) {
    int status = exit_status::kOk;
    const std::unique_ptr<model::LightingModel> lighting = LoadActiveLighting(context, status);
    if (!lighting) {
        return status;
    }
    const LightOutcome outcome = RunLight(*lighting, args, context.Language(), context.out);
    return outcome.status == exit_status::kOk ? exit_status::kOk
                                              : context.Fail(outcome.status, outcome.reason);
}

int RunReportRate(Context& context, const Args& args) {
    const std::optional<int> button = ParseNumber(args[0], 1, model::kMaxReportRate + 1);
    if (!button) {
        return context.Fail(exit_status::kUsage, "the report rate is 1, 2, 3 or 4");
    }
    int status = exit_status::kOk;
    const std::unique_ptr<model::LightingModel> lighting = LoadActiveLighting(context, status);
    if (!lighting) {
        return status;
    }
    const model::LightingWrite write = lighting->SetReportRate(*button - 1);
    return context.FromResult(write.value_or(device::result::kSendRefused),
                              "setting the report rate");
}

int RunExport(Context& context, const Args& args) {
    device::DeviceLink* link = context.Keyboard();
    if (link == nullptr) {
        return exit_status::kNoKeyboard;
    }
    if (context.Store().ReadBackIntoFile(*link, args[0]) != 1) {
        return context.Fail(exit_status::kDeviceFailed,
                            "could not read the keyboard back into " + args[0]);
    }
    return exit_status::kOk;
}

int RunImport(Context& context, const Args& args) {
    // Checked before the keyboard is opened, so a bad file is told without waiting for one.
    if (context.Store().ValidateProfileFile(args[0]) != model::validation::kValid) {
        return context.Fail(exit_status::kInvalidFile, "not a profile file: " + args[0]);
    }
    device::DeviceLink* link = context.Keyboard();
    if (link == nullptr) {
        return exit_status::kNoKeyboard;
    }
    switch (context.Store().ImportProfile(args[0], *link)) {
        case model::ImportResult::Written:
            return exit_status::kOk;
        case model::ImportResult::NotWritten:
            return context.Fail(exit_status::kDeviceFailed,
                                "the keyboard did not take the whole profile");
        default:
            return context.Fail(exit_status::kInvalidFile, "cannot load " + args[0]);
    }
}

int RunShow(Context& context, const Args& args) {
    const bool json = args.size() == 2;
    if (json && args[1] != "--json") {
        return context.Fail(exit_status::kUsage, "usage: orvantix-cli show FILE [--json]");
    }
    const std::optional<std::string> bytes = fs::ReadWholeFile(args[0]);
    if (!bytes) {
        return context.Fail(exit_status::kInvalidFile, "cannot read " + args[0]);
    }
    const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    const std::optional<model::ProfileImage> image =
        model::CheckProfileFile(data) == model::ProfileFileCheck::Valid
            ? model::DecodeProfileFile(data)
            : std::nullopt;
    if (!image) {
        return context.Fail(exit_status::kInvalidFile, "not a profile file: " + args[0]);
    }
    context.out << (json ? ProfileAsJson(*image, context.Texts())
                         : ProfileAsText(*image, context.Texts()));
    return exit_status::kOk;
}

const std::vector<Command>& CommandTable();

int PrintHelp(Context& context, const Args& args) {
    for (const Command& command : CommandTable()) {
        if (args.empty() || args[0] == command.name) {
            context.out << "orvantix-cli " << command.usage << "\n    " << command.help << '\n';
        }
    }
    return exit_status::kOk;
}

const std::vector<Command>& CommandTable() {
    static const std::vector<Command> table{
        {"info", "info", "Show the keyboard's firmware, active profile, macro area and effects.", 0,
         0, RunInfo},
        {"profile", "profile N", "Make N (1, 2 or 3) the keyboard's active onboard profile.", 1, 1,
         RunProfile},
        {"export", "export FILE", "Read the keyboard's key tables and macros into a profile file.",
         1, 1, RunExport},
        {"import", "import FILE",
         "Check a profile file, then write all three profiles and the macros to the keyboard.", 1,
         1, RunImport},
        {"light", "light [SETTING VALUE...]",
         "Show or change the active profile's lighting. Settings:\n    " + LightUsage(), 0, 3,
         RunLightCommand},
        {"report-rate", "report-rate N", "Choose report rate N (1..4, the buttons left to right).",
         1, 1, RunReportRate},
        {"show", "show FILE [--json]",
         "Show a profile file: every assigned key per profile, and every macro with its steps.", 1,
         2, RunShow},
        {"help", "help [COMMAND]", "Show the commands, or one command's help.", 0, 1, PrintHelp},
    };
    return table;
}

bool WantsHelp(const Args& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

}  // namespace

int RunCommandLine(const Args& args, std::ostream& out, std::ostream& err) {
    Context context(out, err);
    if (args.empty()) {
        PrintHelp(context, {});
        return exit_status::kUsage;
    }
    for (const Command& command : CommandTable()) {
        if (command.name != args[0]) {
            continue;
        }
        const Args rest(args.begin() + 1, args.end());
        if (WantsHelp(rest)) {
            return PrintHelp(context, {args[0]});
        }
        if (rest.size() < command.minArgs || rest.size() > command.maxArgs) {
            context.Fail(exit_status::kUsage, "usage: orvantix-cli " + std::string(command.usage));
            return exit_status::kUsage;
        }
        const int status = command.run(context, rest);
        if (status == exit_status::kOk) {
            context.ReportNotes();
        }
        return status;
    }
    if (WantsHelp(args)) {
        return PrintHelp(context, {});
    }
    return context.Fail(exit_status::kUsage, "unknown command \"" + args[0] + "\"; see --help");
}

}  // namespace orvantix::cli

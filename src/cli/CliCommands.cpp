#include "cli/CliCommands.h"

#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/AppPaths.h"
#include "cli/CliFrontEnd.h"
#include "cli/KeyboardSession.h"
#include "cli/ProfileReport.h"
#include "device/DeviceInfoBlock.h"
#include "device/DeviceResult.h"
#include "platform/registry/Registry.h"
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

    const app::AppPaths& Paths() const { return paths_; }
    const lang::LanguageTable& Language() const { return language_; }
    model::FrontEnd& Front() { return frontEnd_; }
    registry::RegistryStore& Registry() { return registry_; }
    model::TextLookup Texts() const {
        return [this](std::string_view key) { return language_.LookupText(key); };
    }

    // The keyboard, or null after telling why.
    device::DeviceLink* Keyboard() {
        if (!session_) {
            auto session = std::make_unique<KeyboardSession>();
            std::string why;
            if (!session->Open(why)) {
                err << "orvantix-cli: " << why << '\n';
                return nullptr;
            }
            session_ = std::move(session);
        }
        return &session_->Link();
    }

    int Fail(int status, std::string_view reason) {
        err << "orvantix-cli: " << reason << '\n';
        return status;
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
    static app::AppPaths MakePaths() {
        app::AppPaths paths = app::AppPaths::ForExecutable(app::RunningExecutable());
        paths.SetUserDataRoot(app::LocalDataFolder());
        return paths;
    }

    app::AppPaths paths_;
    registry::RegistryStore registry_;
    lang::LanguageTable language_;
    CliFrontEnd frontEnd_;
    std::unique_ptr<KeyboardSession> session_;
};

std::optional<int> ParseNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::function<int(Context&, const Args&)> run;
};

int RunInfo(Context& context, const Args&) {
    device::DeviceLink* link = context.Keyboard();
    if (link == nullptr) {
        return exit_status::kNoKeyboard;
    }
    device::DeviceInfoBlock info;
    if (const int status = context.FromResult(link->Device().ReadDeviceInfo(info),
                                              "reading the information block");
        status != exit_status::kOk) {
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
    device::DeviceLink* link = context.Keyboard();
    if (link == nullptr) {
        return exit_status::kNoKeyboard;
    }
    device::DeviceInfoBlock info;
    if (const int status = context.FromResult(link->Device().ReadDeviceInfo(info),
                                              "reading the information block");
        status != exit_status::kOk) {
        return status;
    }
    info.SetActiveProfile(static_cast<std::uint8_t>(*profile - 1));
    const device::DeviceResult result = link->Device().WriteDeviceInfo(info);
    if (result == device::result::kOk) {
        link->State().activeProfile = *profile - 1;
    }
    return context.FromResult(result, "switching the profile");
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
        return command.run(context, rest);
    }
    if (WantsHelp(args)) {
        return PrintHelp(context, {});
    }
    return context.Fail(exit_status::kUsage, "unknown command \"" + args[0] + "\"; see --help");
}

}  // namespace orvantix::cli

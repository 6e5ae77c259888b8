/*
 * Splits one line into a command name and its words, finds the name in a fixed table of fifteen
 * commands and runs that command's handler on the VirtualKeyboard, returning its text. The table
 * also holds each command's exact word count, usage form and meaning, so the same rows drive
 * argument checking, the help text and ConsoleCommandForms. Handlers check their own numbers with
 * ParseNumber or ParseCount and answer "error: ..." without touching the keyboard when a number is
 * out of range. One newline is appended to every reply here. Only the quit row sets the quit flag;
 * its handler just returns text, so acting on the flag is up to the caller.
 */
#include "vkbd/Console.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace orvantix::vkbd {
namespace {

using Args = std::vector<std::string_view>;
using Handler = std::string (*)(VirtualKeyboard&, const Args&);

// Longest answer delay the console accepts: an hour covers any "never answers in time" test.
constexpr long kMaxDelayMs = 3'600'000;

// Accepts 0..1e9, or -1..1e9 when allowNegative is set, so -1 is the only negative ("drop -2"
// fails). The upper bound keeps the long inside int before the cast. "0x10" gives 16 because
// ParseNumber switches to hex.
std::optional<int> ParseCount(std::string_view text, bool allowNegative) {
    const auto value = ParseNumber(text, 10);
    if (!value || *value > 1'000'000'000 || *value < (allowNegative ? -1 : 0)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// 1 gives "sent to 1 connection"; 0 or 3 take the plural "connections".
std::string Reached(std::size_t connections) {
    return "sent to " + std::to_string(connections) + " connection" + (connections == 1 ? "" : "s");
}

std::string Unplug(VirtualKeyboard& keyboard, const Args&) {
    keyboard.Unplug();
    return "unplugged";
}

std::string Plug(VirtualKeyboard& keyboard, const Args&) {
    if (!keyboard.Plug()) {
        return "error: " + keyboard.LastError();
    }
    return "plugged at " + keyboard.Place();
}

std::string Bank(VirtualKeyboard& keyboard, const Args&) {
    return "bank button pressed, " + Reached(keyboard.PressBankButton());
}

// The brightness changes first and is then read back through WithFirmware at p * kRecordSize + 1,
// the byte that ChangeSettingOnKeyboard cycles.
std::string Setting(VirtualKeyboard& keyboard, const Args&) {
    const std::size_t reached = keyboard.ChangeSetting();
    const auto [profile, brightness] = keyboard.WithFirmware([](const Firmware& firmware) {
        const std::uint8_t p = firmware.ActiveProfile();
        return std::pair<int, int>{p, firmware.Parameters()[p * kRecordSize + 1]};
    });
    return "brightness of profile " + std::to_string(profile) + " is now " +
           std::to_string(brightness) + ", " + Reached(reached);
}

std::string Indicator(VirtualKeyboard& keyboard, const Args& args) {
    // args holds exactly one word here because RunConsoleCommand checked the count. The match is
    // case-sensitive, so "ON" is refused.
    if (args[0] != "on" && args[0] != "off") {
        return "error: usage: indicator on|off";
    }
    const bool on = args[0] == "on";
    return std::string("indicator ") + (on ? "on, " : "off, ") + Reached(keyboard.SetIndicator(on));
}

std::string Notify(VirtualKeyboard& keyboard, const Args& args) {
    // Base 16 means "notify 1810" and "notify 0x1810" give the same code. Negatives and values
    // above 0xFFFF are refused before the cast narrows. The reply echoes the word as typed.
    const auto code = ParseNumber(args[0], 16);
    if (!code || *code < 0 || *code > 0xFFFF) {
        return "error: usage: notify 0xCODE (16-bit hexadecimal)";
    }
    return "notification " + std::string(args[0]) + " " +
           Reached(keyboard.SendNotification(static_cast<std::uint16_t>(*code)));
}

std::string Delay(VirtualKeyboard& keyboard, const Args& args) {
    const auto ms = ParseNumber(args[0], 10);
    if (!ms || *ms < 0 || *ms > kMaxDelayMs) {
        return "error: usage: delay MS (0.." + std::to_string(kMaxDelayMs) + ")";
    }
    keyboard.SetAnswerDelay(std::chrono::milliseconds(*ms));
    return "answer delay " + std::to_string(*ms) + " ms";
}

std::string Drop(VirtualKeyboard& keyboard, const Args& args) {
    const auto count = ParseCount(args[0], true);
    if (!count) {
        return "error: usage: drop N (-1 drops every answer, 0 none)";
    }
    keyboard.DropAnswers(*count);
    return *count < 0 ? "dropping every answer"
                      : "dropping the next " + std::to_string(*count) + " answers";
}

std::string MisEcho(VirtualKeyboard& keyboard, const Args& args) {
    const auto count = ParseCount(args[0], false);
    if (!count) {
        return "error: usage: misecho N";
    }
    keyboard.MisEchoAnswers(*count);
    return "mis-echoing the next " + std::to_string(*count) + " answers";
}

std::string Refuse(VirtualKeyboard& keyboard, const Args& args) {
    // The status word is read as hex, so "ff" and "fe" parse. Only kStatusUnknownCommand and
    // kStatusBadRequest pass. Unlike drop and forget, the count may not be -1.
    const auto status = ParseNumber(args[0], 16);
    const auto count = ParseCount(args[1], false);
    if (!status || (*status != kStatusUnknownCommand && *status != kStatusBadRequest) || !count) {
        return "error: usage: refuse ff|fe N";
    }
    keyboard.RefuseCommands(static_cast<std::uint8_t>(*status), *count);
    return "refusing the next " + std::to_string(*count) + " commands with status " +
           std::string(args[0]);
}

std::string Forget(VirtualKeyboard& keyboard, const Args& args) {
    const auto count = ParseCount(args[0], true);
    if (!count) {
        return "error: usage: forget N (-1 forgets every one, 0 none)";
    }
    keyboard.ForgetWrites(*count);
    return *count < 0
               ? "forgetting every key-table and macro write"
               : "forgetting the next " + std::to_string(*count) + " key-table and macro writes";
}

std::string Dump(VirtualKeyboard& keyboard, const Args&) {
    std::string dump = keyboard.Dump();
    // Dump's text ends in a newline, and RunConsoleCommand appends another, so the last character
    // is removed.
    dump.pop_back();  // the reply gets its own newline
    return dump;
}

std::string Status(VirtualKeyboard& keyboard, const Args&) {
    return std::string("plugged ") + (keyboard.IsPlugged() ? "yes" : "no") + ", connections " +
           std::to_string(keyboard.ConnectionCount()) + ", reports received " +
           std::to_string(keyboard.ReceivedCount());
}

std::string Help(VirtualKeyboard&, const Args&) {
    std::string help = ConsoleHelp();
    // ConsoleHelp ends every line with "\n", so the last one is dropped for the same reason as in
    // Dump.
    help.pop_back();
    return help;
}

std::string Quit(VirtualKeyboard&, const Args&) {
    return "bye";
}

// One row of the command table. name is matched against the first word, form appears in usage
// errors and help, and arguments is the exact number of words after the name.
struct ConsoleCommand {
    std::string_view name;
    std::string_view form;
    std::size_t arguments;
    std::string_view meaning;
    Handler handler;
};

// This order is the order of help and ConsoleCommandForms. Names are matched by a scan from the
// top, so only the first row with a given name could ever run.
constexpr std::array<ConsoleCommand, 15> kCommands{{
    {"unplug", "unplug", 0, "remove the socket (or the kernel devices), close every connection",
     Unplug},
    {"plug", "plug", 0, "create the socket (or the kernel devices) again", Plug},
    {"bank", "bank", 0, "press the G-key bank button (0x02FF)", Bank},
    {"setting", "setting", 0, "change the brightness on the keyboard (0x0401)", Setting},
    {"indicator", "indicator on|off", 1, "switch the indicator (0x1811 / 0x1810)", Indicator},
    {"notify", "notify 0xCODE", 1, "send any notification code", Notify},
    {"delay", "delay MS", 1, "wait MS milliseconds before each answer", Delay},
    {"drop", "drop N", 1, "leave the next N control reports unanswered (-1: all, 0: none)", Drop},
    {"misecho", "misecho N", 1, "answer the next N with another command byte", MisEcho},
    {"refuse", "refuse ff|fe N", 2, "refuse the next N commands with that status", Refuse},
    {"forget", "forget N", 1,
     "acknowledge the next N key-table and macro write reports but keep the old bytes (-1: all)",
     Forget},
    {"dump", "dump", 0, "show the memory", Dump},
    {"status", "status", 0, "plugged?, connections, reports received", Status},
    {"help", "help", 0, "this list", Help},
    {"quit", "quit", 0, "unplug and end", Quit},
}};

// Splits on spaces, tabs, CR and LF and drops empty words, so " plug\t x " gives {"plug", "x"}.
// The views point into `line`, which must outlive them.
Args SplitWords(std::string_view line) {
    Args words;
    constexpr std::string_view kBlanks = " \t\r\n";
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;
         at = line.find_first_not_of(kBlanks, at)) {
        // For the last word find_first_of returns npos, and min turns that into the end of the
        // line.
        const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

std::optional<long> ParseNumber(std::string_view text, int base) {
    // The "0x" prefix overrides any base, so decimal-only commands such as delay also take hex:
    // "delay 0x10" waits 16 ms.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Rejects an empty text (including a bare "0x"), values outside long and trailing characters
    // such as "12ms". from_chars also refuses a leading "+" or blanks.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

ConsoleReply RunConsoleCommand(VirtualKeyboard& keyboard, std::string_view line) {
    Args words = SplitWords(line);
    if (words.empty()) {
        return {};
    }
    const std::string_view name = words.front();
    // With the name removed only the arguments remain, so handlers index args[0] and args[1]
    // directly.
    words.erase(words.begin());
    for (const ConsoleCommand& command : kCommands) {
        if (command.name != name) {
            continue;
        }
        // A wrong word count answers with the usage form and never calls the handler, which is
        // what lets handlers index their arguments unchecked.
        if (words.size() != command.arguments) {
            return {"error: usage: " + std::string(command.form) + "\n", false};
        }
        // The function-pointer comparison marks only the quit row as ending the session.
        return {command.handler(keyboard, words) + "\n", command.handler == Quit};
    }
    return {"error: unknown command '" + std::string(name) + "' (try help)\n", false};
}

std::string ConsoleHelp() {
    std::string help;
    for (const ConsoleCommand& command : kCommands) {
        std::string form(command.form);
        // Pads each form to at least 18 characters so the meanings line up. A longer form is kept
        // whole and pushes its meaning to the right.
        form.resize(std::max<std::size_t>(form.size(), 18), ' ');
        help += form + std::string(command.meaning) + "\n";
    }
    return help;
}

std::vector<ConsoleCommandForm> ConsoleCommandForms() {
    std::vector<ConsoleCommandForm> forms;
    for (const ConsoleCommand& command : kCommands) {
        forms.push_back({command.form, command.meaning});
    }
    return forms;
}

}  // namespace orvantix::vkbd

/*
 * Turns the words after "light" into one lighting change and reports lighting settings as named
 * text lines. A table of subcommands gives each setting's name, exact argument count, usage text
 * and parser. LightArgsProblem checks the name and count first, then ParseLight hands the
 * remaining words to the matching parser, which returns either a usage outcome or a change with a
 * description. Settings renders a view as ordered lines; ShowLighting prints them, and AlsoChanged
 * compares two renderings to report side effects. LightWritten turns the result of writing the
 * change into an outcome prefixed by that description.
 */
#include "cli/LightCommand.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "cli/ExitStatus.h"
#include "cli/Parse.h"
#include "cli/Reasons.h"

namespace orvantix::cli {
namespace {

using Args = std::vector<std::string>;

// One accepted spelling and its value; a table may spell one value several ways.
struct Word {
    std::string_view word;
    int value;
};

// Exact, case-sensitive comparison in table order; the first match wins, and no match gives
// nullopt.
std::optional<int> WordValue(std::string_view text, std::span<const Word> words) {
    for (const Word& entry : words) {
        if (entry.word == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Reads comma-separated numbers 0..255. For "10,20,30": commas at 2 and 5 give 10 and 20, then the
// search from 6 finds none and the rest, "30", is the third part.
std::optional<model::Rgb> Colour(std::string_view text) {
    std::array<int, 3> parts{};
    std::size_t part = 0;
    std::size_t start = 0;
    while (part < parts.size()) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, the count wraps to a huge value, but substr clamps it to the end
        // of the text.
        const std::optional<int> value = ParseNumber(text.substr(start, comma - start), 0, 255);
        if (!value) {
            return std::nullopt;
        }
        parts[part++] = *value;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Too few parts fail here: "1,2" breaks out with part at 2.
    if (part != parts.size() || text.find(',', start) != std::string_view::npos) {
        return std::nullopt;
    }
    return model::Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                      static_cast<std::uint8_t>(parts[2])};
}

// The numbers 0 and 255 are accepted as well as the words and map to the same model constants;
// usage errors list all four spellings.
constexpr std::array<Word, 4> kDirections{{
    {"normal", model::kDirectionNormal},
    {"reversed", model::kDirectionReversed},
    {"0", model::kDirectionNormal},
    {"255", model::kDirectionReversed},
}};
constexpr std::array<Word, 4> kOnOff{{{"on", 1}, {"off", 0}, {"1", 1}, {"0", 0}}};
// The values follow the order 0..3, and Settings looks colour choices up by that position, so the
// order must match the stored value.
constexpr std::array<Word, 4> kChoices{{{"red", 0}, {"yellow", 1}, {"green", 2}, {"blue", 3}}};

// A refusal with the usage exit status and message, and no change to write.
LightRequest Usage(std::string_view what) {
    return {{exit_status::kUsage, std::string(what)}, std::nullopt, {}};
}

// A default outcome with the change; `what` later prefixes any write failure in LightWritten.
LightRequest Change(session::LightingChange change, std::string what) {
    return {{}, std::move(change), std::move(what)};
}

using session::LightingView;
namespace change = session::lighting;

// `args` is the exact number of words after the name. LightArgsProblem enforces it before `parse`
// runs, so parsers index their arguments without checks.
struct SubCommand {
    std::string_view name;
    std::size_t args;
    std::string_view usage;
    std::function<LightRequest(const LightingView&, const Args&)> parse;
    // The line of the shown settings it changes; none for the defaults, which change them all.
    std::string_view shownAs;
};

// Checks run in order: a number in 1..255, an effect the keyboard lists in view.effects, then one
// this program knows. Each check gives its own usage message.
LightRequest SetEffect(const LightingView& view, const Args& args) {
    const std::optional<int> code = ParseNumber(args[0], 1, 255);
    if (!code) {
        return Usage("the effect is a code 1..255 (see \"orvantix-cli info\")");
    }
    if (!model::IsEffectOffered(view.effects, static_cast<std::uint8_t>(*code))) {
        return Usage("the keyboard does not offer effect " + args[0]);
    }
    if (model::FindEffect(static_cast<std::uint8_t>(*code)) == nullptr) {
        return Usage("effect " + args[0] + " cannot be selected by this program");
    }
    return Change(change::SelectEffect{static_cast<std::uint8_t>(*code)}, "selecting the effect");
}

// A number in lowest..highest, made a change by `make`.
template <typename Make>
LightRequest Ranged(const std::string& arg, int lowest, int highest, std::string_view what,
                    Make make) {
    // Out of range gives, for example, Ranged("9", 0, 4, "the speed", …) → "the speed is 0..4".
    const std::optional<int> value = ParseNumber(arg, lowest, highest);
    if (!value) {
        return Usage(std::string(what) + " is " + std::to_string(lowest) + ".." +
                     std::to_string(highest));
    }
    return Change(make(*value), "setting " + std::string(what));
}

// A word from `words`, made a change by `make`. On failure, every spelling is listed in table
// order, e.g. "multicolour is one of on, off, 1, 0".
template <typename Make>
LightRequest Worded(const std::string& arg, std::span<const Word> words, std::string_view what,
                    Make make) {
    const std::optional<int> value = WordValue(arg, words);
    if (!value) {
        std::string choices;
        for (const Word& entry : words) {
            choices += (choices.empty() ? "" : ", ") + std::string(entry.word);
        }
        return Usage(std::string(what) + " is one of " + choices);
    }
    return Change(make(*value), "setting " + std::string(what));
}

// The table is built once, on first use. Its order sets the order of LightForms, and the names are
// distinct, so lookups by name find one row.
const std::vector<SubCommand>& SubCommands() {
    static const std::vector<SubCommand> table{
        {"effect", 1, "effect CODE", SetEffect, "effect"},
        {"brightness", 1, "brightness 0..4",
         [](const LightingView&, const Args& a) {
             return Ranged(a[0], 0, model::kMaxBrightness, "the brightness",
                           [](int v) { return change::Brightness{v}; });
         },
         "brightness"},
        {"speed", 1, "speed 0..4",
         [](const LightingView&, const Args& a) {
             return Ranged(a[0], 0, model::kMaxSpeed, "the speed",
                           [](int v) { return change::Speed{v}; });
         },
         "speed"},
        {"direction", 1, "direction normal|reversed",
         [](const LightingView&, const Args& a) {
             return Worded(a[0], kDirections, "the direction",
                           [](int v) { return change::Direction{v}; });
         },
         "direction"},
        {"colour", 1, "colour R,G,B",
         [](const LightingView&, const Args& a) {
             const std::optional<model::Rgb> colour = Colour(a[0]);
             if (!colour) {
                 return Usage("the colour is three numbers 0..255: R,G,B");
             }
             return Change(change::SingleColour{*colour}, "setting the colour");
         },
         "colour"},
        {"multicolour", 1, "multicolour on|off",
         [](const LightingView&, const Args& a) {
             return Worded(a[0], kOnOff, "multicolour",
                           [](int v) { return change::Multicolour{v != 0}; });
         },
         "multicolour"},
        {"palette", 1, "palette 0..6",
         [](const LightingView&, const Args& a) {
             // The highest index is the palette's size minus one, so the value always indexes
             // kPaletteColours.
             return Ranged(a[0], 0, int(model::kPaletteColours.size()) - 1, "the palette colour",
                           [](int v) { return change::PaletteColour{v}; });
         },
         "palette colour"},
        {"lamp", 2, "lamp 1..6 0..7",
         [](const LightingView&, const Args& a) {
             // The lamp number is checked before the colour, so a bad lamp is reported even when
             // the colour is also bad.
             const std::optional<int> lamp = ParseNumber(a[0], 1, model::kLamps);
             if (!lamp) {
                 return Usage("the lamp is 1..6");
             }
             return Ranged(a[1], 0, int(model::kLampColours.size()) - 1, "the lamp colour",
                           [&](int v) {
                               // Capturing by reference is sound because Ranged calls `make`
                               // before this lambda returns.
                               return change::LampColour{*lamp, v};
                           });
         },
         "lamp colours"},
        {"choice", 1, "choice red|yellow|green|blue",
         [](const LightingView&, const Args& a) {
             return Worded(a[0], kChoices, "the colour choice",
                           [](int v) { return change::ColourChoice{v}; });
         },
         "colour choice"},
        {"defaults",
         0,
         "defaults",
         [](const LightingView&, const Args&) {
             // Needs no arguments. Its empty shownAs matches no line name, so AlsoChanged reports
             // every line that differs.
             return Change(change::Defaults{}, "restoring the defaults");
         },
         {}},
    };
    return table;
}

// std::to_string promotes each byte to int, so the text is decimal, e.g. "255,0,16".
std::string ColourText(model::Rgb colour) {
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue);
}

}  // namespace

// Shows the index 1-based with its rate in Hz. The clamp only bounds the table lookup; the printed
// number uses the index as given.
std::string ReportRateText(int index) {
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, model::kMaxReportRate));
    return std::to_string(index + 1) + " (" + std::to_string(model::kReportRateHz[at]) + " Hz)";
}

namespace {

struct Setting {
    std::string_view name;
    std::string value;
};

// Line order and names are fixed. AlsoChanged compares two renderings line by line and matches
// names against SubCommand::shownAs, so these names must equal those strings.
std::vector<Setting> Settings(const LightingView& view, const lang::LanguageTable& language) {
    const model::LightingState& state = view.state;
    // When no effect matches the stored mode and direction, the raw numbers are shown instead of a
    // name.
    const std::optional<std::uint8_t> effect = model::EffectFromRecord(state.mode, state.direction);
    std::string lamps;
    for (const std::uint8_t lamp : state.lampColours) {
        lamps += (lamps.empty() ? "" : " ") + std::to_string(lamp);
    }
    return {
        {"profile", std::to_string(view.profile + 1)},
        {"effect",
         effect ? std::to_string(*effect) + " " + language.LookupModeText(std::to_string(*effect))
                : "none (mode " + std::to_string(state.mode) + ", direction " +
                      std::to_string(state.direction) + ")"},
        {"brightness", std::to_string(state.brightness)},
        {"speed", std::to_string(state.speed)},
        {"direction", state.direction == 0 ? "normal" : "reversed"},
        {"colour", ColourText(state.colour)},
        {"multicolour", state.multicolour ? "on" : "off"},
        {"palette colour", std::to_string(state.paletteColour)},
        {"lamp colours", lamps},
        {"colour choice", std::string(kChoices[state.colourChoice % kChoices.size()].word)},
        {"report rate", ReportRateText(state.reportRate)},
        {"colour page", std::to_string(state.schemeIndex)},
    };
}

}  // namespace

// Prints one "name: value" line per setting, in Settings order.
void ShowLighting(const LightingView& view, const lang::LanguageTable& language,
                  std::ostream& out) {
    for (const Setting& setting : Settings(view, language)) {
        out << setting.name << ": " << setting.value << '\n';
    }
}

// Reports changes the command did not ask for, e.g. "light effect 5" that also moved the
// brightness gives "brightness: 3". The result is empty when nothing else changed. If args are
// empty or name no setting, `asked` stays empty and every differing line is reported.
std::string AlsoChanged(const LightingView& before, const LightingView& after, const Args& args,
                        const lang::LanguageTable& language) {
    std::string_view asked;
    for (const SubCommand& sub : SubCommands()) {
        if (!args.empty() && sub.name == args[0]) {
            asked = sub.shownAs;
        }
    }
    const std::vector<Setting> was = Settings(before, language);
    const std::vector<Setting> now = Settings(after, language);
    std::string changed;
    for (std::size_t line = 0; line < now.size(); ++line) {
        if (now[line].name != asked && now[line].value != was[line].value) {
            changed += (changed.empty() ? "" : "; ") + std::string(now[line].name) + ": " +
                       now[line].value;
        }
    }
    return changed;
}

// Empty args are not a problem here; ParseLight treats them as no change. A wrong count, e.g.
// "light brightness 2 3", gives "usage: orvantix-cli light brightness 0..4 (one setting at a
// time)".
std::optional<LightOutcome> LightArgsProblem(const Args& args) {
    if (args.empty()) {
        return std::nullopt;
    }
    for (const SubCommand& sub : SubCommands()) {
        if (sub.name != args[0]) {
            continue;
        }
        if (args.size() - 1 != sub.args) {
            return LightOutcome{
                exit_status::kUsage,
                "usage: orvantix-cli light " + std::string(sub.usage) + " (one setting at a time)"};
        }
        return std::nullopt;
    }
    return LightOutcome{exit_status::kUsage,
                        "unknown light setting \"" + args[0] + "\"; see orvantix-cli light --help"};
}

// A default request for empty args. Otherwise the name and count are already checked, and the
// parser gets the words after the name. The final return is reached only if the table changed
// between the two loops.
LightRequest ParseLight(const LightingView& view, const Args& args) {
    if (args.empty()) {
        return {};
    }
    if (const std::optional<LightOutcome> problem = LightArgsProblem(args)) {
        return {*problem, std::nullopt, {}};
    }
    for (const SubCommand& sub : SubCommands()) {
        if (sub.name == args[0]) {
            return sub.parse(view, Args(args.begin() + 1, args.end()));
        }
    }
    return {};
}

// A refused value is the user's mistake, so it maps to the usage status. Any other failure takes
// its own status and description, both prefixed by the change's description.
LightOutcome LightWritten(const session::Result<LightingView>& written, const std::string& what) {
    if (written.Ok()) {
        return {};
    }
    const session::Failure& failure = *written.failure;
    if (failure.step == session::Step::ValueRefused) {
        return {exit_status::kUsage, what + ": value out of range"};
    }
    return {ExitStatusOf(failure), what + ": " + DescribeFailure(failure)};
}

// The usage line of every setting, in table order, for the help text.
std::vector<std::string> LightForms() {
    std::vector<std::string> forms;
    for (const SubCommand& sub : SubCommands()) {
        forms.push_back("light " + std::string(sub.usage));
    }
    return forms;
}

}  // namespace orvantix::cli

#include "cli/LightCommand.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/ExitStatus.h"
#include "cli/Parse.h"

namespace orvantix::cli {
namespace {

using model::LightingModel;
using model::LightingWrite;
using Args = std::vector<std::string>;

struct Word {
    std::string_view word;
    int value;
};

std::optional<int> WordValue(std::string_view text, std::span<const Word> words) {
    for (const Word& entry : words) {
        if (entry.word == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::optional<model::Rgb> Colour(std::string_view text) {
    std::array<int, 3> parts{};
    std::size_t part = 0;
    std::size_t start = 0;
    while (part < parts.size()) {
        const std::size_t comma = text.find(',', start);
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
    if (part != parts.size() || text.find(',', start) != std::string_view::npos) {
        return std::nullopt;
    }
    return model::Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                      static_cast<std::uint8_t>(parts[2])};
}

constexpr std::array<Word, 4> kDirections{{
    {"normal", model::kDirectionNormal},
    {"reversed", model::kDirectionReversed},
    {"0", model::kDirectionNormal},
    {"255", model::kDirectionReversed},
}};
constexpr std::array<Word, 4> kOnOff{{{"on", 1}, {"off", 0}, {"1", 1}, {"0", 0}}};
constexpr std::array<Word, 4> kChoices{{{"red", 0}, {"yellow", 1}, {"green", 2}, {"blue", 3}}};

LightOutcome Usage(std::string_view what) {
    return {exit_status::kUsage, std::string(what)};
}

LightOutcome FromWrite(const LightingWrite& write, std::string_view what) {
    if (!write) {
        return Usage(std::string(what) + ": value out of range");
    }
    if (*write == device::result::kOk) {
        return {};
    }
    return {*write == device::result::kNoKeyboard ? exit_status::kNoKeyboard
                                                  : exit_status::kDeviceFailed,
            std::string(what) + " failed with device result " + std::to_string(*write)};
}

struct SubCommand {
    std::string_view name;
    std::size_t args;
    std::string_view usage;
    std::function<LightOutcome(LightingModel&, const Args&)> run;
};

LightOutcome SetEffect(LightingModel& lighting, const Args& args) {
    const std::optional<int> code = ParseNumber(args[0], 1, 255);
    if (!code) {
        return Usage("the effect is a code 1..255 (see \"orvantix-cli info\")");
    }
    if (!lighting.IsEffectOffered(static_cast<std::uint8_t>(*code))) {
        return Usage("the keyboard does not offer effect " + args[0]);
    }
    if (model::FindEffect(static_cast<std::uint8_t>(*code)) == nullptr) {
        return Usage("effect " + args[0] + " cannot be selected by this program");
    }
    return FromWrite(lighting.SelectEffect(static_cast<std::uint8_t>(*code)),
                     "selecting the effect");
}

template <typename Setter>
LightOutcome SetRanged(const Args& args, int lowest, int highest, std::string_view what,
                       Setter setter) {
    const std::optional<int> value = ParseNumber(args[0], lowest, highest);
    if (!value) {
        return Usage(std::string(what) + " is " + std::to_string(lowest) + ".." +
                     std::to_string(highest));
    }
    return FromWrite(setter(*value), std::string("setting ") + std::string(what));
}

LightOutcome SetWord(const Args& args, std::span<const Word> words, std::string_view what,
                     const std::function<LightingWrite(int)>& setter) {
    const std::optional<int> value = WordValue(args[0], words);
    if (!value) {
        std::string choices;
        for (const Word& entry : words) {
            choices += (choices.empty() ? "" : ", ") + std::string(entry.word);
        }
        return Usage(std::string(what) + " is one of " + choices);
    }
    return FromWrite(setter(*value), std::string("setting ") + std::string(what));
}

const std::vector<SubCommand>& SubCommands() {
    static const std::vector<SubCommand> table{
        {"effect", 1, "effect CODE", SetEffect},
        {"brightness", 1, "brightness 0..4",
         [](LightingModel& l, const Args& a) {
             return SetRanged(a, 0, model::kMaxBrightness, "the brightness",
                              [&](int v) { return l.SetBrightness(v); });
         }},
        {"speed", 1, "speed 0..4",
         [](LightingModel& l, const Args& a) {
             return SetRanged(a, 0, model::kMaxSpeed, "the speed",
                              [&](int v) { return l.SetSpeed(v); });
         }},
        {"direction", 1, "direction normal|reversed",
         [](LightingModel& l, const Args& a) {
             return SetWord(a, kDirections, "the direction",
                            [&](int v) { return l.SetDirection(v); });
         }},
        {"colour", 1, "colour R,G,B",
         [](LightingModel& l, const Args& a) {
             const std::optional<model::Rgb> colour = Colour(a[0]);
             if (!colour) {
                 return Usage("the colour is three numbers 0..255: R,G,B");
             }
             return FromWrite(l.SetSingleColour(*colour), "setting the colour");
         }},
        {"multicolour", 1, "multicolour on|off",
         [](LightingModel& l, const Args& a) {
             return SetWord(a, kOnOff, "multicolour",
                            [&](int v) { return l.SetMulticolour(v != 0); });
         }},
        {"palette", 1, "palette 0..6",
         [](LightingModel& l, const Args& a) {
             return SetRanged(a, 0, int(model::kPaletteColours.size()) - 1, "the palette colour",
                              [&](int v) { return l.SetPaletteColour(v); });
         }},
        {"lamp", 2, "lamp 1..6 0..7",
         [](LightingModel& l, const Args& a) {
             const std::optional<int> lamp = ParseNumber(a[0], 1, model::kLamps);
             if (!lamp) {
                 return Usage("the lamp is 1..6");
             }
             return SetRanged({a[1]}, 0, int(model::kLampColours.size()) - 1, "the lamp colour",
                              [&](int v) { return l.SetLampColour(*lamp, v); });
         }},
        {"choice", 1, "choice red|yellow|green|blue",
         [](LightingModel& l, const Args& a) {
             return SetWord(a, kChoices, "the colour choice",
                            [&](int v) { return l.SetColourChoice(v); });
         }},
        {"defaults", 0, "defaults",
         [](LightingModel& l, const Args&) {
             return FromWrite(LightingWrite(l.RestoreLightingDefaults()), "restoring the defaults");
         }},
    };
    return table;
}

std::string ColourText(model::Rgb colour) {
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue);
}

void ShowLighting(const LightingModel& lighting, const lang::LanguageTable& language,
                  std::ostream& out) {
    const model::LightingState& state = lighting.State();
    const std::optional<std::uint8_t> effect = model::EffectFromRecord(state.mode, state.direction);
    out << "profile: " << lighting.CurrentProfile() + 1 << '\n';
    if (effect) {
        out << "effect: " << int(*effect) << " " << language.LookupModeText(std::to_string(*effect))
            << '\n';
    } else {
        out << "effect: none (mode " << int(state.mode) << ", direction " << int(state.direction)
            << ")\n";
    }
    out << "brightness: " << int(state.brightness) << '\n'
        << "speed: " << int(state.speed) << '\n'
        << "direction: " << (state.direction == 0 ? "normal" : "reversed") << '\n'
        << "colour: " << ColourText(state.colour) << '\n'
        << "multicolour: " << (state.multicolour ? "on" : "off") << '\n'
        << "palette colour: " << int(state.paletteColour) << '\n'
        << "lamp colours:";
    for (const std::uint8_t lamp : state.lampColours) {
        out << ' ' << int(lamp);
    }
    out << '\n'
        << "colour choice: " << kChoices[state.colourChoice % kChoices.size()].word << '\n'
        << "report rate: " << int(state.reportRate) + 1 << '\n'
        << "colour page: " << int(state.schemeIndex) << '\n';
}

}  // namespace

LightOutcome RunLight(LightingModel& lighting, const Args& args,
                      const lang::LanguageTable& language, std::ostream& out) {
    if (args.empty()) {
        ShowLighting(lighting, language, out);
        return {};
    }
    for (const SubCommand& sub : SubCommands()) {
        if (sub.name != args[0]) {
            continue;
        }
        if (args.size() - 1 != sub.args) {
            return Usage("usage: orvantix-cli light " + std::string(sub.usage));
        }
        return sub.run(lighting, Args(args.begin() + 1, args.end()));
    }
    return Usage("unknown light setting \"" + args[0] + "\"; see orvantix-cli light --help");
}

std::string LightUsage() {
    std::string usage = "light                  show the active profile's lighting";
    for (const SubCommand& sub : SubCommands()) {
        usage += "\n    light " + std::string(sub.usage);
    }
    return usage;
}

}  // namespace orvantix::cli

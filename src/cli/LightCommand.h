#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lang/LanguageTable.h"
#include "session/Lighting.h"
#include "session/Result.h"

// `orvantix-cli light ...`: the lighting panel's settings from the command line.
namespace orvantix::cli {

struct LightOutcome {
    int status = 0;
    std::string reason;  // empty on success
};

// What `args` (after "light") ask of the lighting `view` shows: a change, or nothing (show the
// settings), or a usage error in `outcome`.
struct LightRequest {
    LightOutcome outcome;
    std::optional<session::LightingChange> change;
    // What the change does, for the line that says it failed: "setting the brightness".
    std::string what;
};
LightRequest ParseLight(const session::LightingView& view, const std::vector<std::string>& args);
// What is wrong with `args` whatever the keyboard holds (an unknown setting, the wrong number of
// values), so it is said before the keyboard is opened; nothing when they may be parsed.
std::optional<LightOutcome> LightArgsProblem(const std::vector<std::string>& args);

// The settings as `view` holds them, a line each.
void ShowLighting(const session::LightingView& view, const lang::LanguageTable& language,
                  std::ostream& out);

// What `args` changed besides the setting they name, as "name: value; ...": the record's bytes
// 4..9 are both the single colour and the lamps, the direction picks between effects that share
// a mode, and the defaults change everything. Empty when nothing else changed.
std::string AlsoChanged(const session::LightingView& before, const session::LightingView& after,
                        const std::vector<std::string>& args, const lang::LanguageTable& language);

// A report-rate index as the tool shows it: "1 (1000 Hz)".
std::string ReportRateText(int index);

// How a change went, as the tool says it.
LightOutcome LightWritten(const session::Result<session::LightingView>& written,
                          const std::string& what);

// The settings' forms, "light speed 0..4", for the help text and the manual.
std::vector<std::string> LightForms();

}  // namespace orvantix::cli

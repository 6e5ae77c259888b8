#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lang/LanguageTable.h"
#include "model/Lighting.h"

// `orvantix-cli light ...`: the lighting panel's settings from the command line.
namespace orvantix::cli {

struct LightOutcome {
    int status = 0;
    std::string reason;  // empty on success
};

// `args` after "light"; an empty list shows the current settings. The model has its current
// profile set and its lighting loaded.
LightOutcome RunLight(model::LightingModel& lighting, const std::vector<std::string>& args,
                      const lang::LanguageTable& language, std::ostream& out);

// The sub-commands, for the help text.
std::string LightUsage();

}  // namespace orvantix::cli

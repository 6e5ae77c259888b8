/*
 * Checks ParseCommandLine against a table of argument lists. Each case states whether the start
 * and kill switches must come out set. The cases cover letter case, order, surrounding arguments
 * and near-miss spellings that must set neither switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace orvantix::app {
namespace {

struct SwitchCase {
    std::vector<std::string> arguments;
    bool start;
    bool kill;
};

TEST(CommandLine, SwitchesInAnyCaseAndOrder) {
    const std::vector<SwitchCase> cases = {
        {{}, false, false},
        {{"/Start"}, true, false},
        {{"/start"}, true, false},
        {{"/START"}, true, false},
        {{"/Kill"}, false, true},
        {{"/kill"}, false, true},
        {{"/KILL"}, false, true},
        {{"/sTaRt", "/kIlL"}, true, true},
        // The process ends at "/Kill"; what follows is never looked at.
        {{"/Kill", "/Start"}, false, true},
        {{"other", "/start", "more"}, true, false},
        {{"Start", "-kill", "/Starts", "/Kil", "/ Start", ""}, false, false},
    };
    for (const SwitchCase& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            shown += "[" + argument + "]";
        }
        // Each argument is shown in brackets, so an empty or spaced argument is visible when a
        // case fails.
        SCOPED_TRACE(shown);
        const CommandLineSwitches switches = ParseCommandLine(c.arguments);
        EXPECT_EQ(switches.start, c.start);
        EXPECT_EQ(switches.kill, c.kill);
    }
}

}  // namespace
}  // namespace orvantix::app

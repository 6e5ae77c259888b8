#pragma once

#include <span>
#include <string>

// The program's two switches, "/Start" and "/Kill", matched without regard to letter case.
namespace orvantix::app {

struct CommandLineSwitches {
    // Keep the window hidden even when a keyboard is found at start.
    bool start = false;
    // Ask a running copy to exit and end this process. Arguments after it are never read.
    bool kill = false;
};

// `arguments` come after the program name; anything else than the two switches is ignored.
CommandLineSwitches ParseCommandLine(std::span<const std::string> arguments);

}  // namespace orvantix::app

/*
 * Scans the arguments in order without regard to case. "/Start" sets start, and the first "/Kill"
 * sets kill and stops the scan. So "/Kill /Start" leaves start false, while "/Start /Kill" sets
 * both.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "platform/text/Utf8.h"

namespace orvantix::app {
namespace {

constexpr std::string_view kStartSwitch = "/Start";
constexpr std::string_view kKillSwitch = "/Kill";

}  // namespace

CommandLineSwitches ParseCommandLine(std::span<const std::string> arguments) {
    CommandLineSwitches switches;
    for (const std::string& argument : arguments) {
        if (text::EqualsIgnoreCase(argument, kKillSwitch)) {
            switches.kill = true;
            break;
        }
        if (text::EqualsIgnoreCase(argument, kStartSwitch)) {
            switches.start = true;
        }
    }
    return switches;
}

}  // namespace orvantix::app

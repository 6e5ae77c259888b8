#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"

// The tool's commands and their help texts.
namespace orvantix::cli {

// `args` without the program name.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvantix::cli

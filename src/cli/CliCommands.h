#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "platform/manual/Manual.h"

// The tool's commands and their help texts.
namespace orvantix::cli {

// `args` without the program name.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The tool's manual: --help prints it, "--man" writes it as a man page.
manual::Page CliManual();

}  // namespace orvantix::cli

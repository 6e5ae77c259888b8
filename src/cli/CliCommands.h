#pragma once

#include <ostream>
#include <string>
#include <vector>

// The tool's commands, their help texts and exit statuses.
namespace orvantix::cli {

namespace exit_status {
inline constexpr int kOk = 0;
inline constexpr int kDeviceFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoKeyboard = 3;
inline constexpr int kInvalidFile = 4;
}  // namespace exit_status

// `args` without the program name.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvantix::cli

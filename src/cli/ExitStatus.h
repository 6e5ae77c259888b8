#pragma once

// The tool's exit statuses: the kind of failure, for scripts.
namespace orvantix::cli::exit_status {

inline constexpr int kOk = 0;
inline constexpr int kDeviceFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoKeyboard = 3;
inline constexpr int kInvalidFile = 4;

}  // namespace orvantix::cli::exit_status

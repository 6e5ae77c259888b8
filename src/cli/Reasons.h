#pragma once

#include <string>
#include <string_view>

#include "device/DeviceResult.h"
#include "lang/LanguageTable.h"
#include "session/Result.h"

// The tool's words for what went wrong, for its one line, and the exit status that goes with it.
namespace orvantix::cli {

inline constexpr std::string_view kKeyboardUnread =
    "the keyboard did not answer while it was being read";

// "the keyboard did not answer": words, never the program's own numbers.
std::string DescribeResult(device::DeviceResult result);

// The step that failed and why: "writing key table 2: the keyboard refused the command (status
// 0xFE) (-103)"; for a file, the file and the system's reason.
std::string DescribeFailure(const session::Failure& failure);

// 3 when the keyboard went away, 4 for a file, else 1.
int ExitStatusOf(const session::Failure& failure);

// A note in the user's language, from the language file.
std::string DescribeNote(const session::Note& note, const lang::LanguageTable& language);

}  // namespace orvantix::cli

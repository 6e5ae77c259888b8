#pragma once

#include <string>

#include "device/DeviceResult.h"
#include "model/KeyImage.h"

// What went wrong, in words for the tool's one line, and the exit status that goes with it.
namespace orvantix::cli {

inline constexpr std::string_view kKeyboardUnread =
    "the keyboard did not answer while it was being read";

// "the keyboard did not answer (-2)".
std::string DescribeResult(device::DeviceResult result);

// The step that failed and why: "writing key table 2: the keyboard refused the command (status
// 0xFE) (-103)".
std::string DescribeTransfer(const model::TransferResult& transfer);

// 3 when the keyboard went away, else 1.
int ExitStatusOf(const model::TransferResult& transfer);

}  // namespace orvantix::cli

#pragma once

#include <cstdint>

namespace orvantix::device {

// The outcome of every device operation. Each value names one thing that happened; callers that
// only care about success compare with kOk.
using DeviceResult = std::int32_t;

namespace result {
inline constexpr DeviceResult kOk = 1;
// No keyboard present, or the wait for the answer failed.
inline constexpr DeviceResult kNoKeyboard = 0;
// The library refused to send the report.
inline constexpr DeviceResult kSendRefused = -1;
// No usable answer after every attempt: time-outs or answers to another command.
inline constexpr DeviceResult kNoAnswer = -2;
// Another program kept the keyboard for longer than the wait for its turn; nothing was sent.
inline constexpr DeviceResult kOtherWriter = -3;
// Answers came after every attempt, but not to the command sent.
inline constexpr DeviceResult kWrongAnswer = -4;
// The keyboard answered with status 0xFF (command unknown) or 0xFE (bad request).
inline constexpr DeviceResult kRefusedFF = -102;
inline constexpr DeviceResult kRefusedFE = -103;
// A key-table block index of 3 or more.
inline constexpr DeviceResult kBadBlock = -201;
}  // namespace result

}  // namespace orvantix::device

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "device/DeviceResult.h"
#include "device/DeviceTimings.h"
#include "device/KeyboardReport.h"

namespace orvantix::device {

class HidLibrary;

// Sends one report on the control collection and waits for the answer that the standing read
// delivers. One transfer at a time: the single answer slot is held for the whole exchange.
class Transport {
public:
    static constexpr int kAttempts = 3;

    Transport(const HidLibrary& library, TransportTimings timings = {});

    // Sends `request` (zero-filled or cut to 64 bytes) and waits for its answer. Returns kOk with
    // the answer in `answer` and its length in `received` (also when the keyboard refused every
    // attempt: the caller judges the status byte); kNoKeyboard when none is present (nothing is
    // sent) or it went away as the report was sent or while the answer was awaited; kSendRefused
    // when the library would not send to a keyboard that stays; after three attempts without a
    // usable answer kWrongAnswer when answers came to another command, else kNoAnswer.
    DeviceResult SendAndWait(std::span<const std::uint8_t> request,
                             std::span<std::uint8_t, kReportSize> answer, std::size_t& received);

    // Called on the library's thread for every report of the control collection. Kept only while
    // a transfer waits for it.
    void DeliverAnswer(std::span<const std::uint8_t> report);

    // The program is ending: the transfer under way and every later one give kNoKeyboard at once
    // instead of waiting out a keyboard that does not answer.
    void Cancel();
    // While set, every transfer gives `result` at once and sends nothing (kOk clears it). For the
    // thread that transfers.
    void RefuseAll(DeviceResult result) { refusal_ = result; }

private:
    enum class Attempt {
        Accepted,
        Refused,
        TimedOut,
        // An answer, but to another command.
        WrongAnswer,
        SendFailed,
        KeyboardGone,
        Cancelled
    };

    Attempt TryOnce(const ReportBytes& request, std::span<std::uint8_t, kReportSize> answer,
                    std::size_t& received);
    void EndWaiting();
    bool Cancelled();
    // Whether the keyboard is gone, or leaves within the grace after a failed send.
    bool KeyboardLeaving(std::chrono::milliseconds grace);

    const HidLibrary& library_;
    const TransportTimings timings_;

    std::mutex transferMutex_;  // held for a whole send-and-wait
    DeviceResult refusal_ = result::kOk;

    std::mutex slotMutex_;  // guards the answer slot below
    std::condition_variable answered_;
    bool waiting_ = false;  // the slot takes an answer only while a transfer waits
    bool cancelled_ = false;
    bool hasAnswer_ = false;
    std::span<std::uint8_t> slot_;
    std::size_t slotReceived_ = 0;
};

}  // namespace orvantix::device

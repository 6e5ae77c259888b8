/*
 * Runs one request and answer at a time over the control collection. SendAndWait holds the
 * transfer mutex, copies the request into a full report and calls TryOnce up to three times.
 * TryOnce arms the answer slot, sends through the library and waits, while DeliverAnswer, on the
 * library's thread, fills the slot and wakes it. Slot, waiting flag and cancellation all sit under
 * the slot mutex, so an answer lands only while a transfer waits. KeyboardLeaving polls the device
 * count to tell a departed keyboard from a silent one.
 */
#include "device/Transport.h"

#include <algorithm>
#include <thread>

#include "device/HidLibrary.h"

namespace orvantix::device {

Transport::Transport(const HidLibrary& library, TransportTimings timings)
    : library_(library), timings_(timings) {}

DeviceResult Transport::SendAndWait(std::span<const std::uint8_t> request,
                                    std::span<std::uint8_t, kReportSize> answer,
                                    std::size_t& received) {
    received = 0;
    std::lock_guard transfer(transferMutex_);
    // Presence is checked before refusal_, so a missing keyboard reports kNoKeyboard even while
    // transfers are refused.
    if (Cancelled() || library_.DeviceCount(RequestTag::Control) <= 0) {
        return result::kNoKeyboard;
    }
    if (refusal_ != result::kOk) {
        return refusal_;
    }
    ReportBytes report{};
    // A request shorter than 64 bytes is zero-padded, a longer one cut.
    std::copy_n(request.begin(), std::min(request.size(), kReportSize), report.begin());

    // Time-outs, foreign answers and refusals share one counter.
    bool answeredAmiss = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        switch (TryOnce(report, answer, received)) {
            case Attempt::Accepted:
                return result::kOk;
            case Attempt::SendFailed:
                // The library would not send: if the device count drops within goneGrace the
                // keyboard is leaving, otherwise it is present but unwilling.
                return KeyboardLeaving(timings_.goneGrace) ? result::kNoKeyboard
                                                           : result::kSendRefused;
            case Attempt::KeyboardGone:
                return result::kNoKeyboard;
            case Attempt::Cancelled:
                received = 0;
                return result::kNoKeyboard;
            case Attempt::Refused:
                // Refused on all three attempts: kOk with the last answer, for the caller to judge
                // the status byte.
                if (attempt == kAttempts) {
                    return result::kOk;
                }
                break;
            case Attempt::WrongAnswer:
                answeredAmiss = true;
                break;
            case Attempt::TimedOut:
                break;
        }
        // No pause after the last attempt. Example: a time-out, an answer to another command, then
        // a time-out, with the keyboard still counted, ends in kWrongAnswer.
        if (attempt < kAttempts) {
            std::this_thread::sleep_for(timings_.retryPause);
        }
    }
    received = 0;
    // A keyboard unplugged while its answer was awaited is gone, not silent.
    if (KeyboardLeaving(std::chrono::milliseconds(0))) {
        return result::kNoKeyboard;
    }
    return answeredAmiss ? result::kWrongAnswer : result::kNoAnswer;
}

bool Transport::KeyboardLeaving(std::chrono::milliseconds grace) {
    constexpr auto kLookEvery = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        if (Cancelled() || library_.DeviceCount(RequestTag::Control) <= 0) {
            return true;
        }
        // With grace 0 the deadline is already past after the first look, so presence is checked
        // exactly once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
}

Transport::Attempt Transport::TryOnce(const ReportBytes& request,
                                      std::span<std::uint8_t, kReportSize> answer,
                                      std::size_t& received) {
    {
        std::lock_guard slot(slotMutex_);
        // Armed before sending, so an answer arriving before WriteOne returns is still kept;
        // zero-filled so a short answer leaves no bytes from an earlier one.
        std::fill(answer.begin(), answer.end(), 0);
        slot_ = answer;
        slotReceived_ = 0;
        hasAnswer_ = false;
        waiting_ = true;
    }
    // The library finds no keyboard (0) when the keyboard was unplugged as the report went out:
    // that is no refusal, and must not be told as one.
    const std::int32_t sent = library_.WriteOne(RequestTag::Control, request);
    if (sent <= 0) {
        // Disarms the slot so a late report cannot write into the caller's buffer.
        EndWaiting();
        return sent == 0 ? Attempt::KeyboardGone : Attempt::SendFailed;
    }
    std::unique_lock slot(slotMutex_);
    const bool arrived = answered_.wait_for(slot, timings_.answerTimeout,
                                            [this] { return hasAnswer_ || cancelled_; });
    // Cleared under the same lock as the wait, so any later report is dropped by DeliverAnswer.
    waiting_ = false;
    slot_ = {};
    // Checked before the answer, so cancelling wins even when an answer came in time.
    if (cancelled_) {
        return Attempt::Cancelled;
    }
    if (!arrived) {
        return Attempt::TimedOut;
    }
    received = slotReceived_;
    // Fewer than 8 bytes carry no status byte; a different command byte means the answer belongs
    // to another request.
    if (received <= report_byte::kStatus ||
        answer[report_byte::kCommand] != request[report_byte::kCommand]) {
        return Attempt::WrongAnswer;
    }
    const std::uint8_t status = answer[report_byte::kStatus];
    if (status == kStatusUnknownCommand || status == kStatusBadRequest) {
        return Attempt::Refused;
    }
    return Attempt::Accepted;
}

void Transport::EndWaiting() {
    std::lock_guard slot(slotMutex_);
    waiting_ = false;
    slot_ = {};
}

bool Transport::Cancelled() {
    std::lock_guard slot(slotMutex_);
    return cancelled_;
}

void Transport::Cancel() {
    {
        std::lock_guard slot(slotMutex_);
        // Nothing in this file clears it.
        cancelled_ = true;
    }
    // Wakes a waiting TryOnce at once instead of letting it run out its time-out.
    answered_.notify_all();
}

void Transport::DeliverAnswer(std::span<const std::uint8_t> report) {
    {
        std::lock_guard slot(slotMutex_);
        // Only the first report per wait is kept; reports arriving with no waiter are dropped.
        if (!waiting_ || hasAnswer_) {
            return;
        }
        const std::size_t n = std::min(report.size(), slot_.size());
        std::copy_n(report.begin(), n, slot_.begin());
        slotReceived_ = n;
        hasAnswer_ = true;
    }
    // After unlocking, so that the woken sender does not block again on the slot.
    answered_.notify_one();
}

}  // namespace orvantix::device

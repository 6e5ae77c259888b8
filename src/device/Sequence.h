#pragma once

#include "device/DeviceResult.h"

namespace orvantix::device {

// The keyboard cannot be reached: it is gone, the library would not send, or it gave no usable
// answer. Another program holding it counts the same: nothing of this exchange gets through.
constexpr bool Unreachable(DeviceResult result) {
    return result == result::kNoKeyboard || result == result::kSendRefused ||
           result == result::kNoAnswer || result == result::kWrongAnswer ||
           result == result::kOtherWriter;
}

// The steps of one exchange with the keyboard, in order. A refused step does not stop the ones
// after it: the keyboard may still take them. Once the keyboard cannot be reached the rest are
// skipped, so a silent keyboard costs one request's retries instead of every request's.
class Sequence {
public:
    // Runs `step` (a callable giving a DeviceResult) unless the sequence has stopped. Its result,
    // or the one that stopped the sequence.
    template <class Step>
    DeviceResult Then(Step&& step) {
        if (Stopped()) {
            return stoppedBy_;
        }
        const DeviceResult result = step();
        if (first_ == result::kOk) {
            first_ = result;
        }
        if (Unreachable(result)) {
            stoppedBy_ = result;
        }
        return result;
    }
    // A group begun with command 1 ends with command 2 unless the keyboard is gone; one that
    // only stopped answering (or answered amiss) is still there and must not stay inside an
    // update.
    template <class End>
    void EndGroup(End&& end) {
        if (stoppedBy_ == result::kOk || stoppedBy_ == result::kNoAnswer ||
            stoppedBy_ == result::kWrongAnswer) {
            stoppedBy_ = result::kOk;
            Then(end);
        }
    }

    bool Stopped() const { return stoppedBy_ != result::kOk; }
    // The first step that did not succeed, or kOk.
    DeviceResult First() const { return first_; }

private:
    DeviceResult first_ = result::kOk;
    DeviceResult stoppedBy_ = result::kOk;
};

}  // namespace orvantix::device

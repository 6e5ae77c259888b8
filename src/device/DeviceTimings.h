#pragma once

#include <chrono>

// How long the link waits for the keyboard; tests shorten them.
namespace orvantix::device {

struct TransportTimings {
    // A keyboard answers within a few milliseconds; one that has not answered in a second is
    // not going to.
    std::chrono::milliseconds answerTimeout{1000};
    // Lets a keyboard that answered the wrong command or refused settle before the next try.
    std::chrono::milliseconds retryPause{10};
    // A send that fails as the keyboard is unplugged comes a moment before the library counts it
    // gone; a failure is taken for the unplug when the count drops within this.
    std::chrono::milliseconds goneGrace{250};
};

struct CommandTimings {
    // The keyboard commits a group of writes at "end update"; it needs a moment after the last
    // write before it takes the command.
    std::chrono::milliseconds endUpdatePause{10};
};

struct DeviceTimings {
    TransportTimings transport;
    CommandTimings commands;
    // An arriving keyboard that does not answer is read again after this, a few times, before it
    // counts as present but unread.
    std::chrono::milliseconds arrivalRetryPause{250};
    // How long an exchange waits while another program talks to the keyboard. An import takes a
    // second at a keyboard's pace; a keyboard that does not answer keeps another program some
    // seconds.
    std::chrono::milliseconds turnWait{20000};
};

}  // namespace orvantix::device

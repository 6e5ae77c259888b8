/*
 * Opens a hidraw node without blocking and asks it once for the information block, using a
 * hand-built 64-byte report. The round trip first drains reports left on the node, then writes the
 * request, then polls and reads until a report with the same id and command comes back. Reports of
 * other kinds are skipped.
 */
#include "MinimalHidrawClient.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

enum { kReportSize = 64, kReportId = 4, kReadInfo = 3, kInfoSize = 44 };

int minimal_hidraw_open(const char* node) {
    return open(node, O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

/* Every reader of a node gets every report: what answered the program meanwhile is dropped. */
static void drain(int fd) {
    unsigned char skipped[kReportSize + 1];
    while (read(fd, skipped, sizeof skipped) > 0) {
    }
}

int minimal_hidraw_round_trip(int fd) {
    unsigned char request[kReportSize];
    memset(request, 0, sizeof request);
    request[0] = kReportId;
    request[3] = kReadInfo;
    request[4] = kInfoSize;
    unsigned sum = 0;
    /* The checksum covers bytes 3 to 63 and is stored low byte first in bytes 1 and 2. Here the
       sum is 3 + 44 = 47, so byte 1 is 47 and byte 2 is 0. */
    for (int i = 3; i < kReportSize; ++i) {
        sum += request[i];
    }
    request[1] = (unsigned char)(sum & 0xFF);
    request[2] = (unsigned char)(sum >> 8);
    drain(fd);
    if (write(fd, request, sizeof request) != (ssize_t)sizeof request) {
        return 0;
    }
    for (;;) {
        struct pollfd ready = {fd, POLLIN, 0};
        /* A 3-second timeout or a poll error counts as no answer. */
        if (poll(&ready, 1, 3000) != 1) {
            return 0;
        }
        unsigned char answer[kReportSize + 1];
        const ssize_t got = read(fd, answer, sizeof answer);
        if (got < 0 && errno == EAGAIN) {
            continue;
        }
        /* The buffer is one byte larger than a report, so any read that is not exactly 64 bytes is
           treated as a failure. */
        if (got != kReportSize) {
            return 0;
        }
        if (answer[0] == kReportId && answer[3] == kReadInfo) {
            return 1;
        }
    }
}

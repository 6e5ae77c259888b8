// The program's request-and-answer time over a real kernel's hidraw node beside a minimal C
// client's on the same node, alternating so that a noisy machine weighs on both alike. Run where
// a keyboard (the uhid one in the kernel test's guest) is present:
//   build/tests/bin/kernel_hidraw_round_trip /dev/hidrawN [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tests/integration/support/LinkHarness.h"
#include "tests/kernel/MinimalHidrawClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the samples by value because nth_element reorders them. For an even count it returns the
// upper of the two middle values, not their mean: with 4 samples it returns the one at index 2. It
// is only called with at least one sample, because main refuses ROUNDS below 1.
double MedianMicroseconds(std::vector<double> samples) {
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

int Measure(const char* node, int rounds) {
    orvantix::test::LinkHarness harness(orvantix::device::DeviceTimings{});
    harness.WaitUntilLibrarySees(1);
    harness.StartLink();
    const int fd = minimal_hidraw_open(node);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", node);
        return 1;
    }
    orvantix::device::DeviceInfoBlock info;
    std::vector<double> program;
    std::vector<double> minimal;
    // The two clients run back to back within each round, program first, so a burst of load on the
    // machine falls on both timings of that round.
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const bool programAnswered =
            harness.Device().ReadDeviceInfo(info) == orvantix::device::result::kOk;
        const auto middle = Clock::now();
        const bool minimalAnswered = minimal_hidraw_round_trip(fd) == 1;
        const auto end = Clock::now();
        // Any unanswered request ends the run with status 1 and no timing. When both fail, the
        // message names the program.
        if (!programAnswered || !minimalAnswered) {
            std::fprintf(stderr, "round %d: %s got no answer\n", round,
                         programAnswered ? "the minimal client" : "the program");
            return 1;
        }
        program.push_back(Micros(middle - start));
        minimal.push_back(Micros(end - middle));
    }
    // Medians keep a few slow rounds from moving the result. A ratio above 1 means the program was
    // slower: for example, 900 us against 300 us prints 3.00.
    const double programUs = MedianMicroseconds(program);
    const double minimalUs = MedianMicroseconds(minimal);
    std::printf("hidraw round trip, %d rounds: program %.0f us, minimal client %.0f us, ratio %.2f\n",
                rounds, programUs, minimalUs, programUs / minimalUs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: kernel_hidraw_round_trip /dev/hidrawN [ROUNDS]\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, so a ROUNDS of "abc" is refused by the check
    // below. 500 rounds are used when no count is given.
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 500;
    if (rounds < 1) {
        std::fprintf(stderr, "ROUNDS must be at least 1\n");
        return 2;
    }
    // An exception from the harness becomes status 1, while usage errors stay at status 2.
    try {
        return Measure(argv[1], rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

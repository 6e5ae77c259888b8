// Request-and-answer speed of the device link over libTarnvel and a virtual keyboard, once with
// the keyboard answering at once and once with 1 ms per report, as a full-speed USB keyboard
// answers; and the program's round trip side by side with a minimal client that talks to the
// same keyboard on a socket of its own:
//   build/tests/bin/bench_device_link
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/fs/UniqueFd.h"
#include "tests/integration/support/LinkHarness.h"
#include "vkbd/Report.h"

namespace orvantix::device {
namespace {

constexpr std::size_t kMacroArea = 16 * 1024;

// range(0): the keyboard's delay before each answer, in microseconds.
struct Bench {
    explicit Bench(const benchmark::State& state)
        : harness(DeviceTimings{}), keyboard(harness.Plug()) {
        keyboard.WithFirmware([](vkbd::Firmware& firmware) {
            firmware.SetMacroCapacity(kMacroArea / DeviceInfoBlock::kMacroUnit);
        });
        harness.StartWithKeyboard(keyboard);
        keyboard.SetAnswerDelay(std::chrono::microseconds(state.range(0)));
    }
    test::LinkHarness harness;
    vkbd::VirtualKeyboard& keyboard;
};

void RoundTrip(benchmark::State& state) {
    Bench bench(state);
    DeviceInfoBlock info;
    for (auto _ : state) {
        if (bench.harness.Device().ReadDeviceInfo(info) != result::kOk) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ReadKeyTable(benchmark::State& state) {
    Bench bench(state);
    std::array<std::uint8_t, kKeyTableSize> table{};
    for (auto _ : state) {
        if (bench.harness.Device().ReadKeyTable(0, table) != result::kOk) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
}

void ReadMacroArea(benchmark::State& state) {
    Bench bench(state);
    std::vector<std::uint8_t> area(kMacroArea);
    for (auto _ : state) {
        if (bench.harness.Device().ReadMacroArea(area) != result::kOk) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * area.size()));
}

// The least any program can do: one blocking send and one blocking receive on a connection of
// its own, no library and no threads.
class MinimalClient {
public:
    explicit MinimalClient(const std::filesystem::path& socket)
        : fd_(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        connected_ = fd_.Valid() && ::connect(fd_.Get(), reinterpret_cast<sockaddr*>(&address),
                                              sizeof address) == 0;
        vkbd::Report request{};
        request[vkbd::report_byte::kCommand] = command::kReadInfo;
        request[vkbd::report_byte::kLength] = DeviceInfoBlock::kSize;
        vkbd::SealReport(request);
        packet_[0] = static_cast<std::uint8_t>(tarnvel::vwire::Collection::Control);
        std::copy(request.begin(), request.end(), packet_.begin() + 1);
    }

    bool RoundTrip() {
        if (!connected_ || ::send(fd_.Get(), packet_.data(), packet_.size(), MSG_NOSIGNAL) !=
                               static_cast<ssize_t>(packet_.size())) {
            return false;
        }
        std::array<std::uint8_t, tarnvel::vwire::kMaxPacket> answer{};
        return ::recv(fd_.Get(), answer.data(), answer.size(), 0) == 1 + vkbd::kReportSize &&
               answer[1 + vkbd::report_byte::kCommand] == command::kReadInfo;
    }

private:
    fs::UniqueFd fd_;
    bool connected_ = false;
    std::array<std::uint8_t, 1 + vkbd::kReportSize> packet_{};
};

double MedianMicroseconds(std::vector<double>& samples) {
    if (samples.empty()) {
        return 0;
    }
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// Each iteration makes one round trip through the program and one through the minimal client,
// alternating, so that a noisy machine weighs on both alike. The iteration time is both together;
// the counters give each side's median and their ratio.
void RoundTripAgainstMinimalClient(benchmark::State& state) {
    Bench bench(state);
    MinimalClient minimal(bench.keyboard.SocketPath());
    DeviceInfoBlock info;
    std::vector<double> program;
    std::vector<double> reference;
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool programAnswered = bench.harness.Device().ReadDeviceInfo(info) == result::kOk;
        const auto middle = Clock::now();
        const bool minimalAnswered = minimal.RoundTrip();
        const auto end = Clock::now();
        if (!programAnswered || !minimalAnswered) {
            state.SkipWithError(programAnswered ? "the minimal client got no answer"
                                                : "the program got no answer");
            break;
        }
        program.push_back(micros(middle - start));
        reference.push_back(micros(end - middle));
    }
    const double programMedian = MedianMicroseconds(program);
    const double minimalMedian = MedianMicroseconds(reference);
    state.counters["program_us"] = programMedian;
    state.counters["minimal_us"] = minimalMedian;
    state.counters["ratio"] = minimalMedian > 0 ? programMedian / minimalMedian : 0;
    state.counters["program_per_s"] = programMedian > 0 ? 1e6 / programMedian : 0;
}

// 0 µs: the transport's own cost; 1000 µs: what a real keyboard allows.
BENCHMARK(RoundTrip)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadKeyTable)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTripAgainstMinimalClient)
    ->Arg(0)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadMacroArea)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvantix::device

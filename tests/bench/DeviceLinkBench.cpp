// Request-and-answer speed of the device link over libTarnvel and a virtual keyboard, once with
// the keyboard answering at once and once with 1 ms per report, as a full-speed USB keyboard
// answers:
//   build/tests/bin/bench_device_link
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include "tests/integration/support/LinkHarness.h"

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

// 0 µs: the transport's own cost; 1000 µs: what a real keyboard allows.
BENCHMARK(RoundTrip)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadKeyTable)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMacroArea)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvantix::device

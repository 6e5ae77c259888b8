// Export (read back into a file) and import (write all three profiles) of a profile whose named
// macros fill the largest macro area a keyboard can announce, over libTarnvel and a virtual
// keyboard answering at once and after 1 ms per report, as a full-speed USB keyboard does; import
// with the written blocks read back and compared (verify:1) and without (verify:0); and Apply of
// one changed key with an empty or a full macro area (full:0/1), writing every block as when the
// keyboard's contents are not known (known:0) or only what differs from them (known:1):
//   build/tests/bin/bench_profile_transfer
// "reports" counts what one transfer sent; "fewest" is what the formats allow at best.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "model/KeyImage.h"
#include "model/ProfileStore.h"
#include "tests/integration/support/LinkHarness.h"

namespace orvantix::model {
namespace {

// Info byte 11 is a count of 128-byte units.
constexpr std::uint8_t kLargestAreaUnits = 255;
constexpr std::size_t kLargestArea = std::size_t{kLargestAreaUnits} * 128;  // 32640

constexpr std::size_t Reports(std::size_t bytes) {
    return (bytes + device::kPayloadSize - 1) / device::kPayloadSize;
}
constexpr std::size_t kKeyTableReports = 3 * Reports(device::kKeyTableSize);
// Begin, the macro area, three key tables, end.
constexpr std::size_t kFewestImportReports = 1 + Reports(kLargestArea) + kKeyTableReports + 1;
// The first chunk of the macro area carries its header, which says how much follows.
constexpr std::size_t kFewestExportReports = kKeyTableReports + Reports(kLargestArea);
// The check reads back what was written: the macro area as far as it was written, three tables.
constexpr std::size_t kFewestCheckedImportReports =
    kFewestImportReports + Reports(kLargestArea) + kKeyTableReports;

// 100 macros named with 10 characters and 75 steps each (16 + 2 x 100 + 100 x (4 + 300 + 20) =
// 32616 bytes with names), and six steps more in the first.
MacroList FillingMacros() {
    MacroList macros;
    for (std::uint16_t k = 0; k < kMaxMacros; ++k) {
        Macro macro{.name = u"Macro " + std::u16string(4, static_cast<char16_t>(u'A' + k % 26)),
                    .id = static_cast<std::uint16_t>(k + 1),
                    .actions = {}};
        const std::size_t steps = k == 0 ? 81 : 75;
        for (std::size_t step = 0; step < steps; ++step) {
            macro.actions.push_back({10, 0x1E, static_cast<std::uint16_t>(step % 2)});
        }
        macros.push_back(std::move(macro));
    }
    return macros;
}

// range(0): the keyboard's delay before each answer, in microseconds; range(1), for import: 1 when
// the write is read back and compared.
struct Bench {
    explicit Bench(benchmark::State& state, bool withMacros = true)
        : harness(device::DeviceTimings{}),
          keyboard(harness.Plug()),
          store(PathsIn(dir), [] { return std::u16string(u"Macro "); }) {
        keyboard.WithFirmware(
            [](vkbd::Firmware& firmware) { firmware.SetMacroCapacity(kLargestAreaUnits); });
        harness.StartWithKeyboard(keyboard);
        ProfileImage profile;
        profile.macros = withMacros ? FillingMacros() : MacroList{};
        if (withMacros && MeasureMacroImage(profile.macros).fullSize != kLargestArea) {
            state.SkipWithError("the macros do not fill the area");
        }
        const auto lock = store.EditingCopy().Take();
        store.EditingCopy().Install(std::move(profile));
        keyboard.SetAnswerDelay(std::chrono::microseconds(state.range(0)));
    }

    static paths::AppPaths PathsIn(const test::TempDir& dir) {
        paths::AppPaths paths = paths::AppPaths::ForExecutable(dir / "orvantix");
        paths.SetUserDataRoot(dir.path());
        return paths;
    }

    bool Write() { return store.WriteFromEditingCopy(harness.Port(), harness.Facts(), true).Ok(); }

    // Runs `transfer` once per iteration and counts the reports of the last one.
    template <class Transfer>
    void Measure(benchmark::State& state, std::size_t fewest, Transfer transfer) {
        std::size_t reports = 0;
        for (auto _ : state) {
            keyboard.ClearReceived();
            if (!transfer()) {
                state.SkipWithError("the transfer failed");
                break;
            }
            reports = keyboard.ReceivedCount();
        }
        state.counters["reports"] = static_cast<double>(reports);
        state.counters["fewest"] = static_cast<double>(fewest);
    }

    test::TempDir dir;
    test::LinkHarness harness;
    vkbd::VirtualKeyboard& keyboard;
    ProfileStore store;
};

void Import(benchmark::State& state) {
    Bench bench(state);
    const bool verify = state.range(1) != 0;
    bench.store.SetVerifyWrites(verify);
    bench.Measure(state, verify ? kFewestCheckedImportReports : kFewestImportReports,
                  [&] { return bench.Write(); });
}

void Export(benchmark::State& state) {
    Bench bench(state);
    if (!bench.Write()) {
        state.SkipWithError("the keyboard did not take the profile");
    }
    const std::filesystem::path file = bench.dir / "exported.fwc";
    bench.Measure(state, kFewestExportReports, [&] {
        return bench.store.ReadBackIntoFile(bench.harness.Port(), bench.harness.Facts(), file).Ok();
    });
}

// Each iteration changes one key of the active profile and applies it, checked.
void Apply(benchmark::State& state) {
    Bench bench(state, state.range(1) != 0);
    const bool known = state.range(2) != 0;
    if (!bench.Write() ||
        !bench.store.ReadKeyboardContents(bench.harness.Port(), bench.harness.Facts()).Ok()) {
        state.SkipWithError("the keyboard did not take the profile");
    }
    const std::size_t slot = KeyIndexFromCode(0x1E);
    std::int16_t type = assignment::kDisabled;
    // Begin, end, the key table and its check; not knowing, also the macro area and its check.
    const std::size_t area = state.range(1) != 0 ? kLargestArea : kMacroImageHeaderSize;
    const std::size_t fewest =
        2 + 2 * Reports(device::kKeyTableSize) + (known ? 0 : 2 * Reports(area));
    bench.Measure(state, fewest, [&] {
        type = type == assignment::kDisabled ? assignment::kStopMacro : assignment::kDisabled;
        {
            const auto lock = bench.store.EditingCopy().Take();
            const auto layer = static_cast<std::size_t>(bench.harness.Facts().activeProfile);
            bench.store.EditingCopy().Image().keys[TableIndex(layer, slot)] = {.type = type};
        }
        if (!known) {
            bench.store.ForgetKeyboardContents();
        }
        return bench.store.WriteFromEditingCopy(bench.harness.Port(), bench.harness.Facts(), false)
            .Ok();
    });
}

// 0 µs: the program's own cost; 1000 µs: what a real keyboard allows.
BENCHMARK(Import)
    ->ArgsProduct({{0, 1000}, {0, 1}})
    ->ArgNames({"delay_us", "verify"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Apply)
    ->ArgsProduct({{0, 1000}, {0, 1}, {0, 1}})
    ->ArgNames({"delay_us", "full", "known"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvantix::model

// The keyboard model takes any sequence of reports from the program: split the input into
// 64-byte reports and feed them all. Every answer must keep the report layout, and the memory
// must still encode and decode to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vkbd/Firmware.h"
#include "vkbd/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvantix::vkbd;
    Firmware firmware;
    const std::span<const std::uint8_t> input(data, size);
    for (std::size_t at = 0; at < input.size(); at += kReportSize) {
        const auto report = input.subspan(at, std::min(kReportSize, input.size() - at));
        const Report answer = firmware.HandleControl(report);
        if (answer[0] != 4) {
            std::abort();
        }
    }
    const auto back = DecodeMemory(EncodeMemory(firmware.Memory()));
    if (!back || !(*back == firmware.Memory())) {
        std::abort();
    }
    return 0;
}

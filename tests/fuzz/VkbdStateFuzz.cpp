// A state file is read from disk: any bytes must either be rejected or give a memory that
// encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vkbd/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvantix::vkbd;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto memory = DecodeMemory(bytes)) {
        if (EncodeMemory(*memory) != bytes) {
            std::abort();
        }
    }
    return 0;
}

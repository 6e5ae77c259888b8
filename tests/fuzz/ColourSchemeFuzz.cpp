// Any bytes as a colour-scheme file: every read of every page and slot stays in range, and the
// number parser never reads past its text nor writes past its values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/ColourScheme.h"
#include "model/ColourSlotTable.h"

namespace {

using namespace orvantix::model;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Pages and slots beyond the file's layout are read too: they must fall back, not misbehave.
constexpr int kFirstPage = -1;
constexpr int kPastLastPage = kSchemePages + 1;
constexpr int kPastLastSlot = static_cast<int>(kColourSlots) + 3;

void ReadEveryPage(const ColourSchemeReader& scheme) {
    const int index = scheme.ReadSchemeIndex();
    Require(index >= 0 && index < kSchemePages);
    for (int page = kFirstPage; page < kPastLastPage; ++page) {
        scheme.ReadSchemeName(page);
        scheme.ReadBrush(page);
        for (int slot = -1; slot < kPastLastSlot; ++slot) {
            scheme.ReadKeyColour(page, slot);
        }
    }
}

void ParseAsNumbers(std::string_view text) {
    constexpr int kUntouched = 0x5A5A5A5A;
    std::array<int, 6> values;
    values.fill(kUntouched);
    const std::size_t read = ParseDecimalList(text, std::span(values).first(4));
    Require(read <= 4);
    for (std::size_t i = read; i < values.size(); ++i) {
        Require(values[i] == kUntouched);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadEveryPage(ColourSchemeReader::Parse(text));
    ParseAsNumbers(text);
    return 0;
}

// Any bytes as the keyboard's macro area: the decoder stays inside them and gives macros the
// editors can hold. The same bytes also describe a macro list, whose built image must decode
// back to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "model/KeyImage.h"

namespace {

using namespace orvantix::model;

constexpr std::u16string_view kPrefix = u"Macro ";
// Keeps each generated image small enough for a fast fuzzer.
constexpr std::size_t kMaxGeneratedMacros = 12;
constexpr std::size_t kMaxGeneratedSteps = 40;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::u16string DefaultName(std::size_t position) {
    std::u16string name(kPrefix);
    for (const char digit : std::to_string(position + 1)) {
        name += static_cast<char16_t>(digit);
    }
    return name;
}

void CheckDecoded(std::span<const std::uint8_t> bytes) {
    const MacroList macros = DecodeMacroImage(bytes, kPrefix);
    Require(macros.size() <= kMaxMacros);
    for (std::size_t k = 0; k < macros.size(); ++k) {
        const Macro& macro = macros[k];
        Require(macro.id == k + 1 && macro.isNew == 0 && macro.repeatCount >= 1);
        Require(!macro.name.empty() &&
                macro.name.size() <=
                    std::max<std::size_t>(kMaxMacroNameChars, DefaultName(k).size()));
        Require(macro.name.find(u'\0') == std::u16string::npos);
        Require(macro.actions.size() <= kMaxMacroSteps);
        for (const MacroAction& step : macro.actions) {
            Require(step.delayMs % 10 == 0 && step.delayMs <= 40950 && step.release <= 1);
        }
    }
}

// Reads the fuzz bytes one at a time, zeros once they run out.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t NextWord() { return static_cast<std::uint16_t>(Next() | Next() << 8); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

Macro GenerateMacro(ByteSource& source) {
    Macro macro;
    macro.repeatCount = std::max<std::uint8_t>(source.Next(), 1);
    macro.id = source.NextWord();
    const std::size_t nameLength = source.Next();  // may exceed what a record holds
    for (std::size_t i = 0; i < nameLength; ++i) {
        const std::uint16_t unit = source.NextWord();
        macro.name += static_cast<char16_t>(unit == 0 ? u'x' : unit);
    }
    const std::size_t steps = source.Next() % (kMaxGeneratedSteps + 1);
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint32_t delayMs = source.NextWord() * 10u;
        const KeyCode code = KeyCodeFromIndex(source.Next());
        macro.actions.push_back({delayMs, code, static_cast<std::uint16_t>(source.Next() % 3)});
    }
    return macro;
}

// What a macro looks like after a trip through the keyboard.
Macro AsReadBack(Macro macro, std::size_t position, bool withNames) {
    macro.id = static_cast<std::uint16_t>(position + 1);
    macro.isNew = 0;
    macro.name = withNames ? macro.name.substr(0, kMaxMacroNameChars) : std::u16string();
    if (macro.name.empty()) {
        macro.name = DefaultName(position);
    }
    for (MacroAction& step : macro.actions) {
        step = DecodeMacroStep(EncodeMacroStep(step));
        // Read back once, a step stays as it is (a duplicate key row may change only once).
        Require(DecodeMacroStep(EncodeMacroStep(step)) == step);
    }
    return macro;
}

void CheckRoundTrip(std::span<const std::uint8_t> bytes) {
    ByteSource source(bytes);
    const bool withNames = (source.Next() & 1) != 0;
    MacroList macros(source.Next() % (kMaxGeneratedMacros + 1));
    for (Macro& macro : macros) {
        macro = GenerateMacro(source);
    }
    const std::vector<std::uint8_t> image = BuildMacroImage(macros, withNames);
    const MacroImageSizes sizes = MeasureMacroImage(macros);
    Require(image.size() == (withNames ? sizes.fullSize : sizes.shortSize));

    MacroList expected;
    for (std::size_t k = 0; k < macros.size(); ++k) {
        expected.push_back(AsReadBack(macros[k], k, withNames));
    }
    Require(DecodeMacroImage(image, kPrefix) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckDecoded(bytes);
    CheckRoundTrip(bytes);
    return 0;
}

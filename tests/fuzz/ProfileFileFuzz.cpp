// Profile files come from anywhere the user picks: checking and loading any bytes must stay
// inside them, and whatever loads must survive being written and loaded again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "model/ProfileFile.h"

namespace {

using orvantix::model::ProfileImage;

// Every text survives. A launch or text-block slot without a text keeps its value, which may
// now point at a text of the new pool, so only such slots may gain one.
bool TextsSurvive(const ProfileImage& first, const ProfileImage& second) {
    for (const auto& [slot, text] : first.texts) {
        const auto again = second.texts.find(slot);
        if (again == second.texts.end() || again->second != text) {
            return false;
        }
    }
    for (const auto& [slot, text] : second.texts) {
        const std::int16_t type = first.keys[slot].type;
        if (!first.texts.contains(slot) && type != orvantix::model::assignment::kLaunch &&
            type != orvantix::model::assignment::kText) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvantix::model;
    const std::span<const std::uint8_t> bytes(data, size);
    CheckProfileFile(bytes);
    std::optional<ProfileImage> first = DecodeProfileFile(bytes);
    if (!first) {
        return 0;
    }
    const auto encoded = EncodeProfileFile(*first);
    if (!encoded || CheckProfileFile(*encoded) != ProfileFileCheck::Valid) {
        std::abort();
    }
    const std::optional<ProfileImage> second = DecodeProfileFile(*encoded);
    if (!second || second->keys != first->keys || second->macros != first->macros ||
        !TextsSurvive(*first, *second)) {
        std::abort();
    }
    return 0;
}

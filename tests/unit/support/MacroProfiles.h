#pragma once

#include <cstdint>

#include "model/ProfileImage.h"

namespace orvantix::test {

// A profile of `count` macros named "Macro", each `steps` presses and releases of A 10 ms apart:
// 16 + count x (2 + 4 + 4 x steps + 10) bytes of macro area with names. 50 macros of 75 steps
// nearly fill a 16 KiB area.
inline model::ProfileImage ProfileWithMacros(std::uint16_t count, std::uint16_t steps) {
    model::ProfileImage profile;
    for (std::uint16_t id = 1; id <= count; ++id) {
        model::Macro macro{.name = u"Macro", .id = id, .actions = {}};
        for (std::uint16_t step = 0; step < steps; ++step) {
            macro.actions.push_back({10, 0x1E, static_cast<std::uint16_t>(step % 2)});
        }
        profile.macros.push_back(std::move(macro));
    }
    return profile;
}

}  // namespace orvantix::test

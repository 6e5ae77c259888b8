#pragma once

#include <string>

#include "model/KeyAssignment.h"
#include "model/KeyCatalogue.h"
#include "model/Macro.h"

namespace orvantix::ui {

// What a key button says of its assignment: its tooltip, and whether it shows the assigned look.
struct KeyPrompt {
    std::string text;
    bool assigned = false;
};

// The key's name, then for an assignment of its own what it does: "A → Key (B)", "G1 → Macro
// (Fire)", "F5 → Multimedia (Mute)", "Q → Function (Copy)". `keyName` is the button's own name,
// "G%d" for the G keys.
KeyPrompt KeyPromptText(const std::string& keyName, const model::KeyAssignment& assignment,
                        const model::MacroList& macros, const model::TextLookup& text);

// "G1".."G9" for G-key position 0..8.
std::string GKeyName(std::size_t position);

}  // namespace orvantix::ui

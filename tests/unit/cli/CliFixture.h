/*
 * Points orvantix-cli's per-user folders and the virtual keyboard's folder into one temporary
 * tree, so each run of the tool sees only what the test set up. Plug creates and connects the
 * virtual keyboard and must come before any helper that dereferences keyboard_. Run starts the
 * tool with that tree as the scratch folder for its output files. Lines counts newlines so tests
 * can demand a one-line error, and RichProfile builds a profile with every assignment kind for
 * import and export tests.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/KeyAssignment.h"
#include "model/ProfileImage.h"
#include "tests/unit/cli/CliProcess.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/Firmware.h"
#include "vkbd/VirtualKeyboard.h"

// orvantix-cli run as its own process in a user tree of the test's own, against a virtual
// keyboard the test serves.
namespace orvantix::test {

class Cli : public ::testing::Test {
protected:
    // The variables are set before any run, and overwrite flag 1 replaces values inherited from
    // the outer environment; the spawned tool receives them through environ.
    Cli() {
        ::setenv("ORVANTIX_VKBD_DIR", (dir_ / "vkbd").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }

    vkbd::VirtualKeyboard& Plug() {
        keyboard_ = std::make_unique<vkbd::VirtualKeyboard>("kb", dir_ / "vkbd");
        // A failed plug throws with the keyboard's own error, so no test goes on against a
        // keyboard that never connected.
        if (!keyboard_->Plug()) {
            throw std::runtime_error(keyboard_->LastError());
        }
        return *keyboard_;
    }

    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, dir_.path()); }

    std::vector<std::uint8_t> Parameters() {
        // keyboard_ is dereferenced here, so this is valid only after Plug; the area is copied out
        // so a test can compare it across runs.
        return keyboard_->WithFirmware([](const vkbd::Firmware& firmware) {
            const auto& area = firmware.Parameters();
            return std::vector<std::uint8_t>(area.begin(), area.end());
        });
    }

    TempDir dir_;
    std::unique_ptr<vkbd::VirtualKeyboard> keyboard_;
};

inline std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A profile with every kind of assignment and named macros.
inline model::ProfileImage RichProfile() {
    model::ProfileImage image;
    const auto set = [&](std::size_t layer, std::size_t slot, std::int16_t type,
                         std::uint32_t value) {
        model::KeyAssignment& entry = image.keys[model::TableIndex(layer, slot)];
        entry.type = type;
        entry.value = value;
    };
    set(0, 0x1E, model::assignment::kKey, 0x30);                      // A gives B
    set(0, 0x30, model::assignment::kDisabled, 0);                    // B off
    set(0, 0x2E, model::assignment::kMacro, 2);                       // C plays "Second"
    set(1, 0x1E, model::assignment::kMultimedia, 7);                  // A mutes
    set(1, 0x20, model::assignment::kFunction, 3);                    // D
    set(2, 0x12, model::assignment::kStopMacro, 0);                   // E
    set(2, 0x21, model::assignment::kKey, 0x171);                     // F clicks
    set(2, model::kFirstGKeySlot + 1, model::assignment::kMacro, 1);  // G2 of bank A
    model::Macro first{u"First", 2, 0, 1, {{50, 0x1E, 0}, {120, 0x1E, 1}}};
    model::Macro second{u"Second \u00e9", 1, 0, 2, {{10, 0x2A, 0}, {0, 0x2A, 1}}};
    image.macros = {first, second};
    return image;
}

}  // namespace orvantix::test

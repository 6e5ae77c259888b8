#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/KeyboardReport.h"
#include "model/KeyImage.h"
#include "model/ProfileStore.h"
#include "tests/gui/window/MainWindowFixture.h"
#include "tests/unit/support/MacroProfiles.h"
#include "ui/picture/MainControls.h"

// The main window with a keyboard read and its lighting loaded, and what its controls leave in the
// keyboard's memory.
namespace orvantix::test {

using ui::MainWindow;
namespace id = ui::controls::id;

constexpr int kKeyA = 1058;
constexpr int kG1 = 1000;
constexpr std::size_t kSlotA = 0x1E;
constexpr std::size_t kSlotB = 0x30;
constexpr std::size_t kSlotG1 = model::kFirstGKeySlot;
constexpr std::size_t kSlotG1BankB = model::kFirstGKeySlot + 9;

class MainControls : public MainWindowFixture {
protected:
    // Gives the editing copy's layer `profile` these assignments, as the editors would, and
    // writes them to the keyboard.
    static void WriteAssignments(MainWindow& window) {
        {
            model::ProfileCopy& editing = window.Store().EditingCopy();
            const auto lock = editing.Take();
            model::KeyAssignmentTable& keys = editing.Image().keys;
            keys[model::TableIndex(0, kSlotA)] = {.type = model::assignment::kKey, .value = 0x30};
            keys[model::TableIndex(0, kSlotB)] = {.type = model::assignment::kDisabled};
            keys[model::TableIndex(0, kSlotG1)] = {.type = model::assignment::kKey, .value = 0x1E};
            keys[model::TableIndex(0, kSlotG1BankB)] = {.type = model::assignment::kKey,
                                                        .value = 0x1E};
        }
        ASSERT_NO_FATAL_FAILURE(WriteEditingCopy(window));
    }

    // Key table `block` of the keyboard, read back as the program does, in layer 0.
    model::KeyAssignmentTable KeyboardKeys(std::size_t block) {
        model::KeyAssignmentTable keys = model::FreshKeyAssignmentTable();
        Keyboard().WithFirmware([&](const vkbd::Firmware& firmware) {
            model::DecodeKeyTable(firmware.KeyTableOf(block), firmware.DefaultKeyTable(), keys, 0);
        });
        return keys;
    }

    static bool WriteEnded(MainWindow& window) {
        return ProcessEventsUntil([&] { return !window.Writes().Busy(); });
    }

    static void Click(MainWindow& window, int control) {
        window.Picture()->Button(control)->click();
    }

    std::vector<int> CommandsSent() {
        std::vector<int> commands;
        for (const auto& report : Keyboard().Received()) {
            if (report.collection == vkbd::Collection::Control) {
                commands.push_back(report.bytes[device::report_byte::kCommand]);
            }
        }
        return commands;
    }

    void Edit(MainWindow& window, std::size_t slot, model::KeyAssignment assignment) {
        {
            model::ProfileCopy& editing = window.Store().EditingCopy();
            const auto lock = editing.Take();
            editing.Image().keys[model::TableIndex(0, slot)] = assignment;
        }
        window.SetApplyEnabled(true);
    }

    // `count` macros of `steps` steps each in the editing copy, an unapplied change.
    static void GiveMacros(MainWindow& window, std::uint16_t count, std::uint16_t steps) {
        {
            model::ProfileCopy& editing = window.Store().EditingCopy();
            const auto lock = editing.Take();
            editing.Image().macros = ProfileWithMacros(count, steps).macros;
        }
        window.SetApplyEnabled(true);
    }
};

}  // namespace orvantix::test

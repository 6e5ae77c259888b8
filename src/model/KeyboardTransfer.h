#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "device/DeviceResult.h"
#include "device/MemoryLayout.h"
#include "model/KeyAssignment.h"

// What moves between the program and the keyboard's key tables and macro area, and how a move
// went.
namespace orvantix::model {

using KeyTableImage = std::array<std::uint8_t, device::kKeyTableSize>;

// The steps of the transfers of keys and macros, to say which one failed.
enum class TransferStep {
    None,
    NoProfile,             // nothing sent: the editing copy holds no profile
    KeyboardUnread,        // nothing sent: the keyboard did not answer when it arrived
    MacrosTooLong,         // nothing sent: the macros do not fit even without names
    ActiveProfileUnknown,  // the keyboard could not tell which profile is active
    BeginUpdate,
    WriteMacroArea,
    WriteKeyTable,
    EndUpdate,
    ReadKeyTable,
    ReadMacroArea,
    KeyTableNotKept,   // read back after the write, the key table differs from what was sent
    MacroAreaNotKept,  // the same for the macro area
};

// How a transfer sequence went: the first step that failed, with its result, or none; and what is
// worth telling whether it failed or not.
struct [[nodiscard]] TransferResult {
    TransferStep failedStep = TransferStep::None;
    device::DeviceResult result = device::result::kOk;
    std::uint32_t keyTable = 0;  // the block of a key-table step
    // The macros fit only without their names, which were left out.
    bool macroNamesLeftOut = false;
    // What the keyboard held could not be kept as a backup before it was replaced.
    bool backupNotSaved = false;
    // The keyboard already held every block of the write, so nothing was sent.
    bool nothingSent = false;

    bool Ok() const { return failedStep == TransferStep::None; }
    // Keeps the first failure: later steps of a sequence still run after a refusal.
    void Note(TransferStep step, device::DeviceResult stepResult, std::uint32_t block = 0) {
        if (Ok() && stepResult != device::result::kOk) {
            failedStep = step;
            result = stepResult;
            keyTable = block;
        }
    }
};

// What the keyboard holds of its key tables and macro area, in its own formats, as the program
// last read or wrote them.
struct KeyboardContents {
    std::array<KeyTableImage, kOnboardLayers> keyTables{};
    // As far as its header says; empty when the keyboard holds no macros.
    std::vector<std::uint8_t> macroArea;

    bool operator==(const KeyboardContents&) const = default;
};

}  // namespace orvantix::model

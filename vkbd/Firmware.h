#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vkbd/FirmwareMemory.h"
#include "vkbd/Report.h"

// The keyboard's firmware as the program sees it: its memory areas and its answers to control
// and status reports. No I/O besides the state file; not thread-safe (VirtualKeyboard locks it).
namespace orvantix::vkbd {

enum class Command : std::uint8_t {
    BeginUpdate = 1,
    EndUpdate = 2,
    ReadInfo = 3,
    WriteInfo = 4,
    ReadParameters = 5,
    WriteParameters = 6,
    ReadKeyTable = 7,
    WriteKeyTable = 8,
    ReadMacros = 9,
    WriteMacros = 10,
    ReadDefaultKeyTable = 15,
    WriteKeyColours = 17,
};

class Firmware {
public:
    // Factory state.
    Firmware();

    // The answer to one control report (the 64 bytes after the collection byte).
    Report HandleControl(std::span<const std::uint8_t> report);
    // Remembers the status bytes the program wrote (0x05, flags).
    void HandleStatus(std::span<const std::uint8_t> bytes);

    const FirmwareMemory& Memory() const { return memory_; }
    const InfoBlock& Info() const { return memory_.info; }
    const ParameterArea& Parameters() const { return memory_.parameters; }
    // A block or page beyond the last one throws std::out_of_range.
    const KeyTable& KeyTableOf(std::size_t block) const { return memory_.keyTables.at(block); }
    const KeyTable& DefaultKeyTable() const { return memory_.defaultKeyTable; }
    std::span<const std::uint8_t> Macros() const { return memory_.macros; }
    const ColourPage& ColourPageOf(std::size_t page) const { return memory_.colourPages.at(page); }
    const std::vector<std::uint8_t>& LastStatus() const { return lastStatus_; }

    std::uint16_t FirmwareVersion() const;
    std::uint8_t ActiveProfile() const { return memory_.info[info_byte::kActiveProfile]; }
    std::size_t MacroCapacity() const { return memory_.macros.size(); }

    void SetFirmwareVersion(std::uint16_t version);
    // False (and nothing changes) for a profile beyond 2.
    bool SetActiveProfile(std::uint8_t profile);
    // What another program's write of key table `block` leaves; false for a block beyond 2.
    bool SetKeyTable(std::size_t block, const KeyTable& table);
    // Resizes the macro area to units x 128 bytes, keeping what fits and zero-filling the rest.
    void SetMacroCapacity(std::uint8_t units);
    // Up to 32 effect codes, the rest of the list zero; false (and nothing changes) for more.
    bool SetEffectList(std::span<const std::uint8_t> codes);
    // What pressing the brightness key on the keyboard does: cycles the active profile's
    // brightness through 0..4. Returns the new brightness.
    std::uint8_t ChangeSettingOnKeyboard();

    // Grows with every change of memory, so a holder can tell whether to save.
    std::uint64_t Generation() const { return generation_; }

    // The writable memory (not the read-only default table, not the status bytes), replaced
    // atomically. False when the file could not be written.
    bool Save(const std::filesystem::path& file) const;
    // False, keeping the current memory, when the file is missing, short, corrupt or from
    // another format version.
    bool Load(const std::filesystem::path& file);
    // Every area as hex lines of 16 bytes; runs of repeated lines shown as "*".
    std::string Dump() const;

private:
    Report Execute(std::span<const std::uint8_t> request);
    std::uint8_t Write(std::uint8_t command, std::span<std::uint8_t> area,
                       std::span<const std::uint8_t> data);
    void Changed() { ++generation_; }

    FirmwareMemory memory_;
    std::vector<std::uint8_t> lastStatus_;
    std::uint64_t generation_ = 0;
};

}  // namespace orvantix::vkbd

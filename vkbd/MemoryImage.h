#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vkbd/FirmwareMemory.h"

// The keyboard's memory as a state file and as readable text.
//
// State file, all numbers little-endian: the 8 bytes "OVKBSTAT", u16 format version 1; then the
// information block, the parameter area, key tables 0..2, the macro area and colour pages 0..3,
// each as u32 size followed by its bytes; last a u32 FNV-1a hash of every byte before it. The
// read-only default key table is not stored.
namespace orvantix::vkbd {

std::string EncodeMemory(const FirmwareMemory& memory);

// Nullopt for anything but a complete, intact file of this version whose sizes are the areas'
// sizes (the macro area's from info byte 11) and whose active profile is 0..2.
std::optional<FirmwareMemory> DecodeMemory(std::string_view bytes);

// Every area as lines "  0000: 00 11 ..." of 16 bytes under a title; a run of lines equal to
// the one before shows as one "  *" line. The status bytes last.
std::string DumpMemory(const FirmwareMemory& memory, std::span<const std::uint8_t> lastStatus);

}  // namespace orvantix::vkbd

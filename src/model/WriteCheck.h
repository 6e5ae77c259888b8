#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/KeyboardTransfer.h"

namespace orvantix::model {
class KeyboardPort;
}

// A keyboard may acknowledge a write and still not keep it; reading the written blocks back is
// the only way to know.
namespace orvantix::model {

// What one write of keys and macros sent: the macro area and the key tables of `profiles`.
struct WrittenBlocks {
    std::span<const std::uint8_t> macroArea;  // empty when it was not written
    std::span<const std::uint32_t> profiles;
    std::span<const KeyTableImage> keyTables;  // one per profile
};

// Reads back the macro area as far as it was written, then each key table, and compares them
// byte for byte with what was sent. Names the first block that differs; stops at the first one
// that cannot be read.
// `contents`, when given and known, takes what was read back; it is reset when a read fails.
TransferResult VerifyWritten(KeyboardPort& keyboard, const WrittenBlocks& sent,
                             std::optional<KeyboardContents>* contents);

}  // namespace orvantix::model

/*
 * Checks a finished write by reading each written block back through KeyboardPort and comparing it
 * with the bytes that were sent. A failed read ends the check and resets the cached contents,
 * since what the keyboard holds is then unknown. A read that succeeds but differs is only
 * remembered, and reading goes on.
 */
#include "model/WriteCheck.h"

#include <algorithm>

#include "model/KeyboardPort.h"

namespace orvantix::model {
namespace {

// Blocks of different lengths count as different, because the four-iterator std::equal compares
// the sizes too.
bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Only the written part of the macro area is known; the bytes after it are the keyboard's.
void TakeMacroArea(std::span<const std::uint8_t> area, std::optional<KeyboardContents>* contents) {
    // A caller without a cache, or with an empty one, gets no update.
    if (contents != nullptr && contents->has_value()) {
        (*contents)->macroArea.assign(area.begin(), area.end());
    }
}

void TakeKeyTable(std::uint32_t profile, const KeyTableImage& table,
                  std::optional<KeyboardContents>* contents) {
    if (contents != nullptr && contents->has_value() && profile < kOnboardLayers) {
        (*contents)->keyTables[profile] = table;
    }
}

}  // namespace

TransferResult VerifyWritten(KeyboardPort& keyboard, const WrittenBlocks& sent,
                             std::optional<KeyboardContents>* contents) {
    TransferResult checked;
    // Used for every read failure: it clears the cache and returns the result that recorded the
    // failed step.
    const auto unknown = [&] {
        if (contents != nullptr) {
            contents->reset();
        }
        return checked;
    };
    // Every block is read even after one differs, so that `contents` holds all of them.
    std::optional<TransferResult> notKept;
    if (!sent.macroArea.empty()) {
        // The buffer is sized to what was sent, so only that much of the area is read back.
        std::vector<std::uint8_t> area(sent.macroArea.size());
        checked.Note(TransferStep::ReadMacroArea, keyboard.ReadMacroArea(area));
        if (!checked.Ok()) {
            return unknown();
        }
        TakeMacroArea(area, contents);
        if (!Same(area, sent.macroArea)) {
            notKept = TransferResult{TransferStep::MacroAreaNotKept, device::result::kOk, 0};
        }
    }
    // Stops at the shorter of the two spans, so a profile without a table, or a table without a
    // profile, is skipped.
    for (std::size_t i = 0; i < sent.profiles.size() && i < sent.keyTables.size(); ++i) {
        KeyTableImage table{};
        checked.Note(TransferStep::ReadKeyTable, keyboard.ReadKeyTable(sent.profiles[i], table),
                     sent.profiles[i]);
        if (!checked.Ok()) {
            return unknown();
        }
        TakeKeyTable(sent.profiles[i], table, contents);
        // Only the first mismatch is kept: a macro-area mismatch outranks every key table, and
        // among the tables the first one that differs wins.
        if (!notKept && !Same(table, sent.keyTables[i])) {
            notKept = TransferResult{TransferStep::KeyTableNotKept, device::result::kOk,
                                     sent.profiles[i]};
        }
    }
    // With no mismatch, the result of the reads is returned, and it holds no failure.
    return notKept.value_or(checked);
}

}  // namespace orvantix::model

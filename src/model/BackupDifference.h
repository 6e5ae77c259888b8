#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "model/KeyAssignment.h"
#include "model/KeyCatalogue.h"
#include "model/ProfileImage.h"

// What restoring a backup would change on the keyboard, in a few words.
namespace orvantix::model {

struct BackupDifference {
    // Per onboard profile, the keys whose function differs.
    std::array<std::size_t, kOnboardLayers> keysChanged{};
    // Macros the backup holds and the keyboard does not, and the other way round; a macro is
    // known by its name, repeat count and steps, not by its number.
    std::size_t macrosAdded = 0;
    std::size_t macrosRemoved = 0;

    bool Same() const;
    bool operator==(const BackupDifference&) const = default;
};

BackupDifference CompareWithKeyboard(const ProfileImage& backup, const ProfileImage& keyboard);

// "profile 1 keys: 3, macros added: 2", from the language texts "BACKUP_SAME", "BACKUP_KEYS_1"
// to "BACKUP_KEYS_3", "BACKUP_MACROS_ADDED" and "BACKUP_MACROS_REMOVED".
std::string DescribeDifference(const BackupDifference& difference, const TextLookup& text);

}  // namespace orvantix::model

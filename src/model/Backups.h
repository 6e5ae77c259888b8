#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The history of what the keyboard held: profile files in the user's "backups" folder, named by
// the time they were taken (UTC, to the millisecond), so that their names sort by age. Files of
// other names in the folder are never touched.
namespace orvantix::model {

using BackupTime = std::chrono::system_clock::time_point;

inline constexpr std::string_view kBackupFolderName = "backups";
// Retention: the newest kBackupsKept; of older ones, one an hour while they are younger than a
// day and one a day while they are younger than kBackupMonth; never more than kMaxBackups.
inline constexpr std::size_t kBackupsKept = 30;
inline constexpr std::chrono::hours kBackupMonth{31 * 24};
inline constexpr std::size_t kMaxBackups = 200;

struct Backup {
    std::filesystem::path file;
    BackupTime taken;

    bool operator==(const Backup&) const = default;
};

// "2026-12-13_01-53-38.123Z.fwc".
std::string BackupFileName(BackupTime taken);
// The time in a name BackupFileName made; nothing for any other name.
std::optional<BackupTime> BackupTimeOf(std::string_view fileName);
// When a backup was taken, as the user's local time "YYYY-MM-DD hh:mm:ss".
std::string BackupLocalTimeText(BackupTime taken);

struct BackupListing {
    // Newest first.
    std::vector<Backup> backups;
    // Why the folder could not be listed (or not whole), in the system's words; empty when it
    // was, or when there is no folder: no backup was kept yet.
    std::string problem;
};

// The folder's backups.
BackupListing ListBackups(const std::filesystem::path& folder);

// Of `newestFirst`, those the retention rule lets go at `now`. Of the backups of one hour (or day),
// the oldest stays. The newest is never among them, nor the backup whose file is `spared`, which
// the cap of kMaxBackups does not count.
std::vector<Backup> BackupsToRemove(std::span<const Backup> newestFirst, BackupTime now,
                                    const std::filesystem::path& spared = {});

struct KeptBackup {
    // The new backup; empty when the newest already held the same bytes, or on failure.
    std::filesystem::path file;
    // Why the backup could not be written; empty when it was (or was not needed).
    std::string error;
};

// Keeps `profileFile` (a whole profile file's bytes) as a backup taken at `now`, unless the
// newest backup holds the same bytes. The file is written atomically; then the retention rule is
// applied, sparing `source` (the file about to be written to the keyboard, when there is one).
KeptBackup KeepBackup(const std::filesystem::path& folder,
                      std::span<const std::uint8_t> profileFile, BackupTime now,
                      const std::filesystem::path& source = {});

}  // namespace orvantix::model

#include "model/Backups.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>
#include <utility>

#include "platform/fs/AtomicFile.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::string_view kExtension = ".fwc";
// "YYYY-MM-DD_hh-mm-ss.mmmZ"
constexpr std::size_t kStampLength = 24;
// Two backups in one millisecond get names a millisecond apart; past this the folder is odd.
constexpr int kNameTries = 1000;

struct StampField {
    std::size_t at;
    std::size_t digits;
};
// Year, month, day, hour, minute, second, millisecond.
constexpr std::array<StampField, 7> kStampFields{
    {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}, {20, 3}}};
constexpr std::array<std::pair<std::size_t, char>, 6> kStampSeparators{
    {{4, '-'}, {7, '-'}, {10, '_'}, {13, '-'}, {16, '-'}, {19, '.'}}};

std::optional<int> Digits(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool SameBytes(const stdfs::path& file, std::span<const std::uint8_t> bytes) {
    // A larger file is different anyway, and is never read whole.
    const fs::ChosenFileRead held = fs::ReadChosenFile(file, bytes.size());
    return held.outcome == fs::ChosenFileRead::Outcome::Read &&
           std::equal(held.bytes.begin(), held.bytes.end(), bytes.begin(), bytes.end());
}

// A name no backup has yet, at `taken` or the first free millisecond after it.
std::optional<stdfs::path> FreeName(const stdfs::path& folder, BackupTime taken) {
    for (int tried = 0; tried < kNameTries; ++tried) {
        const stdfs::path file = folder / BackupFileName(taken + milliseconds(tried));
        std::error_code error;
        if (!stdfs::exists(file, error) && !error) {
            return file;
        }
    }
    return std::nullopt;
}

// Why `folder` could not be listed, after `error`; empty when it is simply not there. A link to
// nothing is no absent folder: the user made it and would not see why nothing is listed.
std::string ListingProblem(const stdfs::path& folder, std::error_code error) {
    if (error != std::errc::no_such_file_or_directory) {
        return error.message();
    }
    std::error_code ignored;
    return stdfs::is_symlink(folder, ignored) ? "a symbolic link to nothing" : std::string();
}

static_assert(kBackupsKept >= 1 && kMaxBackups >= kBackupsKept, "the newest is always kept");

struct RetentionTier {
    // Backups younger than this keep one of each period.
    std::chrono::hours youngerThan;
    std::chrono::hours period;
};
constexpr std::array<RetentionTier, 2> kRetentionTiers{{
    {std::chrono::hours(24), std::chrono::hours(1)},
    {kBackupMonth, std::chrono::hours(24)},
}};

// The tier and the hour or day (UTC) a backup past the newest stands for; nothing when it is too
// old to keep. Calendar periods, not ages, so that which backup a period keeps does not change
// as time goes by.
std::optional<std::pair<std::size_t, std::int64_t>> RetentionPeriod(const Backup& backup,
                                                                    BackupTime now) {
    for (std::size_t tier = 0; tier < kRetentionTiers.size(); ++tier) {
        const RetentionTier& rule = kRetentionTiers[tier];
        if (now - backup.taken < rule.youngerThan) {
            const auto hours =
                std::chrono::floor<std::chrono::hours>(backup.taken.time_since_epoch());
            return std::pair{tier, hours.count() / rule.period.count()};
        }
    }
    return std::nullopt;
}

// For each backup, newest first, whether its age lets it stay: the newest kBackupsKept, then the
// oldest of each period, which stays the same as newer ones come.
std::vector<bool> KeptByAge(std::span<const Backup> newestFirst, BackupTime now) {
    std::vector<bool> kept(newestFirst.size(), false);
    std::set<std::pair<std::size_t, std::int64_t>> periodsHeld;
    for (std::size_t i = newestFirst.size(); i-- > 0;) {
        if (i < kBackupsKept) {
            kept[i] = true;
        } else if (const auto period = RetentionPeriod(newestFirst[i], now)) {
            kept[i] = periodsHeld.insert(*period).second;
        }
    }
    return kept;
}

// The backup `source` is, by its file; empty when it is none of them.
stdfs::path BackupFileOf(std::span<const Backup> backups, const stdfs::path& source) {
    for (const Backup& backup : backups) {
        std::error_code ignored;
        if (!source.empty() && stdfs::equivalent(backup.file, source, ignored)) {
            return backup.file;
        }
    }
    return {};
}

}  // namespace

std::string BackupFileName(BackupTime taken) {
    const auto sinceEpoch = std::chrono::floor<milliseconds>(taken.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    const int millis = static_cast<int>(sinceEpoch % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Room for any int the fields can hold, so the name is never cut.
    std::array<char, 128> name{};
    std::snprintf(name.data(), name.size(), "%04d-%02d-%02d_%02d-%02d-%02d.%03dZ%s",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, millis, kExtension.data());
    return name.data();
}

std::string BackupLocalTimeText(BackupTime taken) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(taken);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 32> out{};
    std::strftime(out.data(), out.size(), "%Y-%m-%d %H:%M:%S", &local);
    return out.data();
}

std::optional<BackupTime> BackupTimeOf(std::string_view fileName) {
    if (fileName.size() != kStampLength + kExtension.size() || !fileName.ends_with(kExtension) ||
        fileName[kStampLength - 1] != 'Z') {
        return std::nullopt;
    }
    for (const auto& [at, separator] : kStampSeparators) {
        if (fileName[at] != separator) {
            return std::nullopt;
        }
    }
    std::array<int, kStampFields.size()> values{};
    for (std::size_t i = 0; i < kStampFields.size(); ++i) {
        const auto value = Digits(fileName.substr(kStampFields[i].at, kStampFields[i].digits));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    std::tm utc{};
    utc.tm_year = values[0] - 1900;
    utc.tm_mon = values[1] - 1;
    utc.tm_mday = values[2];
    utc.tm_hour = values[3];
    utc.tm_min = values[4];
    utc.tm_sec = values[5];
    const std::time_t seconds = timegm(&utc);
    // A name only counts when it is exactly what BackupFileName makes for its time.
    const BackupTime taken =
        std::chrono::system_clock::from_time_t(seconds) + milliseconds(values[6]);
    if (seconds == static_cast<std::time_t>(-1) || BackupFileName(taken) != fileName) {
        return std::nullopt;
    }
    return taken;
}

BackupListing ListBackups(const stdfs::path& folder) {
    BackupListing listing;
    std::error_code error;
    for (stdfs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto taken = BackupTimeOf(entry->path().filename().string());
        // An entry that cannot be looked at is left out; the listing goes on.
        std::error_code entryError;
        if (taken && entry->is_regular_file(entryError)) {
            listing.backups.push_back({entry->path(), *taken});
        }
    }
    if (error) {
        listing.problem = ListingProblem(folder, error);
    }
    std::sort(listing.backups.begin(), listing.backups.end(),
              [](const Backup& a, const Backup& b) { return a.taken > b.taken; });
    return listing;
}

std::vector<Backup> BackupsToRemove(std::span<const Backup> newestFirst, BackupTime now,
                                    const stdfs::path& spared) {
    const std::vector<bool> keptByAge = KeptByAge(newestFirst, now);
    std::vector<Backup> remove;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        if (newestFirst[i].file == spared) {
            continue;
        }
        if (keptByAge[i] && kept < kMaxBackups) {
            ++kept;
        } else {
            remove.push_back(newestFirst[i]);
        }
    }
    return remove;
}

KeptBackup KeepBackup(const stdfs::path& folder, std::span<const std::uint8_t> profileFile,
                      BackupTime now, const stdfs::path& source) {
    KeptBackup kept;
    const std::vector<Backup> backups = ListBackups(folder).backups;
    if (!backups.empty() && SameBytes(backups.front().file, profileFile)) {
        return kept;
    }
    // After a backup dated ahead of the clock (a clock set back since), the new one still
    // comes first.
    const BackupTime taken =
        backups.empty() ? now : std::max(now, backups.front().taken + milliseconds(1));
    const std::optional<stdfs::path> file = FreeName(folder, taken);
    if (!file ||
        !fs::WriteFileAtomically(*file, std::string(profileFile.begin(), profileFile.end()))) {
        kept.error = "cannot write a backup into " + folder.string();
        return kept;
    }
    kept.file = *file;
    const BackupListing listed = ListBackups(folder);
    if (!listed.problem.empty()) {
        return kept;  // the retention rule is for the whole history only
    }
    // The backup being restored stays until its write is over, so a failed one can be tried again.
    const stdfs::path spared = BackupFileOf(listed.backups, source);
    for (const Backup& old : BackupsToRemove(listed.backups, now, spared)) {
        std::error_code ignored;
        stdfs::remove(old.file, ignored);
    }
    return kept;
}

}  // namespace orvantix::model

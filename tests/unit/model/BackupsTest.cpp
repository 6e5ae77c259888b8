#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/BackupDifference.h"
#include "model/Backups.h"
#include "tests/unit/model/StoreTestSupport.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using orvantix::test::TempDir;
using test::Bytes;

// 2026-12-13 00:00:00 UTC.
const BackupTime kNow = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13};

// `ages` newest first, as backups in `folder`.
std::vector<Backup> BackupsAged(const std::vector<std::chrono::milliseconds>& ages) {
    std::vector<Backup> backups;
    for (const auto age : ages) {
        backups.push_back({BackupFileName(kNow - age), kNow - age});
    }
    return backups;
}

TEST(BackupNames, SortByTimeAndReadBackOnlyWhatTheProgramWrote) {
    const BackupTime taken = kNow + 1h + 53min + 38s + 123ms;
    EXPECT_EQ(BackupFileName(taken), "2026-12-13_01-53-38.123Z.fwc");
    EXPECT_EQ(BackupTimeOf("2026-12-13_01-53-38.123Z.fwc"), taken);
    EXPECT_LT(BackupFileName(taken), BackupFileName(taken + 1ms));
    EXPECT_LT(BackupFileName(kNow - 400 * 24h), BackupFileName(kNow));
    for (const char* other :
         {"2026-12-13_01-53-38.123Z.fwc.tmp", "2026-12-13_01-53-38.123.fwc", "mine.fwc",
          "2026-13-13_01-53-38.123Z.fwc", "2026-02-30_01-53-38.123Z.fwc",
          "2026-12-13_01-53-3x.123Z.fwc", "2026-12-13 01-53-38.123Z.fwc", ""}) {
        EXPECT_EQ(BackupTimeOf(other), std::nullopt) << other;
    }
}

// `count` ages `step` apart, the first `first` old, newest first.
std::vector<std::chrono::milliseconds> Ages(int count, std::chrono::milliseconds step,
                                            std::chrono::milliseconds first = {}) {
    std::vector<std::chrono::milliseconds> ages;
    for (int i = 0; i < count; ++i) {
        ages.push_back(first + i * step);
    }
    return ages;
}

// Positions from `from` to `to` (both kept), `step` apart.
std::vector<std::size_t> Positions(std::size_t from, std::size_t to, std::size_t step = 1) {
    std::vector<std::size_t> positions;
    for (std::size_t at = from; at <= to; at += step) {
        positions.push_back(at);
    }
    return positions;
}

std::vector<std::size_t> operator+(std::vector<std::size_t> a, const std::vector<std::size_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The newest 30; then the oldest of each hour (UTC) while younger than a day, the oldest of each
// day while younger than 31 days; at most 200; the newest and the spared one always. kNow is
// midnight, so backup i of "a minute apart" lies in hour 23 of the day before from i = 1 to 60.
TEST(BackupRetention, KeepsTheNewestThenOnePerHourThenOnePerDayUpToTheCap) {
    const auto day = std::chrono::milliseconds(24h);
    struct Case {
        const char* what;
        std::vector<std::chrono::milliseconds> ages;
        std::vector<std::size_t> kept;  // positions, newest first
        std::size_t spared = SIZE_MAX;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one, a year old", {365 * day}, {0}},
        {"thirty, all old", Ages(30, 1min, 100 * day), Positions(0, 29)},
        // 8 h 19 min: the hours from 23 back to 15 of the day before keep one each.
        {"500 a minute apart", Ages(500, 1min),
         Positions(0, 29) + Positions(60, 480, 60) + std::vector<std::size_t>{499}},
        {"forty an hour apart: past a day, one day's oldest", Ages(40, 1h),
         Positions(0, 29) + std::vector<std::size_t>{39}},
        // Four a day: each day's midnight one, and the oldest of the 31st day before that is
        // younger than 31 days (6:00); none older.
        {"sixty days, four a day", Ages(240, 6h),
         Positions(0, 29) + Positions(32, 120, 4) + std::vector<std::size_t>{123}},
        {"thirty-two daily: the 32nd is 31 days old", Ages(32, day), Positions(0, 30)},
        {"the spared one outlives its age", Ages(40, 1min, 100 * day),
         Positions(0, 29) + std::vector<std::size_t>{35}, 35},
        // A clock set back: 300 backups dated an hour apart ahead of it, each its own hour.
        {"the cap", Ages(300, -1h, -1h * 300), Positions(0, 199)},
        {"the spared one beyond the cap", Ages(300, -1h, -1h * 300),
         Positions(0, 199) + std::vector<std::size_t>{250}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Backup> backups = BackupsAged(c.ages);
        const stdfs::path spared = c.spared < backups.size() ? backups[c.spared].file : "";
        const std::vector<Backup> removed = BackupsToRemove(backups, kNow, spared);
        std::vector<std::size_t> kept;
        for (std::size_t at = 0; at < backups.size(); ++at) {
            if (std::find(removed.begin(), removed.end(), backups[at]) == removed.end()) {
                kept.push_back(at);
            }
        }
        std::sort(kept.begin(), kept.end());
        std::vector<std::size_t> expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(kept.size() + removed.size(), backups.size());
    }
}

TEST(KeepBackup, WritesOnlyWhatDiffersFromTheNewestAndAppliesTheRetention) {
    TempDir dir;
    const stdfs::path folder = dir / "backups";
    ASSERT_TRUE(test::WriteBytes(dir / "backups" / "mine.fwc", Bytes{1}));
    // Thirty backups older than a month, the oldest of them holding what is kept next.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(test::WriteBytes(folder / BackupFileName(kNow - 40 * 24h + i * 1min),
                                     Bytes{static_cast<std::uint8_t>(i)}));
    }

    const KeptBackup first = KeepBackup(folder, Bytes{0}, kNow);
    EXPECT_TRUE(first.error.empty());
    EXPECT_EQ(first.file, folder / BackupFileName(kNow));
    EXPECT_EQ(test::ReadBytes(first.file), Bytes{0});
    const KeptBackup same = KeepBackup(folder, Bytes{0}, kNow + 1h);
    EXPECT_TRUE(same.file.empty());
    EXPECT_TRUE(same.error.empty());
    // Two in one millisecond are both kept.
    const KeptBackup again = KeepBackup(folder, Bytes{2}, kNow);
    EXPECT_EQ(again.file, folder / BackupFileName(kNow + 1ms));

    const std::vector<Backup> left = ListBackups(folder).backups;
    ASSERT_EQ(left.size(), 30u);
    EXPECT_EQ(left.front().file, again.file);
    EXPECT_EQ(left.back().taken, kNow - 40 * 24h + 2min);
    EXPECT_TRUE(stdfs::exists(folder / "mine.fwc"));
    EXPECT_EQ(ListBackups(dir / "missing").backups, std::vector<Backup>{});
}

// The backup being restored outlives the backup its restore keeps first; an entry that cannot
// be looked at does not hide the ones after it; a backup dated ahead of the clock stays behind
// the next one.
TEST(KeepBackup, SparesTheSourceSkipsBadEntriesAndKeepsOrderAfterAClockSetBack) {
    TempDir dir;
    const stdfs::path folder = dir / "backups";
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(test::WriteBytes(folder / BackupFileName(kNow - 40 * 24h + i * 1min),
                                     Bytes{static_cast<std::uint8_t>(i)}));
    }
    const stdfs::path oldest = folder / BackupFileName(kNow - 40 * 24h);
    // Named like the newest backup, but a link to nothing.
    stdfs::create_symlink(dir / "gone", folder / BackupFileName(kNow - 1min));

    EXPECT_TRUE(KeepBackup(folder, Bytes{99}, kNow, oldest).error.empty());
    EXPECT_TRUE(stdfs::exists(oldest));
    EXPECT_EQ(ListBackups(folder).backups.size(), 31u);

    const BackupTime ahead = kNow + 24h;
    ASSERT_TRUE(test::WriteBytes(folder / BackupFileName(ahead), Bytes{100}));
    const KeptBackup after = KeepBackup(folder, Bytes{101}, kNow);
    EXPECT_EQ(after.file, folder / BackupFileName(ahead + 1ms));
    EXPECT_EQ(ListBackups(folder).backups.front().file, after.file);
    // Without a source the oldest old one goes as usual.
    EXPECT_FALSE(stdfs::exists(oldest));
}

// No folder is no backup yet; a folder that is something else, or that cannot be reached, is
// said so in the system's words.
TEST(ListBackups, SaysWhyAFolderCannotBeListed) {
    TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "file", Bytes{1}));
    stdfs::create_symlink(dir / "gone", dir / "dangling");
    struct Case {
        stdfs::path folder;
        const char* problem;
    };
    for (const Case& c :
         {Case{dir / "missing", ""}, Case{dir / "missing" / "backups", ""},
          Case{dir / "file", "Not a directory"}, Case{dir / "file" / "backups", "Not a directory"},
          Case{dir / "dangling", "a symbolic link to nothing"}}) {
        SCOPED_TRACE(c.folder.string());
        const BackupListing listing = ListBackups(c.folder);
        EXPECT_EQ(listing.problem, c.problem);
        EXPECT_TRUE(listing.backups.empty());
    }
}

// Permission bits do not stop root, so a child process that gives up root first lists a folder
// nobody may read. Its exit code is 0 when the listing says "Permission denied", 1 when not, or 2
// when it could not drop root.
TEST(ListBackups, SaysAFolderCannotBeRead) {
    TempDir dir;
    const stdfs::path folder = dir / "backups";
    ASSERT_TRUE(test::WriteBytes(folder / BackupFileName(kNow), Bytes{1}));
    stdfs::permissions(dir.path(), stdfs::perms::owner_all | stdfs::perms::others_exec);
    stdfs::permissions(folder, stdfs::perms::none);

    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        ::_exit(ListBackups(folder).problem == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    stdfs::permissions(folder, stdfs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(BackupDifference, CountsChangedKeysPerProfileAndMacrosByContent) {
    const Macro alpha{.name = u"Alpha", .id = 1, .actions = {{10, 0x1E, 0}}};
    const Macro beta{.name = u"Beta", .id = 2, .actions = {{10, 0x1F, 0}}};
    const Macro gamma{.name = u"Gamma", .id = 3, .actions = {}};
    ProfileImage keyboard;
    keyboard.macros = {alpha, beta};
    ProfileImage backup = keyboard;
    EXPECT_TRUE(CompareWithKeyboard(backup, keyboard).Same());

    backup.keys[TableIndex(0, 0x1E)] = {.type = assignment::kDisabled};
    backup.keys[TableIndex(2, 0x1E)] = {.type = assignment::kKey, .value = 0x30};
    backup.keys[TableIndex(2, 0x1F)] = {.type = assignment::kKey, .value = 0x30};
    backup.keys[TableIndex(3, 0x1F)] = {.type = assignment::kDisabled};  // never on the keyboard
    Macro renumbered = beta;
    renumbered.id = 1;
    backup.macros = {renumbered, gamma, gamma};

    const BackupDifference difference = CompareWithKeyboard(backup, keyboard);
    EXPECT_EQ(difference, (BackupDifference{{1, 0, 2}, 2, 1}));
    const TextLookup text = [](std::string_view key) { return std::string(key) + " %d"; };
    EXPECT_EQ(DescribeDifference(difference, text),
              "BACKUP_KEYS_1 1, BACKUP_KEYS_3 2, BACKUP_MACROS_ADDED 2, BACKUP_MACROS_REMOVED 1");
    EXPECT_EQ(DescribeDifference({}, text), "BACKUP_SAME %d");
}

}  // namespace
}  // namespace orvantix::model

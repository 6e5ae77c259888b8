#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/KeyboardFacts.h"
#include "model/BackupDifference.h"
#include "model/Backups.h"
#include "model/KeyImage.h"
#include "model/ProfileImage.h"
#include "platform/paths/AppPaths.h"

namespace orvantix::model {
class KeyboardPort;
}

namespace orvantix::registry {
class RegistryStore;
}

// Where the program keeps the keyboard's configuration on the computer: the editing copy and
// the snapshot written to the keyboard, the working profile file and exchange files. The
// keyboard stays the master: every arrival reads it back into the working file.
//
// File operations return 1 for success and 0 for failure. Every operation that reads or
// changes the editing copy takes its lock itself (the lock is re-entrant, so callers that hold
// it already may call them too); when both locks are taken, the editing copy's comes first.
namespace orvantix::model {

enum class ImportResult {
    Refused,     // the file was not taken: nothing changed
    NotWritten,  // the keyboard did not take all of it (or was not read at its arrival)
    Written,
};

// Why a file was refused.
enum class FileRefusal {
    None,
    Unreadable,       // it could not be read
    NotOurFormat,     // its header is not a profile file's
    NotAProfileFile,  // too short, too long or broken inside
    Content,          // a key plays a macro the file does not hold, or names no key at all
};

struct [[nodiscard]] ImportOutcome {
    ImportResult result = ImportResult::Refused;
    // For NotWritten: the step of the write that failed, and why; its notes either way.
    TransferResult transfer;
    // For Refused: why, and in words.
    FileRefusal refusal = FileRefusal::None;
    std::string reason;
    // The profile became the editing copy (also when the keyboard then did not take it all).
    bool installed = false;
    // The keyboard's active profile after the write, -1 when it could not tell.
    std::int32_t activeProfile = -1;
    // Keys the keyboard was given otherwise than the profile says, for the user to be told.
    std::vector<UnheldKey> unheldKeys{};
};

// A profile file read once and checked whole: its size, header, length and every record.
struct [[nodiscard]] ProfileFileRead {
    // The bytes were read; the file itself was there and readable.
    bool bytesRead = false;
    // The header is not ours (as opposed to a file too short, too long or unreadable).
    bool formatError = false;
    // Why it is not valid, with the system's reason where there is one.
    std::string reason;
    std::optional<ProfileImage> image;
};

// Opens the file read-only and without blocking and reads it as ReadProfileBytes does; only a
// regular file is read.
ProfileFileRead ReadProfileFile(const std::filesystem::path& file);

// Fills `into` with the file's next bytes: how many there were before it ended, or nothing when
// reading failed, with why in `why`.
using ReadNext =
    std::function<std::optional<std::size_t>(std::span<std::uint8_t> into, std::string& why)>;
// Reads a profile file of `fileSize` bytes through `readNext`. A file larger than any profile
// file is refused unread, one whose header is not ours or gives another size after its header
// alone; so no more than kMaxProfileFileSize bytes are ever asked for or held.
ProfileFileRead ReadProfileBytes(std::uint64_t fileSize, const ReadNext& readNext);

// A read-back into a file: the keyboard's part and the file's.
struct ReadBackIntoFileResult {
    TransferResult transfer;
    // Why the file was not written once the keyboard was read; empty when it was.
    std::string fileError;

    bool Ok() const { return transfer.Ok() && fileError.empty(); }
};

// One backup as the restore list shows it.
struct BackupRow {
    Backup backup;
    // What restoring it would change; nothing when the keyboard's contents are not known or the
    // file cannot be read as a profile.
    std::optional<BackupDifference> difference;
    // Why the file cannot be restored; empty when it can.
    std::string problem;
};

// The backups as the restore list shows them.
struct BackupList {
    std::filesystem::path folder;
    // Newest first.
    std::vector<BackupRow> rows;
    // Why the folder could not be listed (or not whole), as ListBackups says.
    std::string problem;
};

class ProfileStore {
public:
    using Clock = std::function<BackupTime()>;

    // The language text macros read back without a stored name are called by, followed by
    // their number; asked for at each read-back so that it follows the current language.
    using MacroNamePrefix = std::function<std::u16string()>;

    // Starts with an empty profile in the editing copy.
    ProfileStore(paths::AppPaths paths, MacroNamePrefix macroNamePrefix);

    // Writes are read back and compared unless this is turned off; on from the start.
    void SetVerifyWrites(bool verify) { verifyWrites_ = verify; }
    bool VerifyWrites() const { return verifyWrites_; }
    // The time backups are named by; the system clock unless a test gives its own.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    std::filesystem::path BackupFolder() const;

    ProfileCopy& EditingCopy() { return editing_; }
    ProfileCopy& Snapshot() { return snapshot_; }
    // Every profile number gets this one file.
    std::filesystem::path WorkingProfileFile() const { return paths_.WorkingProfileFile(); }

    // Frees texts, macros and the key table.
    void EmptyEditingCopy();
    // No macros, no texts, every layer freshly cleared.
    void InstallEmptyProfile();

    // Writes an empty profile's 32832 bytes, replacing the file. False when it could not.
    [[nodiscard]] bool CreateEmptyProfileFile(const std::filesystem::path& file) const;
    // Fills the editing copy from the file. On failure (false) the editing copy is left empty.
    [[nodiscard]] bool LoadProfileFile(const std::filesystem::path& file);
    // Writes the editing copy, storing each text's pool offset in its slot. The file is replaced
    // atomically, so a failed write leaves the old one whole. False also when the editing copy
    // holds no table.
    [[nodiscard]] bool WriteProfileFile(const std::filesystem::path& file);
    // WriteProfileFile to the working file, but only once a keyboard has created it.
    [[nodiscard]] bool SaveWorkingProfile();

    // The operations below talk to the keyboard through `device`, working from `facts` (and
    // adding the active profile to them when it has to be read). They run on the device thread.

    // Reads the keyboard's key tables and macros into a profile file, written as ExportProfile
    // writes; the editing copy is not touched. What was read becomes the keyboard's known
    // contents.
    ReadBackIntoFileResult ReadBackIntoFile(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                            const std::filesystem::path& file);
    // Reads the keyboard back into the working file and reloads the editing copy from it (an
    // empty profile when the keyboard cannot be read). What was read is kept as a backup when it
    // differs from the newest one. The read-back's result.
    TransferResult ReloadFromKeyboard(KeyboardPort& keyboard, device::KeyboardFacts& facts);
    // Takes a snapshot of the editing copy under its lock, lets the lock go and writes the
    // snapshot to the keyboard: the macro area and the active profile's key table, or all three.
    // Verified unless turned off: a block the keyboard did not keep fails the write.
    TransferResult WriteFromEditingCopy(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                        bool allProfiles);
    // Before a write that replaces much (import, restore, Default, the profile manager): keeps
    // what the keyboard holds as a backup, unless the newest backup holds it already. Its known
    // contents are read first when there are none (the command-line tool reads nothing on
    // arrival). A backup that cannot be written does not stop the write (the result says so); a
    // keyboard that cannot be read fails it. `source`, the file about to be written when
    // there is one, is never pruned from the backups.
    TransferResult BackUpBeforeWrite(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                     const std::filesystem::path& source = {});
    // Every backup, newest first, with what restoring it would change on the keyboard.
    BackupList BackupRows(const device::KeyboardFacts& facts) const;
    // Reads the keyboard's contents, for BackupRows when nothing has read them yet.
    TransferResult ReadKeyboardContents(KeyboardPort& keyboard, device::KeyboardFacts& facts);
    // Whether what the keyboard holds is known, as last read or written.
    bool KnowsKeyboardContents() const { return keyboard_.has_value(); }
    // The keyboard left: what it held is no longer known.
    void ForgetKeyboardContents() { keyboard_.reset(); }
    // The keyboard's profiles and macros as last read or written; none while not known.
    std::optional<ProfileImage> KeyboardProfile(const device::KeyboardFacts& facts) const;
    // Writes key table `profile` alone unless the keyboard is known to hold it already; checked
    // unless checks are off, like every write.
    TransferResult WriteKeyTable(KeyboardPort& keyboard, std::uint32_t profile,
                                 const KeyTableImage& table);

    // After the user chose `file`: reads and checks it whole (refused when it cannot be read, is
    // no profile file, or has a key that plays a macro it does not hold or names no key), then
    // ImportImage.
    ImportOutcome ImportProfile(const std::filesystem::path& file, KeyboardPort& keyboard,
                                device::KeyboardFacts& facts);
    // A checked profile: installs it as the editing copy, saves the working file and writes all
    // three profiles to the keyboard. What the keyboard did not take is an unapplied change like
    // any other. Takes nothing while the keyboard is unread. What the keyboard held is kept as a
    // backup first; `source` is the file the image came from, if any.
    ImportOutcome ImportImage(ProfileImage image, KeyboardPort& keyboard,
                              device::KeyboardFacts& facts,
                              const std::filesystem::path& source = {});
    // Writes the editing copy to the file the user chose. Only an existing regular file (or a link
    // to one) that may be written is replaced, and no folder is made. Empty on success, else why
    // not, with the system's reason.
    std::string ExportProfile(const std::filesystem::path& file);

private:
    std::u16string MacroNamePrefixText() const;
    // False when the editing copy holds no profile.
    bool TakeSnapshot();
    // The keyboard's known contents as a profile file's bytes; nothing when they are not known.
    std::optional<std::vector<std::uint8_t>> KeyboardProfileFile(
        const device::KeyboardFacts& facts) const;
    // Keeps the keyboard's known contents as a backup, sparing `source` from pruning. False when
    // they are known and could not be kept.
    bool KeepKeyboardBackup(const device::KeyboardFacts& facts,
                            const std::filesystem::path& source = {});

    const paths::AppPaths paths_;
    const MacroNamePrefix macroNamePrefix_;
    ProfileCopy editing_;
    ProfileCopy snapshot_;
    std::atomic<bool> verifyWrites_ = true;
    Clock clock_ = [] { return std::chrono::system_clock::now(); };
    // What the keyboard holds as last read or written; device thread only.
    std::optional<KeyboardContents> keyboard_;
};

// The profile manager's list in the registry: under `appKeyPath`\PROFILES, "PROFILE00" holds
// the number of rows and "PROFILE01", "PROFILE02", ... each row's full path. False when a value
// could not be written.
bool WriteProfileList(registry::RegistryStore& registry, std::string_view appKeyPath,
                      std::span<const std::filesystem::path> rows);

// The user's backups folder.
std::filesystem::path BackupFolderOf(const paths::AppPaths& paths);
// Every backup in `folder`, newest first, with what restoring it would change on a keyboard that
// holds `keyboard` (no differences when null).
BackupList ListBackupRows(const std::filesystem::path& folder, const ProfileImage* keyboard);

// A row's full path: its folder, its name and ".fwc".
std::filesystem::path ProfileListFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace orvantix::model

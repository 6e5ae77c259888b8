/*
 * Moves profiles between the editing copy, the snapshot sent to the keyboard, profile files on
 * disk and the keyboard's last known contents. Reading a file runs ReadProfileFile, then
 * ReadProfileBytes, then HeaderAllowsTheRest, then DecodeProfileFile; the header is judged before
 * the rest is read, so no more than kMaxProfileFileSize bytes are ever held. Writing encodes with
 * EncodeProfileFile, then either replaces the file atomically or writes a file the user chose.
 * Operations on the editing copy take its re-entrant lock, and the snapshot's lock is taken after
 * it. keyboard_ is reset before each read-back, and FalseWithoutMemory turns std::bad_alloc into a
 * false result.
 */
#include "model/ProfileStore.h"

#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "model/KeyboardPort.h"
#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/Registry.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Writes a file the user named; empty on success, else why not.
std::string WriteChosenBytes(const stdfs::path& file, const std::optional<Bytes>& bytes) {
    // A nullopt from EncodeProfileFile means too many macros or an oversized file; it is reported
    // as text and nothing is written.
    if (!bytes) {
        return "the profile does not fit a profile file";
    }
    return fs::WriteChosenFile(file, std::string(bytes->begin(), bytes->end()));
}

// False both when encoding gave nothing and when the atomic write failed; callers cannot tell the
// two apart.
bool WriteBytes(const stdfs::path& file, const std::optional<Bytes>& bytes) {
    return bytes && fs::WriteFileAtomically(file, std::string(bytes->begin(), bytes->end()));
}

// Memory that cannot be had fails the operation instead of ending the program.
template <class Operation>
bool FalseWithoutMemory(Operation operation) {
    // Only std::bad_alloc is caught; any other exception passes through to the caller.
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FileRefusal RefusalOf(const ProfileFileRead& read) {
    // Unreadable wins over formatError. A file refused unread for its size, or one that failed to
    // open, also lands here.
    if (!read.bytesRead) {
        return FileRefusal::Unreadable;
    }
    return read.formatError ? FileRefusal::NotOurFormat : FileRefusal::NotAProfileFile;
}

// Reads `count` more bytes onto `bytes`. False when reading failed or the file ended first, with
// why in `read`.
bool ReadMore(const ReadNext& readNext, Bytes& bytes, std::size_t count, ProfileFileRead& read) {
    const std::size_t before = bytes.size();
    // The vector is grown first so that readNext fills exactly the new tail, subspan(before).
    bytes.resize(before + count);
    const std::optional<std::size_t> got =
        readNext(std::span<std::uint8_t>(bytes).subspan(before), read.reason);
    if (!got) {
        // A failed read clears bytesRead even after the header was read, so RefusalOf then reports
        // Unreadable.
        read.bytesRead = false;
        return false;
    }
    // Fewer bytes than the size taken at open means the file changed underneath; bytesRead stays
    // true, so the refusal is NotAProfileFile.
    if (*got < count) {
        read.reason = "it shrank while it was read";
        return false;
    }
    return true;
}

// "shorter than its header says (82367 bytes, not 82368)".
std::string SizeDisagreement(std::uint64_t fileSize, std::uint32_t declared) {
    // Example: fileSize 82367 and declared 82368 give "shorter than its header says (82367 bytes,
    // not 82368)".
    return std::string(fileSize < declared ? "shorter" : "longer") + " than its header says (" +
           std::to_string(fileSize) + " bytes, not " + std::to_string(declared) + ")";
}

// Judges the file by its size and `header` (empty when the file is too short to hold one) before
// the rest is read. False when it is no profile file, with why in `read`.
bool HeaderAllowsTheRest(std::span<const std::uint8_t> header, std::uint64_t fileSize,
                         ProfileFileRead& read) {
    // Size is judged first, because a file under 32 bytes reads no header and the span is then
    // empty; taking first<kProfileHeaderSize>() is reached only at 32832 bytes or more. Example: a
    // 20-byte file goes straight to WrongSize.
    const ProfileFileCheck check =
        fileSize < kProfileBlockSize
            ? ProfileFileCheck::WrongSize
            : CheckProfileHeader(header.first<kProfileHeaderSize>(), fileSize);
    switch (check) {
        case ProfileFileCheck::Valid:
            return true;
        case ProfileFileCheck::WrongSize:
            read.reason = "not the size of a profile file";
            return false;
        case ProfileFileCheck::FormatError:
            read.formatError = true;
            read.reason = "not a profile file";
            return false;
        case ProfileFileCheck::SizeDisagrees:
            read.reason = SizeDisagreement(
                fileSize, DeclaredProfileFileSize(header.first<kProfileHeaderSize>()));
            return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

constexpr std::string_view kProfileListSection = "\\PROFILES";
constexpr std::string_view kProfileListValue = "PROFILE";

// "PROFILE" and the number in at least two digits.
std::string ProfileListValueName(std::size_t number) {
    // Example: 0 gives "PROFILE00", 7 gives "PROFILE07", and 12 stays "PROFILE12".
    std::string digits = std::to_string(number);
    if (digits.size() < 2) {
        digits.insert(0, "0");
    }
    return std::string(kProfileListValue) + digits;
}

}  // namespace

ProfileStore::ProfileStore(paths::AppPaths paths, MacroNamePrefix macroNamePrefix)
    : paths_(std::move(paths)), macroNamePrefix_(std::move(macroNamePrefix)) {
    // The editing copy holds a table from the start, so WriteProfileFile and TakeSnapshot work
    // before any file is loaded.
    editing_.InstallEmptyProfile();
}

void ProfileStore::EmptyEditingCopy() {
    const auto lock = editing_.Take();
    editing_.Empty();
}

void ProfileStore::InstallEmptyProfile() {
    const auto lock = editing_.Take();
    editing_.InstallEmptyProfile();
}

bool ProfileStore::CreateEmptyProfileFile(const stdfs::path& file) const {
    return FalseWithoutMemory([&] {
        ProfileImage empty;
        // A fresh image has no macros and no texts, so the file is just the kProfileBlockSize
        // fixed part.
        return WriteBytes(file, EncodeProfileFile(empty));
    });
}

bool ProfileStore::LoadProfileFile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    // Emptied before reading, so any failure, including a memory failure, leaves HasTable() false.
    editing_.Empty();
    return FalseWithoutMemory([&] {
        ProfileFileRead read = ReadProfileFile(file);
        if (!read.image) {
            return false;
        }
        editing_.Install(std::move(*read.image));
        return true;
    });
}

bool ProfileStore::WriteProfileFile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    if (!editing_.HasTable()) {
        return false;
    }
    // EncodeProfileFile stores pool offsets into the editing image itself, which is why the lock
    // is held through the whole encode.
    return FalseWithoutMemory(
        [&] { return WriteBytes(file, EncodeProfileFile(editing_.Image())); });
}

bool ProfileStore::SaveWorkingProfile() {
    const stdfs::path working = WorkingProfileFile();
    std::error_code error;
    // An error from exists() counts as absent, so nothing is written.
    if (!stdfs::exists(working, error)) {
        return false;
    }
    return WriteProfileFile(working);
}

stdfs::path ProfileStore::BackupFolder() const {
    return BackupFolderOf(paths_);
}

ReadBackIntoFileResult ProfileStore::ReadBackIntoFile(KeyboardPort& keyboard,
                                                      device::KeyboardFacts& facts,
                                                      const stdfs::path& file) {
    ReadBackIntoFileResult done;
    const bool tried = FalseWithoutMemory([&] {
        ReadBackResult read = ReadBackProfile(keyboard, facts, MacroNamePrefixText());
        done.transfer = read.transfer;
        // A keyboard that could not be read holds what it holds: nothing is assumed of it.
        keyboard_.reset();
        if (read.transfer.Ok()) {
            keyboard_ = std::move(read.contents);
            // The file is written only after a successful read. When the keyboard read fails,
            // fileError stays empty and Ok() fails through transfer alone.
            done.fileError = WriteChosenBytes(file, EncodeProfileFile(read.profile));
        }
        return true;
    });
    // Only a memory failure makes tried false; the keyboard's own failures come back in transfer.
    if (!tried) {
        done.fileError = "not enough memory";
    }
    return done;
}

TransferResult ProfileStore::ReloadFromKeyboard(KeyboardPort& keyboard,
                                                device::KeyboardFacts& facts) {
    // The user folder is seeded before the working file inside it is written.
    paths::SeedUserDataFolder(paths_);
    const stdfs::path working = WorkingProfileFile();
    const ReadBackIntoFileResult readBack = ReadBackIntoFile(keyboard, facts, working);
    TransferResult reloaded = readBack.transfer;
    if (readBack.transfer.Ok()) {
        // A backup is attempted only after a successful read, while keyboard_ holds what was just
        // read.
        reloaded.backupNotSaved = !KeepKeyboardBackup(facts);
    }
    const auto lock = editing_.Take();
    // LoadProfileFile re-takes the same lock re-entrantly. A failed read-back skips the load even
    // if an older working file exists, and a failed load leaves the copy empty; both end with a
    // fresh empty profile.
    if (!readBack.Ok() || !LoadProfileFile(working)) {
        editing_.InstallEmptyProfile();
    }
    return reloaded;
}

bool ProfileStore::TakeSnapshot() {
    const auto editingLock = editing_.Take();
    if (!editing_.HasTable()) {
        return false;
    }
    const auto snapshotLock = snapshot_.Take();
    return FalseWithoutMemory([&] {
        // Emptied first, so a memory failure while copying the image leaves the snapshot without a
        // table rather than half-filled.
        snapshot_.Empty();
        // The texts stay on the computer, but their offsets are settled as a file would have
        // them, so that the snapshot is the file's image.
        BuildTextPool(editing_.Image());
        snapshot_.Install(editing_.Image());
        return true;
    });
}

TransferResult ProfileStore::WriteFromEditingCopy(KeyboardPort& keyboard,
                                                  device::KeyboardFacts& facts, bool allProfiles) {
    if (!TakeSnapshot()) {
        TransferResult nothing;
        nothing.failedStep = TransferStep::NoProfile;
        return nothing;
    }
    // TakeSnapshot's locks are released on return, so the editing copy can change while snapshot_
    // is written.
    return WriteKeysAndMacros(keyboard, facts, snapshot_, allProfiles,
                              WriteChecks{.verify = verifyWrites_, .contents = &keyboard_});
}

std::optional<ProfileImage> ProfileStore::KeyboardProfile(
    const device::KeyboardFacts& facts) const {
    if (!keyboard_) {
        return std::nullopt;
    }
    return DecodeKeyboardContents(*keyboard_, facts.defaultKeyTable, MacroNamePrefixText());
}

TransferResult ProfileStore::WriteKeyTable(KeyboardPort& keyboard, std::uint32_t profile,
                                           const KeyTableImage& table) {
    return WriteKeyTableAlone(keyboard, profile, table,
                              WriteChecks{.verify = verifyWrites_, .contents = &keyboard_});
}

std::optional<std::vector<std::uint8_t>> ProfileStore::KeyboardProfileFile(
    const device::KeyboardFacts& facts) const {
    std::optional<ProfileImage> image = KeyboardProfile(facts);
    if (!image) {
        return std::nullopt;
    }
    return EncodeProfileFile(*image);
}

bool ProfileStore::KeepKeyboardBackup(const device::KeyboardFacts& facts,
                                      const stdfs::path& source) {
    if (!keyboard_) {
        // Unknown contents give nothing to back up, so this counts as kept and no backupNotSaved
        // note is raised.
        return true;
    }
    // Whatever stops it, the write that follows must not look backed up.
    return FalseWithoutMemory([&] {
        const std::optional<Bytes> bytes = KeyboardProfileFile(facts);
        // The backups folder must not stand in for a user folder never seeded.
        paths::SeedUserDataFolder(paths_);
        // False when the known contents cannot be encoded or when KeepBackup reports an error.
        return bytes && KeepBackup(BackupFolder(), *bytes, clock_(), source).error.empty();
    });
}

TransferResult ProfileStore::ReadKeyboardContents(KeyboardPort& keyboard,
                                                  device::KeyboardFacts& facts) {
    TransferResult transfer;
    const bool tried = FalseWithoutMemory([&] {
        // Reset before reading, so a failed or interrupted read leaves the contents unknown.
        keyboard_.reset();
        KeyboardContents contents;
        transfer = ReadKeyboardBlocks(keyboard, facts, contents);
        if (transfer.Ok()) {
            keyboard_ = std::move(contents);
        }
        return true;
    });
    if (!tried) {
        // A memory failure is reported with the NoProfile step.
        transfer.failedStep = TransferStep::NoProfile;
    }
    return transfer;
}

TransferResult ProfileStore::BackUpBeforeWrite(KeyboardPort& keyboard, device::KeyboardFacts& facts,
                                               const stdfs::path& source) {
    if (!keyboard_) {
        // The contents are read only when none are known; a failed read is returned unchanged and
        // stops the caller's write.
        if (TransferResult read = ReadKeyboardContents(keyboard, facts); !read.Ok()) {
            return read;
        }
    }
    TransferResult backedUp;
    backedUp.backupNotSaved = !KeepKeyboardBackup(facts, source);
    return backedUp;
}

BackupList ProfileStore::BackupRows(const device::KeyboardFacts& facts) const {
    const std::optional<ProfileImage> keyboard = KeyboardProfile(facts);
    // A null pointer when the contents are unknown leaves every row without a difference.
    return ListBackupRows(BackupFolder(), keyboard ? &*keyboard : nullptr);
}

ImportOutcome ProfileStore::ImportProfile(const stdfs::path& file, KeyboardPort& keyboard,
                                          device::KeyboardFacts& facts) {
    ProfileFileRead read = ReadProfileFile(file);
    if (!read.image) {
        return {ImportResult::Refused, {}, RefusalOf(read), read.reason};
    }
    // Content is checked only once the file's structure has decoded.
    if (std::optional<std::string> problem = ProfileContentProblem(*read.image)) {
        return {ImportResult::Refused, {}, FileRefusal::Content, *problem};
    }
    return ImportImage(std::move(*read.image), keyboard, facts, file);
}

ImportOutcome ProfileStore::ImportImage(ProfileImage image, KeyboardPort& keyboard,
                                        device::KeyboardFacts& facts, const stdfs::path& source) {
    ImportOutcome outcome{ImportResult::NotWritten, {}, FileRefusal::None, {}};
    // Nothing is taken that the keyboard would not get: its edits and the working file stay.
    if (!facts.read) {
        outcome.transfer.failedStep = TransferStep::KeyboardUnread;
        return outcome;
    }
    const TransferResult backedUp = BackUpBeforeWrite(keyboard, facts, source);
    if (!backedUp.Ok()) {
        // Nothing was taken or sent: the user's edits stay as they were.
        outcome.transfer = backedUp;
        return outcome;
    }
    // Computed before the image is moved into the editing copy.
    outcome.unheldKeys = KeysTheKeyboardCannotHold(image.keys, facts.defaultKeyTable);
    {
        // The block's scope releases the lock before saving and writing, because
        // WriteFromEditingCopy takes its own locks.
        const auto lock = editing_.Take();
        editing_.Install(std::move(image));
    }
    outcome.installed = true;
    // The working file follows the keyboard; when it cannot be written the next arrival
    // rewrites it from the keyboard anyway.
    [[maybe_unused]] const bool saved = SaveWorkingProfile();
    outcome.transfer = WriteFromEditingCopy(keyboard, facts, true);
    // The write's result replaces transfer whole, so the backup note is copied back onto it.
    outcome.transfer.backupNotSaved = backedUp.backupNotSaved;
    outcome.result = outcome.transfer.Ok() ? ImportResult::Written : ImportResult::NotWritten;
    outcome.activeProfile = ActiveProfile(keyboard, facts);
    return outcome;
}

std::string ProfileStore::ExportProfile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    if (!editing_.HasTable()) {
        return "there is no profile to export";
    }
    // This text stays only when the lambda threw before assigning.
    std::string error = "not enough memory";
    FalseWithoutMemory([&] {
        error = WriteChosenBytes(file, EncodeProfileFile(editing_.Image()));
        return true;
    });
    return error;
}

ProfileFileRead ReadProfileFile(const stdfs::path& file) {
    fs::ChosenFileReader reader(file);
    // Any outcome other than Read refuses with the reader's reason and leaves bytesRead false,
    // which RefusalOf treats as Unreadable.
    if (reader.Opened() != fs::ChosenFileRead::Outcome::Read) {
        ProfileFileRead refused;
        refused.reason = reader.Reason();
        return refused;
    }
    return ReadProfileBytes(reader.Size(), [&](std::span<std::uint8_t> into, std::string& why) {
        // A nullopt from the reader passes through, with its reason filled into why.
        const std::optional<std::size_t> got = reader.ReadNext(into);
        if (!got) {
            why = reader.Reason();
        }
        return got;
    });
}

ProfileFileRead ReadProfileBytes(std::uint64_t fileSize, const ReadNext& readNext) {
    ProfileFileRead read;
    // Refused before a single byte is read or allocated.
    if (fileSize > kMaxProfileFileSize) {
        read.reason =
            "larger than any profile file (" + std::to_string(kMaxProfileFileSize) + " bytes)";
        return read;
    }
    try {
        Bytes bytes;
        // A file under 32 bytes reads nothing here; HeaderAllowsTheRest then refuses it by size,
        // with an empty span.
        if (fileSize >= kProfileHeaderSize &&
            !ReadMore(readNext, bytes, kProfileHeaderSize, read)) {
            return read;
        }
        // Set even when no header bytes were read, so a too-short file is reported as
        // NotAProfileFile and not as Unreadable.
        read.bytesRead = true;
        if (!HeaderAllowsTheRest(bytes, fileSize, read) ||
            !ReadMore(readNext, bytes, fileSize - kProfileHeaderSize, read)) {
            return read;
        }
        read.image = DecodeProfileFile(bytes);
    } catch (const std::bad_alloc&) {
        read.reason = "not enough memory";
        return read;
    }
    if (!read.image) {
        // Every nullopt from DecodeProfileFile is given this one reason.
        read.reason = "shorter than its header says";
    }
    return read;
}

std::u16string ProfileStore::MacroNamePrefixText() const {
    return macroNamePrefix_ ? macroNamePrefix_() : std::u16string();
}

bool WriteProfileList(registry::RegistryStore& registry, std::string_view appKeyPath,
                      std::span<const stdfs::path> rows) {
    const std::string key = std::string(appKeyPath) + std::string(kProfileListSection);
    // PROFILE00 holds the count, and rows are numbered from 01.
    bool written = registry.WriteString(key, ProfileListValueName(0), std::to_string(rows.size()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        written =
            registry.WriteString(key, ProfileListValueName(row + 1), rows[row].string()) && written;
    }
    return written;
}

stdfs::path BackupFolderOf(const paths::AppPaths& paths) {
    return paths.userDataFolder / kBackupFolderName;
}

BackupList ListBackupRows(const stdfs::path& folder, const ProfileImage* keyboard) {
    BackupListing listing = ListBackups(folder);
    BackupList list{folder, {}, std::move(listing.problem)};
    for (Backup& backup : listing.backups) {
        // The difference stays nullopt when the file cannot be read or the keyboard's contents are
        // unknown.
        BackupRow row{std::move(backup), std::nullopt, {}};
        ProfileFileRead read = ReadProfileFile(row.backup.file);
        if (!read.image) {
            row.problem = read.reason;
        } else if (keyboard != nullptr) {
            row.difference = CompareWithKeyboard(*read.image, *keyboard);
        }
        list.rows.push_back(std::move(row));
    }
    return list;
}

stdfs::path ProfileListFile(const stdfs::path& folder, std::string_view name) {
    // Example: folder "p" and name "Games" give "p/Games.fwc".
    return folder / (std::string(name) + ".fwc");
}

}  // namespace orvantix::model

#include "model/ProfileStore.h"

#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/Registry.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Writes a file the user named; empty on success, else why not.
std::string WriteChosenBytes(const stdfs::path& file, const std::optional<Bytes>& bytes) {
    if (!bytes) {
        return "the profile does not fit a profile file";
    }
    return fs::WriteChosenFile(file, std::string(bytes->begin(), bytes->end()));
}

int WriteBytes(const stdfs::path& file, const std::optional<Bytes>& bytes) {
    return bytes && fs::WriteFileAtomically(file, std::string(bytes->begin(), bytes->end())) ? 1
                                                                                             : 0;
}

// Memory that cannot be had fails the operation instead of ending the program.
template <class Operation>
int ZeroWithoutMemory(Operation operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

constexpr std::string_view kProfileListSection = "\\PROFILES";
constexpr std::string_view kProfileListValue = "PROFILE";

// "PROFILE" and the number in at least two digits.
std::string ProfileListValueName(std::size_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 2) {
        digits.insert(0, "0");
    }
    return std::string(kProfileListValue) + digits;
}

}  // namespace

ProfileStore::ProfileStore(paths::AppPaths paths, FrontEnd& frontEnd,
                           MacroNamePrefix macroNamePrefix)
    : paths_(std::move(paths)), frontEnd_(frontEnd), macroNamePrefix_(std::move(macroNamePrefix)) {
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

int ProfileStore::CreateEmptyProfileFile(const stdfs::path& file) const {
    return ZeroWithoutMemory([&] {
        ProfileImage empty;
        return WriteBytes(file, EncodeProfileFile(empty));
    });
}

int ProfileStore::ValidateProfileFile(const stdfs::path& file) const {
    const ProfileFileRead read = ReadProfileFile(file);
    if (read.formatError) {
        const std::string path = file.string();
        frontEnd_.ShowMessage("PROFILE_FORMAT_ERROR", {std::string_view(path)});
    }
    return read.status;
}

int ProfileStore::LoadProfileFile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    editing_.Empty();
    return ZeroWithoutMemory([&] {
        ProfileFileRead read = ReadProfileFile(file);
        if (!read.image) {
            return 0;
        }
        editing_.Install(std::move(*read.image));
        return 1;
    });
}

int ProfileStore::WriteProfileFile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    if (!editing_.HasTable()) {
        return 0;
    }
    return ZeroWithoutMemory([&] { return WriteBytes(file, EncodeProfileFile(editing_.Image())); });
}

int ProfileStore::SaveWorkingProfile() {
    const stdfs::path working = WorkingProfileFile();
    std::error_code error;
    if (!stdfs::exists(working, error)) {
        return 0;
    }
    return WriteProfileFile(working);
}

stdfs::path ProfileStore::BackupFolder() const {
    return BackupFolderOf(paths_);
}

ReadBackIntoFileResult ProfileStore::ReadBackIntoFile(device::Commands& device,
                                                      device::KeyboardFacts& facts,
                                                      const stdfs::path& file) {
    ReadBackIntoFileResult done;
    const int tried = ZeroWithoutMemory([&] {
        ReadBackResult read = ReadBackProfile(device, facts, MacroNamePrefixText());
        done.transfer = read.transfer;
        // A keyboard that could not be read holds what it holds: nothing is assumed of it.
        keyboard_.reset();
        if (read.transfer.Ok()) {
            keyboard_ = std::move(read.contents);
            done.fileError = WriteChosenBytes(file, EncodeProfileFile(read.profile));
        }
        return 1;
    });
    if (tried == 0) {
        done.fileError = "not enough memory";
    }
    return done;
}

TransferResult ProfileStore::ReloadFromKeyboard(device::Commands& device,
                                                device::KeyboardFacts& facts, bool keepApplyState) {
    paths::SeedUserDataFolder(paths_);
    const stdfs::path working = WorkingProfileFile();
    const ReadBackIntoFileResult readBack = ReadBackIntoFile(device, facts, working);
    if (readBack.transfer.Ok()) {
        KeepKeyboardBackup(facts);
    }
    {
        const auto lock = editing_.Take();
        if (!readBack.Ok() || LoadProfileFile(working) == 0) {
            editing_.InstallEmptyProfile();
        }
        frontEnd_.ShowAssignments(facts.activeProfile);
    }
    if (!keepApplyState) {
        frontEnd_.SetApplyEnabled(false);
    }
    return readBack.transfer;
}

bool ProfileStore::TakeSnapshot() {
    const auto editingLock = editing_.Take();
    if (!editing_.HasTable()) {
        return false;
    }
    const auto snapshotLock = snapshot_.Take();
    return ZeroWithoutMemory([&] {
               snapshot_.Empty();
               // The texts stay on the computer, but their offsets are settled as a file would
               // have them, so that the snapshot is the file's image.
               BuildTextPool(editing_.Image());
               snapshot_.Install(editing_.Image());
               return 1;
           }) == 1;
}

TransferResult ProfileStore::WriteFromEditingCopy(device::Commands& device,
                                                  device::KeyboardFacts& facts, bool allProfiles) {
    if (!TakeSnapshot()) {
        TransferResult nothing;
        nothing.failedStep = TransferStep::NoProfile;
        return nothing;
    }
    return WriteKeysAndMacros(device, facts, snapshot_, allProfiles, frontEnd_,
                              WriteChecks{.verify = verifyWrites_, .contents = &keyboard_});
}

std::optional<std::vector<std::uint8_t>> ProfileStore::KeyboardProfileFile(
    const device::KeyboardFacts& facts) const {
    if (!keyboard_) {
        return std::nullopt;
    }
    ProfileImage image =
        DecodeKeyboardContents(*keyboard_, facts.defaultKeyTable, MacroNamePrefixText());
    return EncodeProfileFile(image);
}

void ProfileStore::KeepKeyboardBackup(const device::KeyboardFacts& facts,
                                      const stdfs::path& source) {
    if (!keyboard_) {
        return;
    }
    bool kept = false;
    ZeroWithoutMemory([&] {
        if (const std::optional<Bytes> bytes = KeyboardProfileFile(facts)) {
            // The backups folder must not stand in for a user folder never seeded.
            paths::SeedUserDataFolder(paths_);
            kept = KeepBackup(BackupFolder(), *bytes, clock_(), source).error.empty();
        }
        return 1;
    });
    // Whatever stopped it, the write that follows must not look backed up.
    if (!kept) {
        const std::string folder = BackupFolder().string();
        frontEnd_.ShowMessage("BACKUP_NOT_SAVED", {std::string_view(folder)});
    }
}

TransferResult ProfileStore::ReadKeyboardContents(device::Commands& device,
                                                  device::KeyboardFacts& facts) {
    TransferResult transfer;
    const int tried = ZeroWithoutMemory([&] {
        keyboard_.reset();
        KeyboardContents contents;
        transfer = ReadKeyboardBlocks(device, facts, contents);
        if (transfer.Ok()) {
            keyboard_ = std::move(contents);
        }
        return 1;
    });
    if (tried == 0) {
        transfer.failedStep = TransferStep::NoProfile;
    }
    return transfer;
}

TransferResult ProfileStore::BackUpBeforeWrite(device::Commands& device,
                                               device::KeyboardFacts& facts,
                                               const stdfs::path& source) {
    if (!keyboard_) {
        if (TransferResult read = ReadKeyboardContents(device, facts); !read.Ok()) {
            return read;
        }
    }
    KeepKeyboardBackup(facts, source);
    return {};
}

std::vector<BackupRow> ProfileStore::BackupRows(const device::KeyboardFacts& facts) const {
    std::optional<ProfileImage> keyboard;
    if (keyboard_) {
        keyboard = DecodeKeyboardContents(*keyboard_, facts.defaultKeyTable, MacroNamePrefixText());
    }
    return ListBackupRows(BackupFolder(), keyboard ? &*keyboard : nullptr);
}

ImportOutcome ProfileStore::ImportProfile(const stdfs::path& file, device::Commands& device,
                                          device::KeyboardFacts& facts) {
    ProfileFileRead read = ReadProfileFile(file);
    if (!read.image) {
        if (read.formatError) {
            const std::string path = file.string();
            frontEnd_.ShowMessage("PROFILE_FORMAT_ERROR", {std::string_view(path)});
        }
        frontEnd_.ShowMessage("MAIN_PROMPT_INPORT");
        return {ImportResult::Refused, {}, read.reason};
    }
    if (std::optional<std::string> problem = ProfileContentProblem(*read.image)) {
        const std::string path = file.string();
        frontEnd_.ShowMessage("PROFILE_CONTENT_ERROR", {std::string_view(path)});
        return {ImportResult::Refused, {}, *problem};
    }
    return ImportImage(std::move(*read.image), device, facts, file);
}

ImportOutcome ProfileStore::ImportImage(ProfileImage image, device::Commands& device,
                                        device::KeyboardFacts& facts, const stdfs::path& source) {
    ImportOutcome outcome{ImportResult::NotWritten, {}, {}};
    // Nothing is taken that the keyboard would not get: its edits and the working file stay.
    if (!facts.read) {
        outcome.transfer.failedStep = TransferStep::KeyboardUnread;
        return outcome;
    }
    if (TransferResult backedUp = BackUpBeforeWrite(device, facts, source); !backedUp.Ok()) {
        // Nothing was taken or sent: the user's edits stay as they were.
        outcome.transfer = backedUp;
        return outcome;
    }
    {
        const auto lock = editing_.Take();
        editing_.Install(std::move(image));
    }
    SaveWorkingProfile();
    outcome.transfer = WriteFromEditingCopy(device, facts, true);
    outcome.result = outcome.transfer.Ok() ? ImportResult::Written : ImportResult::NotWritten;
    const std::int32_t profile = device::ActiveProfile(device, facts);
    {
        const auto lock = editing_.Take();
        frontEnd_.ShowAssignments(profile);
    }
    // What the keyboard did not take is an unapplied change like any other.
    frontEnd_.SetApplyEnabled(!outcome.transfer.Ok());
    return outcome;
}

std::string ProfileStore::ExportProfile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    if (!editing_.HasTable()) {
        return "there is no profile to export";
    }
    std::string error = "not enough memory";
    ZeroWithoutMemory([&] {
        error = WriteChosenBytes(file, EncodeProfileFile(editing_.Image()));
        return 1;
    });
    return error;
}

ProfileFileRead ReadProfileFile(const stdfs::path& file) {
    using Outcome = fs::ChosenFileRead::Outcome;
    ProfileFileRead read;
    fs::ChosenFileRead bytes = fs::ReadChosenFile(file, kMaxProfileFileSize);
    switch (bytes.outcome) {
        case Outcome::Read:
            break;
        case Outcome::NoMemory:
            read.status = validation::kNoMemory;
            read.reason = bytes.reason;
            return read;
        case Outcome::Missing:
        case Outcome::TooLarge:
            read.status = validation::kInvalid;
            read.reason = bytes.reason;
            return read;
        case Outcome::NotRegular:
        case Outcome::CannotRead:
            read.status = validation::kCannotOpen;
            read.reason = bytes.reason;
            return read;
    }
    read.bytesRead = true;
    switch (CheckProfileFile(bytes.bytes)) {
        case ProfileFileCheck::Valid:
            break;
        case ProfileFileCheck::WrongSize:
            read.reason = "not the size of a profile file";
            return read;
        case ProfileFileCheck::FormatError:
            read.formatError = true;
            read.reason = "not a profile file";
            return read;
    }
    try {
        read.image = DecodeProfileFile(bytes.bytes);
    } catch (const std::bad_alloc&) {
        read.status = validation::kNoMemory;
        read.reason = "not enough memory";
        return read;
    }
    if (!read.image) {
        read.reason = "shorter than its header says";
        return read;
    }
    read.status = validation::kValid;
    return read;
}

std::u16string ProfileStore::MacroNamePrefixText() const {
    return macroNamePrefix_ ? macroNamePrefix_() : std::u16string();
}

bool WriteProfileList(registry::RegistryStore& registry, std::string_view appKeyPath,
                      std::span<const stdfs::path> rows) {
    const std::string key = std::string(appKeyPath) + std::string(kProfileListSection);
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

std::vector<BackupRow> ListBackupRows(const stdfs::path& folder, const ProfileImage* keyboard) {
    std::vector<BackupRow> rows;
    for (Backup& backup : ListBackups(folder)) {
        BackupRow row{std::move(backup), std::nullopt, {}};
        ProfileFileRead read = ReadProfileFile(row.backup.file);
        if (!read.image) {
            row.problem = read.reason;
        } else if (keyboard != nullptr) {
            row.difference = CompareWithKeyboard(*read.image, *keyboard);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

stdfs::path ProfileListFile(const stdfs::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".fwc");
}

}  // namespace orvantix::model

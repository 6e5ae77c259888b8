#include "model/ProfileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/UniqueFd.h"
#include "platform/registry/Registry.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

struct FileBytes {
    int status = validation::kInvalid;  // kValid once the bytes are read
    Bytes bytes;
};

// Reads until `bytes` is full or the file ends, which may come first if it shrank meanwhile.
bool ReadInto(int fd, Bytes& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return true;
}

// The whole of a file that may be a profile file. It is opened for reading and writing, as the
// program always has: a file the user may not change is not taken. Files of 4 GB and more,
// which the header cannot describe, are refused before anything is read.
FileBytes ReadProfileBytes(const stdfs::path& file) {
    std::error_code error;
    if (!stdfs::exists(file, error)) {
        return {validation::kInvalid, {}};
    }
    const fs::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {validation::kCannotOpen, {}};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kMaxProfileFileSize || size < kProfileBlockSize) {
        return {validation::kInvalid, {}};
    }
    FileBytes result;
    try {
        result.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return {validation::kNoMemory, {}};
    }
    result.status = ReadInto(fd.Get(), result.bytes) ? validation::kValid : validation::kCannotOpen;
    return result;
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
    const FileBytes read = ReadProfileBytes(file);
    if (read.status != validation::kValid) {
        return read.status;
    }
    switch (CheckProfileFile(read.bytes)) {
        case ProfileFileCheck::Valid:
            return validation::kValid;
        case ProfileFileCheck::WrongSize:
            return validation::kInvalid;
        case ProfileFileCheck::FormatError:
            break;
    }
    const std::string path = file.string();
    frontEnd_.ShowMessage("PROFILE_FORMAT_ERROR", {std::string_view(path)});
    return validation::kInvalid;
}

int ProfileStore::LoadProfileFile(const stdfs::path& file) {
    const auto lock = editing_.Take();
    editing_.Empty();
    return ZeroWithoutMemory([&] {
        const FileBytes read = ReadProfileBytes(file);
        if (read.status != validation::kValid) {
            return 0;
        }
        std::optional<ProfileImage> image = DecodeProfileFile(read.bytes);
        if (!image) {
            return 0;
        }
        editing_.Install(std::move(*image));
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

ReadBackIntoFileResult ProfileStore::ReadBackIntoFile(device::Commands& device,
                                                      device::KeyboardFacts& facts,
                                                      const stdfs::path& file) {
    ReadBackIntoFileResult done;
    ZeroWithoutMemory([&] {
        ReadBackResult read = ReadBackProfile(device, facts, MacroNamePrefixText());
        done.transfer = read.transfer;
        done.fileWritten = read.transfer.Ok() && WriteBytes(file, EncodeProfileFile(read.profile));
        return 1;
    });
    return done;
}

TransferResult ProfileStore::ReloadFromKeyboard(device::Commands& device,
                                                device::KeyboardFacts& facts, bool keepApplyState) {
    paths::SeedUserDataFolder(paths_);
    const stdfs::path working = WorkingProfileFile();
    const ReadBackIntoFileResult readBack = ReadBackIntoFile(device, facts, working);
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
    return WriteKeysAndMacros(device, facts, snapshot_, allProfiles, frontEnd_);
}

ImportOutcome ProfileStore::ImportProfile(const stdfs::path& file, device::Commands& device,
                                          device::KeyboardFacts& facts) {
    if (ValidateProfileFile(file) != validation::kValid) {
        frontEnd_.ShowMessage("MAIN_PROMPT_INPORT");
        return {ImportResult::Refused, {}};
    }
    ImportOutcome outcome{ImportResult::LoadFailed, {}};
    if (LoadProfileFile(file) == 1) {
        SaveWorkingProfile();
        outcome.transfer = WriteFromEditingCopy(device, facts, true);
        outcome.result = outcome.transfer.Ok() ? ImportResult::Written : ImportResult::NotWritten;
    }
    const std::int32_t profile = device::ActiveProfile(device, facts);
    {
        const auto lock = editing_.Take();
        frontEnd_.ShowAssignments(profile);
    }
    frontEnd_.SetApplyEnabled(false);
    return outcome;
}

int ProfileStore::ExportProfile(const stdfs::path& file) {
    return WriteProfileFile(file);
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

stdfs::path ProfileListFile(const stdfs::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".fwc");
}

}  // namespace orvantix::model

/*
 * Provides file helpers for the program. They read whole files, replace a file by writing a
 * temporary sibling and renaming it over the target, read and write files the user picks with
 * checks, and hold a lock on a sibling .lock file. A replacement runs WriteTarget and
 * CreateTempFile, copies the old mode, writes, syncs, closes, renames, then syncs the folder.
 * TempFileGuard deletes the temporary file on each early return. WriteFileAtomically creates
 * missing folders and skips the permission checks. WriteChosenFile refuses dangling links,
 * non-regular files, missing folders and write-protected targets.
 */
#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include "platform/fs/UniqueFd.h"

namespace orvantix::fs {
namespace {

namespace stdfs = std::filesystem;

// Removes the temporary file unless the rename has taken it over.
class TempFileGuard {
public:
    explicit TempFileGuard(stdfs::path path) : path_(std::move(path)) {}
    // An empty path marks a released guard, and a failed unlink is ignored.
    ~TempFileGuard() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    // Called once the rename has moved the temporary file onto the target, after which no
    // temporary name is left to remove.
    void Release() { path_.clear(); }

private:
    stdfs::path path_;
};

// write may take fewer bytes than asked, so the loop moves past what was taken and retries
// interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Retries only on EINTR; any other error gives false and leaves errno for the caller.
bool FsyncRetrying(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The alphabet has 62 characters, so picks run from 0 to 61; sizeof counts the terminating NUL,
// hence the minus 2.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix) {
        c = kAlphabet[pick(device)];
    }
    return suffix;
}

struct TempFile {
    UniqueFd fd;
    stdfs::path path;
};

// Like mkstemp, but the file is created with 0666 so that the umask decides a new file's mode,
// as it would for a file written in place.
bool CreateTempFile(const stdfs::path& folder, const stdfs::path& name, TempFile& temp) {
    // Up to 64 tries with fresh suffixes. A clash (EEXIST) or an interrupt tries again, and any
    // other error stops at once with errno set.
    constexpr int kAttempts = 64;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // For a target named data.ini, the candidate is .data.ini.tmp followed by 8 random
        // characters. It sits hidden in the same folder, so the later rename stays within one file
        // system.
        stdfs::path candidate = folder / ("." + name.string() + ".tmp" + RandomSuffix());
        // O_EXCL makes the call fail rather than open a file that already exists under that name.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.fd = UniqueFd(fd);
            temp.path = std::move(candidate);
            return true;
        }
        if (errno != EEXIST && errno != EINTR) {
            return false;
        }
    }
    return false;
}

// The file a write lands in: a symbolic link is followed, so that a linked configuration file
// stays linked.
stdfs::path WriteTarget(const stdfs::path& file) {
    std::error_code error;
    // Only a link is resolved, and weakly_canonical also resolves links in the folders above it.
    // If resolution fails, the link path itself is returned, and a rename then replaces the link.
    if (stdfs::is_symlink(file, error)) {
        stdfs::path resolved = stdfs::weakly_canonical(file, error);
        if (!error) {
            return resolved;
        }
    }
    return file;
}

std::string SystemReason(int error) {
    return std::system_category().message(error);
}

// Why an existing `target` must not be replaced: the user may not write it, or nobody may. A
// rename would replace it all the same, since only the folder's permissions count for that; and
// root passes every check of access(), so for it a file without write bits is protected on
// purpose. Empty when it may be written, or is not there yet.
std::string WriteProtection(const stdfs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : SystemReason(errno);
    }
    // AT_EACCESS checks with the effective user, the one an open would use.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return SystemReason(errno);
    }
    // Root passes faccessat for any file, so the mode is checked as well: a file with no write bit
    // for anyone is refused with the EACCES text.
    constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    return (info.st_mode & kAnyWrite) == 0 ? SystemReason(EACCES) : std::string();
}

// A bare file name has no parent, so the current folder is used.
stdfs::path FolderOf(const stdfs::path& target) {
    return target.has_parent_path() ? target.parent_path() : stdfs::path(".");
}

void SyncFolder(const stdfs::path& folder) {
    // Only makes the rename durable; the new content is already in place, so a file system
    // that cannot sync folders is no failure.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) {
        FsyncRetrying(fd.Get());
    }
}

// Writes `bytes` beside `target` and renames them over it. Empty on success, else the system's
// reason; a failure leaves the old file whole and no temporary file behind.
std::string ReplaceFile(const stdfs::path& target, std::string_view bytes) {
    const stdfs::path folder = FolderOf(target);
    TempFile temp;
    if (!CreateTempFile(folder, target.filename(), temp)) {
        return SystemReason(errno);
    }
    TempFileGuard guard(temp.path);

    // The permission bits of an existing regular file, including setuid, setgid and sticky through
    // 07777, are copied to the replacement. A missing or non-regular target leaves the mode the
    // umask gave.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(temp.fd.Get(), old.st_mode & 07777) != 0) {
        return SystemReason(errno);
    }
    // The data is synced before the rename, so the name is never moved onto unsynced content.
    // close is checked because it can report a late write error.
    if (!WriteAll(temp.fd.Get(), bytes) || !FsyncRetrying(temp.fd.Get()) || !temp.fd.Close()) {
        return SystemReason(errno);
    }
    // rename swaps the target in one step, so readers see either the old file or the new one.
    if (::rename(temp.path.c_str(), target.c_str()) != 0) {
        return SystemReason(errno);
    }
    guard.Release();
    SyncFolder(folder);
    return {};
}

}  // namespace

// Returns nothing for a missing, unreadable or non-regular file; an empty regular file gives an
// empty string. Reads 16384-byte pieces until end of file rather than trusting the size from
// fstat.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Tells a file that is not there yet (empty text, ready for a first write) from one that is there
// but unreadable (nothing), so an update never builds on a file it failed to read. An error from
// exists also gives nothing.
std::optional<std::string> ReadFileForUpdate(const std::filesystem::path& file) {
    if (std::optional<std::string> bytes = ReadWholeFile(file)) {
        return bytes;
    }
    std::error_code error;
    if (stdfs::exists(file, error) || error) {
        return std::nullopt;
    }
    return std::string();
}

// Only a path ending in a name is accepted, so "dir/" fails. Missing folders are made first, and
// no write-protection check is done.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const stdfs::path target = WriteTarget(file);
    if (!target.has_filename()) {
        return false;
    }
    std::error_code error;
    stdfs::create_directories(FolderOf(target), error);
    return !error && ReplaceFile(target, bytes).empty();
}

// O_NONBLOCK keeps a FIFO or device the user picked from blocking the open; the regular-file check
// follows. If fstat fails, only reason_ is set.
ChosenFileReader::ChosenFileReader(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    using Outcome = ChosenFileRead::Outcome;
    if (!fd_.Valid()) {
        opened_ = errno == ENOENT ? Outcome::Missing : Outcome::CannotRead;
        reason_ = SystemReason(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) {
        reason_ = SystemReason(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        opened_ = Outcome::NotRegular;
        reason_ = "not a regular file";
        return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    opened_ = Outcome::Read;
}

// Fills `into` until it is full or the file ends, so a short count means end of file; an error
// returns nothing and keeps the reason.
std::optional<std::size_t> ChosenFileReader::ReadNext(std::span<std::uint8_t> into) {
    std::size_t got = 0;
    while (got < into.size()) {
        const ssize_t part = ::read(fd_.Get(), into.data() + got, into.size() - got);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part < 0) {
            reason_ = SystemReason(errno);
            return std::nullopt;
        }
        if (part == 0) {
            break;
        }
        got += static_cast<std::size_t>(part);
    }
    return got;
}

// The limit is checked against the size seen at open, and one ReadNext fills a buffer of that
// size. A file that grew since is cut to that size, and one that shrank gives fewer bytes.
// Example: a 10-byte file with maxSize 8 is TooLarge.
ChosenFileRead ReadChosenFile(const std::filesystem::path& file, std::uint64_t maxSize) {
    using Outcome = ChosenFileRead::Outcome;
    ChosenFileRead read;
    ChosenFileReader reader(file);
    if (reader.Opened() != Outcome::Read) {
        read.outcome = reader.Opened();
        read.reason = reader.Reason();
        return read;
    }
    if (reader.Size() > maxSize) {
        read.outcome = Outcome::TooLarge;
        read.reason = "larger than " + std::to_string(maxSize) + " bytes";
        return read;
    }
    try {
        read.bytes.resize(reader.Size());
    } catch (const std::bad_alloc&) {
        read.outcome = Outcome::NoMemory;
        read.reason = "not enough memory";
        return read;
    }
    const std::optional<std::size_t> got = reader.ReadNext(read.bytes);
    // A read error leaves the outcome as it was initialised and drops any bytes read so far.
    if (!got) {
        read.reason = reader.Reason();
        read.bytes.clear();
        return read;
    }
    read.bytes.resize(*got);
    read.outcome = Outcome::Read;
    return read;
}

// The link itself is inspected first, so a dangling link is named as such. A path that does not
// exist yet passes this step and becomes a new file.
std::string WriteChosenFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    const stdfs::file_status link = stdfs::symlink_status(file, error);
    if (stdfs::exists(link)) {
        const stdfs::file_status target = stdfs::status(file, error);
        if (!stdfs::exists(target)) {
            return "a symbolic link to nothing";
        }
        if (!stdfs::is_regular_file(target)) {
            return "not a regular file";
        }
    }
    const stdfs::path target = WriteTarget(file);
    if (!target.has_filename()) {
        return "not a file name";
    }
    if (!stdfs::is_directory(FolderOf(target), error)) {
        return "the folder " + FolderOf(target).string() + " does not exist";
    }
    // Refused here because the rename would replace the file even when the file itself is not
    // writable.
    if (std::string protection = WriteProtection(target); !protection.empty()) {
        return protection;
    }
    return ReplaceFile(target, bytes);
}

// The lock is taken on a sibling file named by appending .lock, so data.bin is guarded by
// data.bin.lock. flock blocks until other holders let go. If the open or flock fails, fd_ is not
// set and no lock is held.
FileLock::FileLock(const std::filesystem::path& file) {
    stdfs::path lockFile = file;
    lockFile += ".lock";
    if (lockFile.has_parent_path()) {
        std::error_code error;
        stdfs::create_directories(lockFile.parent_path(), error);
    }
    // 0666 lets the umask decide the mode; the lock file is made when missing and is never removed
    // here.
    UniqueFd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.Valid()) {
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd.Get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        fd_ = fd.Release();
    }
}

// Closing the descriptor releases the flock.
FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace orvantix::fs

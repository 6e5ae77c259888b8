#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/UniqueFd.h"

namespace orvantix::fs {

// The whole file as bytes; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// The file's bytes for a read-modify-write: the empty text when the file does not exist yet;
// nullopt when it exists but cannot be read, since rewriting it would lose what it holds.
std::optional<std::string> ReadFileForUpdate(const std::filesystem::path& file);

// Replaces `file` with `bytes` so that a crash or a full disk never leaves a half-written file:
// the bytes go to a temporary file in the same folder, are flushed to disk, then renamed over
// the old one. Creates missing parent folders. False when anything fails; the old file is then
// untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// What reading a file the user chose found.
struct ChosenFileRead {
    enum class Outcome { Read, Missing, NotRegular, TooLarge, CannotRead, NoMemory };
    Outcome outcome = Outcome::CannotRead;
    std::vector<std::uint8_t> bytes;
    // Why it was not read, with the system's reason where there is one.
    std::string reason;
};

// A file the user named, opened to be read a part at a time: read-only and without blocking, so
// a FIFO or a device never holds the program up, and taken only when it is a regular file. Lets a
// reader judge the file by its size and first bytes before it reads (and makes room for) more.
class ChosenFileReader {
public:
    explicit ChosenFileReader(const std::filesystem::path& file);

    // Read when open; otherwise Missing, NotRegular or CannotRead, and Reason() says why.
    ChosenFileRead::Outcome Opened() const { return opened_; }
    const std::string& Reason() const { return reason_; }
    // The size when the file was opened.
    std::uint64_t Size() const { return size_; }
    // Fills `into` with the next bytes: how many there were before the file ended (fewer when it
    // shrank meanwhile), or nothing when reading failed, Reason() then saying why.
    std::optional<std::size_t> ReadNext(std::span<std::uint8_t> into);

private:
    UniqueFd fd_;
    ChosenFileRead::Outcome opened_ = ChosenFileRead::Outcome::CannotRead;
    std::string reason_;
    std::uint64_t size_ = 0;
};

// Reads a file the user named whole, as ChosenFileReader opens it, and only when it holds at most
// `maxSize` bytes, which is checked before anything is read.
ChosenFileRead ReadChosenFile(const std::filesystem::path& file, std::uint64_t maxSize);

// Writes a file the user named (an export), replaced atomically like every other file, but only
// where that is what the user meant: an existing name must be a regular file or a symbolic link to
// one, whose target is then replaced, and one the user may write and that has a write bit; the
// folder must exist, since none is made. Empty on success; otherwise why not, with the system's
// reason. The old file is then untouched.
std::string WriteChosenFile(const std::filesystem::path& file, std::string_view bytes);

// An exclusive advisory lock (flock) on a companion lock file "<file>.lock", held for the
// object's life. Serialises read-modify-write cycles of several processes on one file.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked; the caller may still go on.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace orvantix::fs

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/DeviceResult.h"

// What a use case of the keyboard session gives back: what it did, or the step that failed with
// its cause and the detail a message needs, and what is worth telling either way. The session
// never words any of it: the window and the tool each have a table of their own.
namespace orvantix::session {

enum class Step : std::uint8_t {
    // Nothing was sent.
    NoProfile,       // the editing copy holds no profile to write
    KeyboardUnread,  // the keyboard did not answer when it arrived, so nothing goes to it
    // Another program wrote to the keyboard since the editing copy was read from it, so writing
    // from the copy would mix the two.
    ChangedElsewhere,
    MacrosTooLong,  // the macros do not fit the keyboard's memory, not even without names
    ValueRefused,   // a lighting value out of its range
    NoSuchMacro,    // a key was to play a macro the keyboard does not hold; `detail` names it
    // Talking to the keyboard; `result` says how it answered.
    ActiveProfileUnknown,  // with result kOk: the keyboard could not tell which profile is active
    BeginUpdate,
    WriteMacroArea,
    WriteKeyTable,  // `keyTable` names the profile, as the three read and check steps below
    EndUpdate,
    ReadKeyTable,
    ReadMacroArea,
    KeyTableNotKept,   // read back after the write, the key table differs from what was sent
    MacroAreaNotKept,  // the same for the macro area
    ReadInformation,
    SwitchProfile,
    ReadLighting,  // the effect list or the profile's records
    WriteLighting,
    // Files; `file` names the file and `detail` says why, with the system's reason.
    ReadFile,         // it could not be read
    NotOurFormat,     // its header is not a profile file's
    NotAProfileFile,  // the wrong size, or broken inside
    FileContent,      // a key plays a macro it does not hold, or names no key at all
    WriteFile,
    SaveWorkingFile,  // the working profile file could not be written
};

struct Failure {
    Step step;
    device::DeviceResult result = device::result::kOk;
    std::int32_t keyTable = -1;
    std::filesystem::path file;
    std::string detail;

    friend bool operator==(const Failure&, const Failure&) = default;
};

// Something to tell even when the use case did what was asked.
struct Note {
    enum class Kind : std::uint8_t {
        BackupNotSaved,     // `file` is the backups folder
        MacroNamesLeftOut,  // the macros fit only without their names
        KeyColoursNotSaved  // the keyboard has the colours, `file` (the scheme file) has not
    };
    Kind kind;
    std::filesystem::path file;

    friend bool operator==(const Note&, const Note&) = default;
};

// A use case whose success says it all.
struct Done {};

template <class Value = Done>
struct [[nodiscard]] Result {
    std::optional<Failure> failure;
    // On failure, what was done before it, where the use case says so.
    Value value{};
    std::vector<Note> notes;

    bool Ok() const { return !failure.has_value(); }
};

// Where a use case's result goes. Called on the session's device thread: the window hands it on
// to its own thread, the tool waits for it (Await.h). A use case dropped because the session
// ended never calls it.
template <class Value = Done>
using Reply = std::function<void(Result<Value>)>;

}  // namespace orvantix::session

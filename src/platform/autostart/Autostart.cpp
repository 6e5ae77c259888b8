/*
 * Reads and writes the desktop autostart entry for the program. FoldersFromEnvironment finds the
 * user's folder and the system folders from the XDG variables. StartsAtLogin lets an existing user
 * entry decide, and otherwise asks the first system entry. SetStartAtLogin either deletes the user
 * entry or writes one, through the atomic file writer, that starts or hides the program. Entries
 * are parsed only as plain key=value lines, and their sections are not told apart.
 */
#include "platform/autostart/Autostart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/fs/AtomicFile.h"

namespace orvantix::autostart {
namespace {

namespace stdfs = std::filesystem;

// An unset variable and an empty one both give the empty string, which callers treat as unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The value of `key` in the entry's lines, as written; none when it has no such line.
std::optional<std::string> ValueOf(const std::string& entry, std::string_view key) {
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must be followed directly by "=", so "Hidden" matches neither "HiddenX=..." nor
        // "Hidden = true". The first matching line wins.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// A file that cannot be opened reads as empty and so counts as starting. Values are compared
// exactly, so "True" does not hide the entry.
bool EntryStarts(const stdfs::path& file) {
    std::ifstream in(file);
    const std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ValueOf(entry, "Hidden") != "true" &&
           ValueOf(entry, "X-GNOME-Autostart-enabled") != "false";
}

// Returns the first folder, in XDG_CONFIG_DIRS order, that holds a regular file of that name; a
// folder that gives an error is skipped.
std::optional<stdfs::path> SystemEntry(const Folders& folders) {
    for (const stdfs::path& folder : folders.system) {
        std::error_code error;
        if (stdfs::is_regular_file(folder / kEntryName, error)) {
            return folder / kEntryName;
        }
    }
    return std::nullopt;
}

// The program's path quoted as Exec= wants it, so that any path still starts it: inside the
// quotes ", `, $ and \ take a backslash, and the entry's own string escaping then doubles every
// backslash.
std::string Quoted(const stdfs::path& program) {
    // Example: /opt/a$b is written as "/opt/a\\$b", with two backslashes before the dollar, and
    // each backslash in a path becomes four.
    std::string quoted = "\"";
    for (const char c : program.string()) {
        if (c == '\\') {
            quoted += "\\\\\\\\";
        } else {
            if (c == '"' || c == '`' || c == '$') {
                quoted += "\\\\";
            }
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The /Start argument follows the quoted path, and the autostart-enabled key is set to true, so
// EntryStarts reads this entry as starting.
std::string Entry(const stdfs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvantix Configurator\n"
           "Comment=Keeps the Orvantix keyboard's configurator in the notification area\n"
           "Exec=" +
           Quoted(program) +
           " /Start\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Written in place of deleting the user's entry when a system entry exists, because a user entry
// overrides it and EntryStarts reads Hidden=true as off.
constexpr char kHiddenEntry[] =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Orvantix Configurator\n"
    "Hidden=true\n";

std::optional<std::string> Failed(const stdfs::path& file, const std::string& why) {
    return "cannot write " + file.string() + ": " + why;
}

}  // namespace

// An empty XDG_CONFIG_HOME falls back to HOME/.config. If HOME is empty too, the result is the
// relative path .config/autostart.
Folders FoldersFromEnvironment() {
    Folders folders;
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    folders.user = (configHome.empty() ? stdfs::path(Environment("HOME")) / ".config"
                                       : stdfs::path(configHome)) /
                   "autostart";
    std::string configDirs = Environment("XDG_CONFIG_DIRS");
    if (configDirs.empty()) {
        configDirs = "/etc/xdg";
    }
    std::istringstream dirs(configDirs);
    std::string dir;
    // Splits on ":" and drops empty pieces, so "/a::/b:" gives /a/autostart and then /b/autostart.
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty()) {
            folders.system.push_back(stdfs::path(dir) / "autostart");
        }
    }
    return folders;
}

bool StartsAtLogin(const Folders& folders) {
    std::error_code error;
    // Any existing user entry decides, even a non-regular file. An error from exists counts as no
    // entry.
    if (stdfs::exists(folders.user / kEntryName, error)) {
        return EntryStarts(folders.user / kEntryName);
    }
    const std::optional<stdfs::path> system = SystemEntry(folders);
    return system && EntryStarts(*system);
}

std::optional<std::string> SetStartAtLogin(const Folders& folders, bool on,
                                           const stdfs::path& program) {
    const stdfs::path file = folders.user / kEntryName;
    std::error_code error;
    // Removing the file is enough only when no system entry would take over. A user file that is
    // already gone is no error, since remove then returns false with no error set.
    if (!on && !SystemEntry(folders)) {
        if (!stdfs::remove(file, error) && error) {
            return "cannot remove " + file.string() + ": " + error.message();
        }
        return std::nullopt;
    }
    stdfs::create_directories(folders.user, error);
    if (error) {
        return Failed(file, error.message());
    }
    // errno is cleared first, so a failure that sets no errno gets the generic text instead of a
    // stale code.
    errno = 0;
    if (!fs::WriteFileAtomically(file, on ? Entry(program) : std::string(kHiddenEntry))) {
        return Failed(file, errno != 0 ? std::strerror(errno) : "the file system refused it");
    }
    return std::nullopt;
}

}  // namespace orvantix::autostart

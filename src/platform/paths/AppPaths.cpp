/*
 * Builds the program's file and folder paths and prepares the per-user data folder. ForExecutable
 * fills the installation paths from the executable's location. SetUserDataRoot must be called
 * after it, before the user-side members, and the scheme-file methods built on them, hold
 * anything. RuntimeFolder and KeyboardTurnFile locate the per-user lock. SeedUserDataFolder and
 * CopyTemplateScheme copy the template into the user's scheme files, each write under an
 * fs::FileLock on its target.
 */
#include "platform/paths/AppPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/PrivateFolder.h"

namespace orvantix::paths {
namespace stdfs = std::filesystem;

namespace {

// Appends with += rather than /, so no separator is inserted: the prefix
// ".../Skins/UserDengColor_" and "3.userd" give ".../Skins/UserDengColor_3.userd".
stdfs::path WithSuffix(const stdfs::path& prefix, std::string_view suffix) {
    stdfs::path path = prefix;
    path += std::string(suffix);
    return path;
}

}  // namespace

AppPaths AppPaths::ForExecutable(const stdfs::path& executable) {
    AppPaths paths;
    paths.exeFileName = executable.filename().string();
    // Taken from the path as given; a bare file name gives an empty folder, and every path below
    // then becomes relative.
    paths.exeFolder = executable.parent_path();
    paths.helpFolder = paths.exeFolder / "Help";
    paths.skinsFolder = paths.exeFolder / "Skins";
    paths.mainSkinFile = paths.skinsFolder / "Main.ini";
    paths.profileSkinFile = paths.skinsFolder / "Profile.ini";
    paths.compositeSkinFile = paths.skinsFolder / "Composite.ini";
    paths.colourTemplatePrefix = paths.skinsFolder / "UserDengColor_";
    paths.daemonFile = paths.exeFolder / "ruvendel";
    return paths;
}

void AppPaths::SetUserDataRoot(const stdfs::path& localDataFolder) {
    userDataFolder = localDataFolder / std::string(kUserFolderName);
    userSettingsFile = userDataFolder / "wskb.ini";
    userColourPrefix = userDataFolder / "UserDengColor_";
}

stdfs::path AppPaths::TemplateSchemeFile() const {
    return WithSuffix(colourTemplatePrefix, "3.userd");
}

stdfs::path AppPaths::UserSchemeFile(int profile) const {
    return WithSuffix(userColourPrefix, std::to_string(profile) + ".userd");
}

stdfs::path AppPaths::WorkingProfileFile() const {
    return userDataFolder / "$Profile0";
}

std::string AppProfileKey() {
    return std::string(kAppProfileRoot) + "\\" + std::string(kApplicationTitle);
}

stdfs::path LocalDataFolder() {
    stdfs::path folder;
    // XDG_DATA_HOME counts only when it is absolute. An empty or relative value falls through to
    // $HOME/.local/share, and without HOME the system temporary folder is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = stdfs::path(home) / ".local" / "share";
    } else {
        folder = stdfs::temp_directory_path();
    }
    std::error_code error;
    // A failure to create the folder lands in `error` and is ignored; the folder is returned
    // whether or not it exists.
    stdfs::create_directories(folder, error);
    return folder;
}

stdfs::path RuntimeFolder(std::string* problem) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        return runtime;
    }
    // The fallback is made per user through the numeric uid: /tmp/orvantix-1000 for uid 1000.
    const stdfs::path folder = "/tmp/orvantix-" + std::to_string(::getuid());
    std::string why = fs::MakePrivateFolder(folder);
    // MakePrivateFolder reports success with an empty reason. Any text means the folder cannot be
    // used, so an empty path is returned.
    if (why.empty()) {
        return folder;
    }
    if (problem != nullptr) {
        *problem = std::move(why) + " (remove it, or set XDG_RUNTIME_DIR)";
    }
    return {};
}

stdfs::path KeyboardTurnFile(std::string* problem) {
    const stdfs::path folder = RuntimeFolder(problem);
    // An empty runtime folder stays empty rather than turning into a bare relative file name.
    return folder.empty() ? folder : folder / "orvantix-keyboard-0c45-672e.lock";
}

stdfs::path RunningExecutable() {
    std::error_code error;
    // On failure the error is dropped and read_symlink gives an empty path.
    return stdfs::read_symlink("/proc/self/exe", error);
}

bool CopyTemplateScheme(const AppPaths& paths, int profile) {
    if (profile < 0 || profile >= kSchemeFileProfiles) {
        return false;
    }
    // A missing or unreadable template reads as "", so the profile's file is replaced by an empty
    // one rather than kept.
    const std::string bytes = fs::ReadWholeFile(paths.TemplateSchemeFile()).value_or("");
    const stdfs::path target = paths.UserSchemeFile(profile);
    // The lock is held until the function returns, covering the atomic write.
    const fs::FileLock lock(target);
    return fs::WriteFileAtomically(target, bytes);
}

void SeedUserDataFolder(const AppPaths& paths) {
    std::error_code error;
    // An existing folder means this is not the first run, so it is left alone. create_directories
    // also returns false on failure, so a folder that could not be made is never seeded.
    if (stdfs::exists(paths.userDataFolder, error) ||
        !stdfs::create_directories(paths.userDataFolder, error)) {
        return;
    }
    for (int profile = 0; profile < kSchemeFileProfiles; ++profile) {
        CopyTemplateScheme(paths, profile);
    }
}

}  // namespace orvantix::paths

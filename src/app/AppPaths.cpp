/*
 * Builds every path the program uses. ForExecutable derives the installation paths beside the
 * executable, and SetUserDataRoot adds the per-user ones, which SeedUserDataFolder needs, so it
 * must run first. The scheme-file helpers append text to the two prefixes. LocalDataFolder and
 * RunningExecutable supply the two roots.
 */
#include "app/AppPaths.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace orvantix::app {
namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(const fs::path& prefix, std::string_view suffix) {
    fs::path path = prefix;
    // Using += extends the last component instead of adding a new one as / would, so
    // ".../Skins/UserDengColor_" with "3.userd" becomes ".../Skins/UserDengColor_3.userd".
    path += std::string(suffix);
    return path;
}

// A byte-for-byte copy keeps the template's line ends; a missing template leaves an empty file.
void CopyTemplate(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (in && out) {
        out << in.rdbuf();
    }
}

}  // namespace

AppPaths AppPaths::ForExecutable(const fs::path& executable) {
    AppPaths paths;
    paths.exeFileName = executable.filename().string();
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

void AppPaths::SetUserDataRoot(const fs::path& localDataFolder) {
    userDataFolder = localDataFolder / std::string(kUserFolderName);
    userSettingsFile = userDataFolder / "wskb.ini";
    userColourPrefix = userDataFolder / "UserDengColor_";
}

fs::path AppPaths::TemplateSchemeFile() const {
    return WithSuffix(colourTemplatePrefix, "3.userd");
}

fs::path AppPaths::UserSchemeFile(int profile) const {
    return WithSuffix(userColourPrefix, std::to_string(profile) + ".userd");
}

fs::path AppPaths::WorkingProfileFile() const {
    return userDataFolder / "$Profile0";
}

fs::path LocalDataFolder() {
    fs::path folder;
    // Only an absolute XDG_DATA_HOME counts. A relative or empty value falls through to HOME, and
    // with HOME unset or empty the temporary directory is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = fs::path(home) / ".local" / "share";
    } else {
        folder = fs::temp_directory_path();
    }
    // A failure to create the folder is ignored, and the path is returned anyway.
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

fs::path RunningExecutable() {
    std::error_code error;
    // On failure this overload returns an empty path, and ForExecutable then yields relative paths
    // such as "Skins/Main.ini".
    return fs::read_symlink("/proc/self/exe", error);
}

void SeedUserDataFolder(const AppPaths& paths) {
    std::error_code error;
    // Seeding happens only when this call creates the folder, so existing scheme files are never
    // overwritten.
    if (fs::exists(paths.userDataFolder, error) ||
        !fs::create_directories(paths.userDataFolder, error)) {
        return;
    }
    // Profiles 0, 1 and 2 each get their own copy of the one template file.
    for (int profile = 0; profile < 3; ++profile) {
        CopyTemplate(paths.TemplateSchemeFile(), paths.UserSchemeFile(profile));
    }
}

}  // namespace orvantix::app

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Every file and folder the program uses: the installation beside the executable and the
// user's data folder. Built once at start and read-only afterwards. Standard library only, so the
// model and the command-line tool use it as the window does.
namespace orvantix::paths {

inline constexpr std::string_view kUserFolderName = "VX380-5_QM447";
// The program's title: the registry sub-key of its own settings and the caption of its prompts.
inline constexpr std::string_view kApplicationTitle = "Orvantix";
// Where the program's own settings live, with kApplicationTitle below it ("PROFILES": "Flip", the
// profile list, the record delay; "SETTINGS": the check of writes).
inline constexpr std::string_view kAppProfileRoot = "Software\\Orvantix_Corvale";

struct AppPaths {
    std::string exeFileName;
    std::filesystem::path exeFolder;
    std::filesystem::path helpFolder;
    std::filesystem::path skinsFolder;
    std::filesystem::path mainSkinFile;
    std::filesystem::path profileSkinFile;
    std::filesystem::path compositeSkinFile;
    // A prefix: the template scheme is this, "3" and ".userd".
    std::filesystem::path colourTemplatePrefix;
    std::filesystem::path daemonFile;

    std::filesystem::path userDataFolder;
    std::filesystem::path userSettingsFile;
    // A prefix: profile n's scheme file is this, n and ".userd".
    std::filesystem::path userColourPrefix;

    // Installation paths from the executable's absolute path; the user paths stay empty.
    static AppPaths ForExecutable(const std::filesystem::path& executable);
    // Fills the per-user paths below `localDataFolder`.
    void SetUserDataRoot(const std::filesystem::path& localDataFolder);

    std::filesystem::path TemplateSchemeFile() const;
    std::filesystem::path UserSchemeFile(int profile) const;
    // Every profile number gets the one working file.
    std::filesystem::path WorkingProfileFile() const;
};

// The key of the program's own settings: kAppProfileRoot\kApplicationTitle.
std::string AppProfileKey();

// $XDG_DATA_HOME, else ~/.local/share; created when missing.
std::filesystem::path LocalDataFolder();
// The running program's own executable.
std::filesystem::path RunningExecutable();

// $XDG_RUNTIME_DIR when it is an absolute path, else /tmp/orvantix-<uid>, made when missing and
// accepted only as a folder of this user that nobody else may write to (fs::MakePrivateFolder).
// Empty when unusable, with why in `problem`, one line: the program must then stop rather than
// run without its lock, since another user may have made the folder first.
std::filesystem::path RuntimeFolder(std::string* problem = nullptr);
// The lock every program of this user takes in turn to talk to the keyboard (in the runtime
// folder, named after the keyboard's vendor and product); empty without a runtime folder, with
// why in `problem`.
std::filesystem::path KeyboardTurnFile(std::string* problem = nullptr);

// The onboard profiles that have a scheme file each.
inline constexpr int kSchemeFileProfiles = 3;

// Replaces profile `profile`'s scheme file (0..2) with a byte-for-byte copy of the template, so
// line ends survive; a missing template gives an empty file. The file is replaced atomically
// under the lock the INI writers take, so a copy never interleaves with an entry's update.
// False for another profile or when the file could not be written.
bool CopyTemplateScheme(const AppPaths& paths, int profile);

// First run: creates the user folder and copies the template scheme to profiles 0..2. Does
// nothing when the folder (or a file of that name) exists.
void SeedUserDataFolder(const AppPaths& paths);

}  // namespace orvantix::paths

#pragma once

#include <filesystem>
#include <string>

// Every file and folder the program uses: the installation beside the executable and the
// user's data folder. Built once at start and read-only afterwards.
namespace orvantix::app {

inline constexpr std::string_view kUserFolderName = "VX380-5_QM447";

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

// $XDG_DATA_HOME, else ~/.local/share; created when missing.
std::filesystem::path LocalDataFolder();
// The running program's own executable.
std::filesystem::path RunningExecutable();

// First run: creates the user folder and copies the template scheme to profiles 0..2. Does
// nothing when the folder (or a file of that name) exists.
void SeedUserDataFolder(const AppPaths& paths);

}  // namespace orvantix::app

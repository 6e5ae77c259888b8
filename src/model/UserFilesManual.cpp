/*
 * Builds the FILES and ENVIRONMENT sections of the manual from the same path helpers the program
 * itself uses, so the file names shown follow the code. An AppPaths is rooted at the literal text
 * $XDG_DATA_HOME, so its paths read as shell variables rather than as the current user's folders.
 * The backup folder and the numbers for keeping backups come from the backup code. The two
 * remaining FILES entries and every ENVIRONMENT entry are fixed text.
 */
#include "model/UserFilesManual.h"

#include <string>

#include "model/Backups.h"
#include "model/ProfileStore.h"
#include "platform/paths/AppPaths.h"

namespace orvantix::model {
namespace {

// The folders as a shell names them: the paths are built below the variables themselves.
constexpr const char* kDataHome = "$XDG_DATA_HOME";

// Only the last component is shown, because each file is listed under the folder entry that
// already names where it lives.
std::string Name(const std::filesystem::path& path) {
    return path.filename().string();
}

}  // namespace

std::vector<manual::Section> UserFilesManual() {
    paths::AppPaths paths;
    // The root is the variable's name, not its value, so the manual reads the same for every user.
    // The trailing "/" added next makes the entry read as a folder.
    paths.SetUserDataRoot(kDataHome);
    const std::string folder = paths.userDataFolder.string() + "/";
    // Each entry is a name, a description and an empty third member, and the closing false is
    // passed through unchanged. The scheme range names only its first and last files, 0 and
    // kSchemeFileProfiles - 1. The day count divides kBackupMonth's count by 24 with integer
    // division, so a count of 720 prints 30.
    manual::Section files{
        "FILES",
        {},
        {{folder,
          "The user's data folder, made at the first start: the working profile file " +
              Name(paths.WorkingProfileFile()) + ", the colour schemes " +
              Name(paths.UserSchemeFile(0)) + " to " +
              Name(paths.UserSchemeFile(paths::kSchemeFileProfiles - 1)) +
              " and the settings file " + Name(paths.userSettingsFile) + ".",
          {}},
         {BackupFolderOf(paths).string() + "/",
          "The keyboard's history: a backup whenever an arriving keyboard holds something new, "
          "and before every import, restore, assign and Default. The newest " +
              std::to_string(kBackupsKept) +
              " are kept; of older ones, one an hour while they are younger than a day and one "
              "a day while they are younger than " +
              std::to_string(kBackupMonth.count() / 24) + " days; never more than " +
              std::to_string(kMaxBackups) + ".",
          {}},
         {"$XDG_CONFIG_HOME/orvantix/registry.txt",
          "The program's settings (the registry file), shared by the window and the tool.",
          {}},
         {"$XDG_RUNTIME_DIR/orvantix-keyboard-0c45-672e.lock",
          "The lock the window and the tool take in turn for each exchange with the keyboard.",
          {}}},
        false};
    // The fallbacks named here are text only; nothing in this function reads the environment.
    manual::Section environment{
        "ENVIRONMENT",
        {},
        {{"XDG_DATA_HOME", "Holds the user's data folder; ~/.local/share when unset.", {}},
         {"XDG_CONFIG_HOME", "Holds the registry file; ~/.config when unset.", {}},
         {"XDG_RUNTIME_DIR",
          "The runtime folder that holds the lock. When unset, /tmp/orvantix-UID is used, and "
          "only when it is a folder of the user's that nobody else may write to; otherwise the "
          "program says why and stops.",
          {}},
         {"ORVANTIX_VKBD_DIR",
          "The folder of virtual keyboards' sockets (see orvantix-vkbd(1)); "
          "$XDG_RUNTIME_DIR/orvantix-vkbd, else /tmp/orvantix-vkbd-UID, when unset.",
          {}}},
        false};
    // FILES comes before ENVIRONMENT in the returned list.
    return {files, environment};
}

}  // namespace orvantix::model

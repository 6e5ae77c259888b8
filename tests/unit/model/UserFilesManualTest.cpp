/*
 * Checks that the FILES section of the user files manual names every place where the programs keep
 * the user's files. The XDG variables are pointed into a temporary folder, and each place is taken
 * from the path functions the programs use. Each path is then rewritten with the variable in place
 * of its root and looked up among the section's item terms.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/ProfileStore.h"
#include "model/UserFilesManual.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "tests/unit/support/ScopedEnv.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::model {
namespace {

// The place as the manual names it: below the variable that moves it.
std::string AsNamed(const std::filesystem::path& place, const std::filesystem::path& root,
                    const std::string& variable) {
    const std::string text = place.string();
    const std::string prefix = root.string();
    // Example: root /tmp/x/data and place /tmp/x/data/orvantix give $XDG_DATA_HOME/orvantix; a
    // place outside the root is returned unchanged.
    return text.starts_with(prefix) ? variable + text.substr(prefix.size()) : text;
}

bool FilesNames(const std::string& term) {
    for (const manual::Section& section : UserFilesManual()) {
        if (section.title != "FILES") {
            continue;
        }
        for (const manual::Item& item : section.items) {
            // A folder may be listed with a trailing slash, so either spelling counts.
            if (item.term == term || item.term == term + "/") {
                return true;
            }
        }
    }
    return false;
}

// The manuals name each of the user's files where the programs put them.
TEST(UserFilesManual, NamesTheFilesWhereTheProgramsKeepThem) {
    test::TempDir dir;
    const test::ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
    const test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());

    paths::AppPaths paths;
    paths.SetUserDataRoot(paths::LocalDataFolder());
    const struct {
        std::filesystem::path place;
        std::filesystem::path root;
        const char* variable;
    } places[] = {
        {paths.userDataFolder, dir / "data", "$XDG_DATA_HOME"},
        {BackupFolderOf(paths), dir / "data", "$XDG_DATA_HOME"},
        {registry::RegistryStore::DefaultFile(), dir / "config", "$XDG_CONFIG_HOME"},
        {paths::KeyboardTurnFile(), dir / "run", "$XDG_RUNTIME_DIR"},
    };
    // Each place is checked on its own, and a missing one is reported in its named form.
    for (const auto& [place, root, variable] : places) {
        const std::string named = AsNamed(place, root, variable);
        EXPECT_TRUE(FilesNames(named)) << named;
    }
}

}  // namespace
}  // namespace orvantix::model

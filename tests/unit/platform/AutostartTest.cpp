/*
 * Tests the login-autostart functions against folders inside a temporary directory, so the real
 * configuration is never touched. The fixture builds a Folders value with one user folder and one
 * system folder under a TempDir. Its helpers write an entry into a folder and read back the user's
 * entry. Each test drives SetStartAtLogin, which returns nullopt on success or an error message,
 * and then checks StartsAtLogin and the entry's text. A last test checks FoldersFromEnvironment
 * against the XDG variables, and Environment puts the process's variables back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/autostart/Autostart.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::autostart {
namespace {

namespace stdfs = std::filesystem;

class AutostartTest : public testing::Test {
protected:
    // Folders takes the user folder and then a list of system folders; here the list has exactly
    // one, which tests reach through system.front().
    AutostartTest() { folders_ = {dir_ / "home" / "autostart", {dir_ / "etc" / "autostart"}}; }

    // Creates the folder first, because the entry is written straight into it and ofstream cannot
    // make missing folders.
    void WriteEntry(const stdfs::path& folder, const std::string& text) {
        stdfs::create_directories(folder);
        std::ofstream(folder / kEntryName) << text;
    }
    std::string UserEntry() const {
        std::ifstream in(folders_.user / kEntryName);
        // Reads the whole file, or an empty string if it is missing.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDir dir_;
    Folders folders_;
    // The space in the path makes the Exec= line need quoting; otherwise the path would split into
    // two arguments.
    const stdfs::path program_ = "/opt/my tools/bin/orvantix";
};

TEST_F(AutostartTest, TheUsersEntryStartsTheProgramAndGoesAgainWhenNoSystemEntryExists) {
    EXPECT_FALSE(StartsAtLogin(folders_));
    ASSERT_EQ(SetStartAtLogin(folders_, true, program_), std::nullopt);
    EXPECT_TRUE(StartsAtLogin(folders_));
    EXPECT_NE(UserEntry().find("Exec=\"/opt/my tools/bin/orvantix\" /Start\n"), std::string::npos)
        << UserEntry();

    // Turning off with no system entry deletes the user's file rather than leaving a disabling
    // entry behind.
    ASSERT_EQ(SetStartAtLogin(folders_, false, program_), std::nullopt);
    EXPECT_FALSE(stdfs::exists(folders_.user / kEntryName));
    EXPECT_FALSE(StartsAtLogin(folders_));
    // Off again with nothing there is no failure.
    EXPECT_EQ(SetStartAtLogin(folders_, false, program_), std::nullopt);
}

// A system-wide entry (from the package) starts the program for every user; one user turns it
// off with an entry of their own that hides it, and on again by replacing that.
TEST_F(AutostartTest, ASystemEntryIsHiddenByTheUsersOwn) {
    WriteEntry(folders_.system.front(),
               "[Desktop Entry]\nType=Application\nExec=orvantix /Start\n");
    EXPECT_TRUE(StartsAtLogin(folders_));
    // With a system entry present, turning off cannot delete anything in the system folder, so the
    // user's own entry must hide it.
    ASSERT_EQ(SetStartAtLogin(folders_, false, program_), std::nullopt);
    EXPECT_NE(UserEntry().find("Hidden=true\n"), std::string::npos);
    EXPECT_FALSE(StartsAtLogin(folders_));
    // Turning on again replaces the hiding entry; StartsAtLogin then reads it as on.
    ASSERT_EQ(SetStartAtLogin(folders_, true, program_), std::nullopt);
    EXPECT_TRUE(StartsAtLogin(folders_));
}

// Exec= unquotes twice: the entry's string escapes, then the argument's quoting.
TEST_F(AutostartTest, AnyProgramPathIsQuotedSoThatItStillStarts) {
    // The path contains $, backslash and a double quote, each of which Exec= treats specially.
    ASSERT_EQ(SetStartAtLogin(folders_, true, "/opt/a$b\\c\"d/orvantix"), std::nullopt);
    EXPECT_NE(UserEntry().find("Exec=\"/opt/a\\\\$b\\\\\\\\c\\\\\"d/orvantix\" /Start\n"),
              std::string::npos)
        << UserEntry();
}

TEST_F(AutostartTest, EntriesTurnedOffByTheDesktopReadAsOff) {
    // Each pass overwrites the same user entry, so the two disabling lines are checked one at a
    // time.
    for (const std::string line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        WriteEntry(folders_.user, "[Desktop Entry]\nType=Application\n" + line + "\n");
        EXPECT_FALSE(StartsAtLogin(folders_)) << line;
    }
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsNamed) {
    // A plain file named home stops create_directories from making home/autostart, which forces
    // the write to fail.
    std::ofstream(dir_ / "home") << "a file where the folder should be";
    const std::optional<std::string> failed = SetStartAtLogin(folders_, true, program_);
    ASSERT_TRUE(failed);
    // The message must name the full entry path, so the user can see where the write failed.
    EXPECT_NE(failed->find((folders_.user / kEntryName).string()), std::string::npos) << *failed;
    // A failed write must leave the state reading as off.
    EXPECT_FALSE(StartsAtLogin(folders_));
}

// Sets the variables for one test and puts back what the process had.
class Environment {
public:
    // Records each variable's value, or its absence, before any test changes it.
    Environment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset before is removed again rather than set to an empty
            // string.
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(AutostartFolders, FollowTheXdgVariables) {
    const Environment restored;
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // The colon-separated list gives one system folder per entry, in the same order.
    setenv("XDG_CONFIG_DIRS", "/a:/b", 1);
    const Folders folders = FoldersFromEnvironment();
    EXPECT_EQ(folders.user, stdfs::path("/cfg/autostart"));
    EXPECT_EQ(folders.system, (std::vector<stdfs::path>{"/a/autostart", "/b/autostart"}));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    setenv("HOME", "/home/u", 1);
    // With both XDG variables unset, the user folder falls back to HOME/.config and the system
    // list to /etc/xdg alone.
    const Folders defaults = FoldersFromEnvironment();
    EXPECT_EQ(defaults.user, stdfs::path("/home/u/.config/autostart"));
    EXPECT_EQ(defaults.system, std::vector<stdfs::path>{"/etc/xdg/autostart"});
}

}  // namespace
}  // namespace orvantix::autostart

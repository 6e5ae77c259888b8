// orvantix-cli's backups, restore and checked writes against a virtual keyboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/Backups.h"
#include "model/ProfileFile.h"
#include "model/WriteSettings.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/Registry.h"
#include "tests/unit/cli/CliFixture.h"
#include "vkbd/Firmware.h"
#include "vkbd/VirtualKeyboard.h"

namespace orvantix::test {
namespace {

// RichFile writes the encoded rich profile to the same file on every call. Backups lists the
// backups folder under the fixture's data folder. KeyTables copies the three key tables out of the
// virtual keyboard's firmware.
class CliBackups : public Cli {
protected:
    std::string RichFile() {
        model::ProfileImage rich = RichProfile();
        const auto bytes = model::EncodeProfileFile(rich);
        const std::string file = (dir_ / "rich.fwc").string();
        EXPECT_TRUE(fs::WriteFileAtomically(file, std::string(bytes->begin(), bytes->end())));
        return file;
    }
    std::vector<model::Backup> Backups() const {
        return model::ListBackups(dir_ / "data" / paths::kUserFolderName / "backups").backups;
    }
    std::array<vkbd::KeyTable, 3> KeyTables() {
        return keyboard_->WithFirmware([](const vkbd::Firmware& firmware) {
            return std::array<vkbd::KeyTable, 3>{firmware.KeyTableOf(0), firmware.KeyTableOf(1),
                                                 firmware.KeyTableOf(2)};
        });
    }
};

TEST_F(CliBackups, ImportKeepsWhatTheKeyboardHeldAndRestoreBringsItBack) {
    Plug();
    // A snapshot taken before any write, which later states are compared against.
    const auto factory = KeyTables();
    const CliRun none = Run({"backups"});
    EXPECT_EQ(none.status, 0) << none.err;
    // rfind with position 0 equals 0 only when the output starts with the text.
    EXPECT_EQ(none.out.rfind("no backups yet", 0), 0u) << none.out;
    EXPECT_EQ(Run({"backups", "--json"}).out, "[]\n");

    const CliRun imported = Run({"import", RichFile()});
    ASSERT_EQ(imported.status, 0);
    // RichFile rewrites the same path, so the expected message names the file that was imported.
    EXPECT_EQ(imported.out,
              "wrote " + RichFile() + " to the keyboard: all three profiles and the macros\n");
    EXPECT_EQ(Run({"profile", "2"}).out, "profile 2 is the active profile\n");
    EXPECT_EQ(Run({"profile", "1", "-q"}).out, "");
    // Only the import took a backup; the two profile commands added none.
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_NE(KeyTables(), factory);

    const CliRun listed = Run({"backups"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Lines(listed.out), 1u) << listed.out;
    EXPECT_EQ(listed.out.rfind("  1  ", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("macros removed: 2"), std::string::npos) << listed.out;
    const CliRun json = Run({"backups", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"number\":1,\"taken\":\""), std::string::npos) << json.out;
    // The keys changed are counted per profile: 3, 2 and 3 for profiles 1 to 3.
    EXPECT_NE(json.out.find("\"keysChanged\":[3,2,3],\"macrosAdded\":0,\"macrosRemoved\":2"),
              std::string::npos)
        << json.out;

    // Restoring backup 1 brings the factory tables back and also backs up the rich state first,
    // which makes two backups.
    const CliRun restored = Run({"restore", "1"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(KeyTables(), factory);
    // The restore kept the rich profile first; restoring that file by name brings it back.
    ASSERT_EQ(Backups().size(), 2u);
    EXPECT_EQ(Run({"restore", Backups().front().file.string()}).status, 0);
    EXPECT_NE(KeyTables(), factory);

    const CliRun missing = Run({"restore", "9"});
    // A number with no backup gives status 2.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("there is no backup 9"), std::string::npos) << missing.err;
    // Numbers past any list are numbers too, not file names.
    const CliRun huge = Run({"restore", "99999999999999999999"});
    EXPECT_EQ(huge.status, missing.status);
    EXPECT_NE(huge.err.find("there is no backup 99999999999999999999"), std::string::npos)
        << huge.err;
}

// A keyboard that acknowledges writes but keeps its old bytes fails a checked import with the
// reason and status 1; --no-verify or the setting turn the check off.
TEST_F(CliBackups, WritesTheKeyboardDidNotKeepFailUnlessTheCheckIsOff) {
    vkbd::VirtualKeyboard& keyboard = Plug();
    const std::string file = RichFile();
    keyboard.ForgetWrites(-1);

    const CliRun checked = Run({"import", file});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(Lines(checked.err), 1u) << checked.err;
    EXPECT_NE(checked.err.find("the keyboard did not keep the macro area"), std::string::npos)
        << checked.err;

    EXPECT_EQ(Run({"import", file, "--no-verify"}).status, 0);
    // The verify setting is written to the same store the tool reads: 0 turns the check off, so
    // the restore succeeds, and 1 turns it back on, so the same restore fails with status 1.
    registry::RegistryStore settings(registry::RegistryStore::DefaultFile());
    ASSERT_TRUE(
        settings.WriteDword(paths::AppProfileKey() + std::string(model::kWriteSettingsSection),
                            model::kVerifyWritesValue, 0));
    EXPECT_EQ(Run({"restore", file}).status, 0);
    ASSERT_TRUE(
        settings.WriteDword(paths::AppProfileKey() + std::string(model::kWriteSettingsSection),
                            model::kVerifyWritesValue, 1));
    EXPECT_EQ(Run({"restore", file}).status, 1);
}

TEST_F(CliBackups, WithoutAKeyboardTheBackupsAreListedWithoutDifferences) {
    // A file with a valid backup name but content that is not a profile. It is listed as one line
    // that cannot be restored, and with no keyboard restore gives status 4.
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "data" / paths::kUserFolderName / "backups" /
                                            model::BackupFileName(std::chrono::system_clock::now()),
                                        "not a profile"));
    const CliRun listed = Run({"backups"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Lines(listed.out), 1u);
    EXPECT_NE(listed.out.find("cannot be restored"), std::string::npos) << listed.out;
    EXPECT_NE(listed.err.find("no keyboard"), std::string::npos) << listed.err;
    EXPECT_EQ(Run({"restore", "1"}).status, 4);
}

// A backups folder that is a file, a link to nothing or one the user may not read is no empty
// history: the tool names it and the system's reason, as for a file it cannot read, and restore
// says the same; only a folder not there yet lists nothing.
TEST_F(CliBackups, AFolderThatCannotBeListedIsSaidSo) {
    namespace stdfs = std::filesystem;
    Plug();
    const stdfs::path folder = dir_ / "data" / paths::kUserFolderName / "backups";
    // Before any case runs, the folder does not exist, which counts as an empty history with
    // status 0.
    const CliRun none = Run({"backups"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "no backups yet (they are kept in " + folder.string() + ")\n");

    struct Case {
        const char* reason;
        std::function<void()> make;
    };
    std::vector<Case> cases{
        {"Not a directory", [&] { ASSERT_TRUE(fs::WriteFileAtomically(folder, "")); }},
        {"a symbolic link to nothing", [&] { stdfs::create_symlink(dir_ / "gone", folder); }},
    };
    // Root reads any folder.
    if (::geteuid() != 0) {
        cases.push_back({"Permission denied", [&] {
                             stdfs::create_directories(folder);
                             stdfs::permissions(folder, stdfs::perms::none);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each case builds one unusable folder. All three commands must then give status 4, empty
        // output and a single error line.
        c.make();
        for (const auto& args :
             {std::vector<std::string>{"backups"}, std::vector<std::string>{"backups", "--json"},
              std::vector<std::string>{"restore", "1"}}) {
            const CliRun run = Run(args);
            EXPECT_EQ(run.status, 4);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(Lines(run.err), 1u) << run.err;
            EXPECT_NE(
                run.err.find("cannot list the backups in " + folder.string() + ": " + c.reason),
                std::string::npos)
                << run.err;
        }
        // Permissions are restored so the folder can be removed. The error_code form lets this
        // fail quietly for a plain file or a dangling link. The removal leaves no folder for the
        // next case.
        std::error_code noFolder;
        stdfs::permissions(folder, stdfs::perms::owner_all, noFolder);
        stdfs::remove(folder);
    }
}

}  // namespace
}  // namespace orvantix::test

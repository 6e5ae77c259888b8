/*
 * Tests the first-run seeding of the user data folder. When the folder is absent, seeding creates
 * it and copies the template scheme file byte for byte into three per-profile scheme files, or
 * leaves them empty if there is no template. When a folder or a file already exists at that path,
 * seeding does nothing. The fixture builds its paths from an executable location inside a
 * temporary folder and moves the user data root there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths/AppPaths.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::paths {
namespace {

namespace stdfs = std::filesystem;

// Line ends of both kinds, so a copy that translates them shows.
constexpr std::string_view kTemplate = "[UserDeng]\r\nKey_001=255,0,0,1\nKey_002=0,255,0,1\r\n";

class SeedUserDataFolder : public testing::Test {
protected:
    // paths_ is assigned in the body, after dir_ exists, and the skins folder is made up front.
    SeedUserDataFolder() {
        paths_ = AppPaths::ForExecutable(dir_ / "bin" / "orvantix");
        paths_.SetUserDataRoot(dir_ / "data");
        stdfs::create_directories(paths_.skinsFolder);
    }

    void WriteTemplate() {
        // Binary mode writes the mixed line ends as they are.
        std::ofstream(paths_.TemplateSchemeFile(), std::ios::binary) << kTemplate;
    }

    test::TempDir dir_;
    AppPaths paths_;
};

TEST_F(SeedUserDataFolder, FirstRunCopiesTheTemplateToTheThreeProfiles) {
    WriteTemplate();
    paths::SeedUserDataFolder(paths_);
    ASSERT_TRUE(stdfs::is_directory(paths_.userDataFolder));
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(profile)), kTemplate) << profile;
    }
    // Only profiles 0 to 2 get a file.
    EXPECT_FALSE(stdfs::exists(paths_.UserSchemeFile(3)));
}

// The folder stays while its files are removed, which shows seeding checks the folder and not the
// files.
TEST_F(SeedUserDataFolder, LaterRunWithTheFolderPresentCopiesNothing) {
    WriteTemplate();
    paths::SeedUserDataFolder(paths_);
    for (int profile = 0; profile < 3; ++profile) {
        stdfs::remove(paths_.UserSchemeFile(profile));
    }
    paths::SeedUserDataFolder(paths_);
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_FALSE(stdfs::exists(paths_.UserSchemeFile(profile))) << profile;
    }
}

TEST_F(SeedUserDataFolder, MissingTemplateLeavesThreeEmptyFiles) {
    paths::SeedUserDataFolder(paths_);
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(test::ReadText(paths_.UserSchemeFile(profile)), "") << profile;
    }
}

// A regular file at the folder's path must survive unchanged, without being replaced by a folder.
TEST_F(SeedUserDataFolder, AFileOfTheFolderNameIsLeftAlone) {
    WriteTemplate();
    stdfs::create_directories(paths_.userDataFolder.parent_path());
    std::ofstream(paths_.userDataFolder) << "not a folder";
    paths::SeedUserDataFolder(paths_);
    EXPECT_TRUE(stdfs::is_regular_file(paths_.userDataFolder));
    EXPECT_EQ(test::ReadText(paths_.userDataFolder), "not a folder");
}

}  // namespace
}  // namespace orvantix::paths

// Folders only this user may use: the runtime folder and the virtual keyboards' folder, which
// another user could otherwise create first and fill with sockets of their own.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/fs/PrivateFolder.h"
#include "platform/fs/UniqueFd.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::fs {
namespace {

namespace stdfs = std::filesystem;

// The 07777 mask keeps the setuid, setgid and sticky bits along with the permissions. lstat
// reports a link's own mode. A failed call gives 0.
mode_t ModeOf(const stdfs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct FolderCase {
    const char* what;
    // Builds the path's starting state before MakePrivateFolder sees it.
    std::function<void(const stdfs::path&)> make;
    // Empty: usable; else a part of the reason.
    std::string refusal;
};

TEST(PrivateFolder, OnlyARealFolderOfThisUserThatNobodyElseMayWriteIsUsed) {
    const auto folderWithMode = [](mode_t mode) {
        // chmod runs after the folder is made, because the umask would otherwise strip bits from
        // the mode given at creation.
        return [mode](const stdfs::path& folder) {
            stdfs::create_directory(folder);
            ::chmod(folder.c_str(), mode);
        };
    };
    // A missing folder is made, and a folder others may read is accepted. Group or world write is
    // refused, even with the sticky bit set. A link and a plain file are refused too.
    const FolderCase cases[] = {
        {"missing", [](const stdfs::path&) {}, ""},
        {"private", folderWithMode(0700), ""},
        {"readable by others", folderWithMode(0755), ""},
        {"writable by everyone", folderWithMode(0777), "other users may write to it (mode 0777)"},
        {"writable by the group", folderWithMode(0770), "other users may write to it (mode 0770)"},
        {"sticky and writable by everyone", folderWithMode(01777), "other users may write to it"},
        {"a link to a private folder",
         [](const stdfs::path& folder) {
             // The link points at a folder that is itself private, so only the fact that the name
             // is a link can cause the refusal.
             stdfs::create_directory(folder.string() + ".real");
             ::chmod((folder.string() + ".real").c_str(), 0700);
             stdfs::create_directory_symlink(folder.string() + ".real", folder);
         },
         "it is a link"},
        {"a file", [](const stdfs::path& folder) { std::ofstream(folder) << "x"; },
         "it is not a folder"},
    };
    for (const FolderCase& c : cases) {
        test::TempDir dir;
        const stdfs::path folder = dir / "orvantix-1000";
        c.make(folder);
        // An empty string means the folder can be used; otherwise the string explains why not.
        const std::string why = MakePrivateFolder(folder);
        if (c.refusal.empty()) {
            EXPECT_EQ(why, "") << c.what;
            // symlink_status does not follow a link, so the check needs a real folder at the path
            // itself.
            EXPECT_TRUE(stdfs::is_directory(stdfs::symlink_status(folder))) << c.what;
        } else {
            EXPECT_NE(why.find(folder.string() + " is not safe to use: " + c.refusal),
                      std::string::npos)
                << c.what << ": " << why;
        }
    }
    test::TempDir dir;
    EXPECT_EQ(MakePrivateFolder(dir / "made"), "");
    // A folder made from nothing gets exactly 0700.
    EXPECT_EQ(ModeOf(dir / "made"), 0700u);
}

TEST(PrivateFolder, AFolderAnotherUserMadeIsRefused) {
    test::TempDir dir;
    const stdfs::path folder = dir / "taken";
    stdfs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    constexpr uid_t kNobody = 65534;
    // Giving a folder to another uid needs root, so elsewhere the test is skipped instead of
    // failing.
    if (::geteuid() != 0 || ::chown(folder.c_str(), kNobody, kNobody) != 0) {
        GTEST_SKIP() << "only root can give a folder to another user here";
    }
    EXPECT_EQ(MakePrivateFolder(folder),
              folder.string() + " is not safe to use: it belongs to another user (uid 65534)");
}

TEST(PrivateFolder, APeerOfThisUserIsKnownAsSuch) {
    int ends[2];
    // Both ends of the socket pair belong to this process, so the peer's credentials are this
    // user's.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const UniqueFd first(ends[0]);
    const UniqueFd second(ends[1]);
    EXPECT_TRUE(PeerIsThisUser(first.Get()));
    // An invalid descriptor reads as not this user rather than as a match.
    EXPECT_FALSE(PeerIsThisUser(-1));
}

}  // namespace
}  // namespace orvantix::fs

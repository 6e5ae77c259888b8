/*
 * Tests the platform's file routines: whole-file reads, atomic writes that replace a target by
 * renaming a temporary file over it, an advisory lock kept beside a file, and writes to a file the
 * user chose. Each test works in its own temporary folder. Many tests list that folder's entries
 * afterwards, so a temporary file left behind fails them. Root ignores permission bits, so tests
 * about those bits run the write in a forked child that first drops to the nobody user, and they
 * skip when that drop fails.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::fs {
namespace {

namespace stdfs = std::filesystem;
using orvantix::test::FolderEntries;

// Follows symbolic links, as stdfs::status does.
stdfs::perms Permissions(const stdfs::path& file) {
    return stdfs::status(file).permissions();
}

class AtomicFileTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(AtomicFileTest, ReadsNothingFromAMissingFileOrAFolder) {
    EXPECT_FALSE(ReadWholeFile(dir_ / "missing").has_value());
    EXPECT_FALSE(ReadWholeFile(dir_.path()).has_value());
}

TEST_F(AtomicFileTest, WritesAndReadsBytesExactly) {
    // The length is given because the literal holds a NUL; CR LF and a high byte check that
    // nothing is read as text.
    std::string bytes("a\0b\r\n\xFF", 6);
    bytes += std::string(100000, 'z');  // more than one read
    ASSERT_TRUE(WriteFileAtomically(dir_ / "data.bin", bytes));
    EXPECT_EQ(ReadWholeFile(dir_ / "data.bin"), bytes);
    // An empty file must read back as an empty string, not as a missing value.
    ASSERT_TRUE(WriteFileAtomically(dir_ / "empty", ""));
    EXPECT_EQ(ReadWholeFile(dir_ / "empty"), "");
}

TEST_F(AtomicFileTest, ReplacesAnOldFileAndLeavesNoTemporaryFile) {
    const stdfs::path file = dir_ / "settings.ini";
    ASSERT_TRUE(WriteFileAtomically(file, "a long first version of the file\n"));
    // The shorter second write checks that the target is replaced, not overwritten in place with a
    // tail of the first version left behind.
    ASSERT_TRUE(WriteFileAtomically(file, "short\n"));
    EXPECT_EQ(test::ReadText(file), "short\n");
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, CreatesMissingParentFolders) {
    const stdfs::path file = dir_ / "a" / "b" / "c.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "x"));
    EXPECT_EQ(test::ReadText(file), "x");
}

TEST_F(AtomicFileTest, KeepsTheOldFilesPermissions) {
    const stdfs::path file = dir_ / "private.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    // The mode is set by hand, so the check below shows that the replacement carries the old
    // file's mode over.
    stdfs::permissions(
        file, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(Permissions(file),
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
}

TEST_F(AtomicFileTest, GivesANewFileTheModeTheUmaskAllows) {
    // The old mask is put back before asserting, because a failed ASSERT returns at once and would
    // leave 027 for later tests.
    const mode_t previous = ::umask(027);
    const bool written = WriteFileAtomically(dir_ / "new.txt", "x");
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(Permissions(dir_ / "new.txt"),
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink) {
    ASSERT_TRUE(WriteFileAtomically(dir_ / "real.txt", "old"));
    stdfs::create_symlink("real.txt", dir_ / "link.txt");
    // The write must reach the link's target and leave the link itself in place, rather than
    // renaming a regular file over it.
    ASSERT_TRUE(WriteFileAtomically(dir_ / "link.txt", "new"));
    EXPECT_TRUE(stdfs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(test::ReadText(dir_ / "real.txt"), "new");
}

TEST_F(AtomicFileTest, FailedRenameLeavesTheTargetAndNoTemporaryFile) {
    // rename() cannot replace a folder that has something in it.
    const stdfs::path target = dir_ / "taken";
    // A file inside makes taken a folder that is not empty, and rename cannot replace such a
    // folder.
    ASSERT_TRUE(WriteFileAtomically(target / "inside.txt", "keep"));
    EXPECT_FALSE(WriteFileAtomically(target, "bytes"));
    EXPECT_EQ(test::ReadText(target / "inside.txt"), "keep");
    // Only the folder is left, so the temporary file was removed after the rename failed.
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"taken"});
}

TEST_F(AtomicFileTest, FailsWhenAParentIsAFile) {
    ASSERT_TRUE(WriteFileAtomically(dir_ / "plain", "x"));
    EXPECT_FALSE(WriteFileAtomically(dir_ / "plain" / "child.txt", "y"));
    EXPECT_EQ(test::ReadText(dir_ / "plain"), "x");
}

// Permission bits do not stop root, so the write is tried by a child process that gives up
// root first. The child's exit code: 0 refused, 1 written, 2 could not drop root.
int TryWriteWithoutPrivileges(const stdfs::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is dropped first, because after setuid gives up root the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        ::_exit(WriteFileAtomically(file, "new") ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Gives -1 when the child did not exit normally, for example when a signal killed it, so it
    // matches none of 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AtomicFileTest, RefusesAFolderThatCannotBeWrittenAndKeepsTheOldFile) {
    const stdfs::path folder = dir_ / "locked";
    const stdfs::path file = folder / "settings.ini";
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    // Group and others may pass through the test folder, and others may read locked but not write
    // it.
    stdfs::permissions(dir_.path(), stdfs::perms::owner_all | stdfs::perms::group_exec |
                                        stdfs::perms::others_exec);
    stdfs::permissions(folder, stdfs::perms::owner_read | stdfs::perms::owner_exec |
                                   stdfs::perms::others_read | stdfs::perms::others_exec);

    const int result = TryWriteWithoutPrivileges(file);
    // Write permission is restored before any check, so the temporary folder can be removed even
    // when the test fails or skips.
    stdfs::permissions(folder, stdfs::perms::owner_all);
    if (result == 2) {
        GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::ReadText(file), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, LockExcludesOtherHoldersUntilReleased) {
    const stdfs::path file = dir_ / "sub" / "store.txt";
    const stdfs::path lockFile = dir_ / "sub" / "store.txt.lock";
    {
        // The lock creates the missing sub folder and a lock file named after the target with
        // .lock added, which the opens below rely on.
        FileLock lock(file);
        ASSERT_TRUE(lock.Held());
        // flock conflicts between open file descriptions, even in one process.
        const int other = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(other);
    }
    // The lock file outlives the lock, so it opens without O_CREAT and can be locked again once
    // the scope has ended.
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// A file the user chose is written, or created, unless nobody may write it (which root does not
// get round either): then it keeps its bytes and its inode, and the reason is the system's.
TEST_F(AtomicFileTest, ChosenFileWithoutWriteBitsIsKept) {
    struct Case {
        const char* what;
        const char* name;
        // Mode of an existing file; 0 when there is none.
        mode_t mode;
        // Expected result of WriteChosenFile: empty on success, otherwise the system's error text.
        const char* reason;
    };
    ASSERT_TRUE(WriteFileAtomically(dir_ / "protected", "old"));
    // The link case checks that the target's mode decides, not the link's.
    stdfs::create_symlink("protected", dir_ / "link");
    for (const Case& c :
         {Case{"read-only", "protected", 0444, "Permission denied"},
          Case{"a link to a read-only file", "link", 0444, "Permission denied"},
          Case{"no bits at all", "protected", 0, "Permission denied"},
          Case{"owner may write", "protected", 0644, ""}, Case{"missing", "new", 0, ""}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileAtomically(dir_ / "protected", "old"));
        ASSERT_EQ(::chmod((dir_ / "protected").c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat((dir_ / "protected").c_str(), &before), 0);

        EXPECT_EQ(WriteChosenFile(dir_ / c.name, "new"), c.reason);
        // 0644 is restored before reading, so the file can still be opened after the case that
        // left it at mode 0.
        ASSERT_EQ(::chmod((dir_ / "protected").c_str(), 0644), 0);
        struct stat after {};
        ASSERT_EQ(::stat((dir_ / "protected").c_str(), &after), 0);
        const bool refused = *c.reason != '\0';
        const bool created = std::string_view(c.name) == "new";
        // A refused write and a newly created file both leave the inode of protected alone, while
        // a successful write replaces it through a rename, so it gets a new one.
        EXPECT_EQ(after.st_ino == before.st_ino, refused || created);
        EXPECT_EQ(test::ReadText(dir_ / c.name), refused ? "old" : "new");
        // Removing new keeps it out of later cases and out of the final folder check.
        stdfs::remove(dir_ / "new");
    }
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"link", "protected"}));
}

// A folder everyone may write lets anyone rename over its files; a user who may not write another
// user's file still must not get it replaced.
TEST_F(AtomicFileTest, ChosenFileOfAnotherUserIsKept) {
    // The file belongs to root and the child writes as nobody, so the two owners differ only when
    // the test runs as root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    const stdfs::path file = dir_ / "theirs";
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // In a folder everyone may write, nobody could rename a temporary file over theirs, so only
    // the routine's own check can refuse the write.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        ::_exit(WriteChosenFile(file, "new") == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadText(file), "old");
}

}  // namespace
}  // namespace orvantix::fs

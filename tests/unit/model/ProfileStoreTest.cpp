#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "model/ByteOrder.h"
#include "model/ProfileFile.h"
#include "model/ProfileStore.h"
#include "platform/registry/Registry.h"
#include "tests/unit/model/StoreTestSupport.h"

namespace orvantix::model {
namespace {

namespace stdfs = std::filesystem;
using orvantix::test::FolderEntries;
using test::Bytes;

class ProfileStoreTest : public ::testing::Test {
protected:
    // The editing copy holds a macro, a launch text and something in the fourth layer.
    void FillEditingCopy() {
        const auto lock = store_.EditingCopy().Take();
        ProfileImage& image = store_.EditingCopy().Image();
        image.keys[TableIndex(0, 0x10)] = {.type = assignment::kKey, .value = 0x1E};
        image.keys[TableIndex(1, 0x11)] = {.type = assignment::kLaunch, .value = 40};
        image.texts[TableIndex(1, 0x11)] = u"/usr/bin/xterm";
        image.keys[TableIndex(3, 0x12)] = {.type = assignment::kFunction, .value = 4};
        image.macros.push_back(Macro{.name = u"Fire", .id = 1, .actions = {{20, 0x39, 0}}});
    }
    ProfileImage EditingImage() {
        const auto lock = store_.EditingCopy().Take();
        return store_.EditingCopy().Image();
    }

    orvantix::test::TempDir dir_;
    ProfileStore store_{test::PathsIn(dir_), [] { return std::u16string(u"Macro"); }};
};

// How a file reads: a profile, not one, or not readable at all.
enum class Judged { Valid, Invalid, Unreadable };

Judged Judge(const stdfs::path& file) {
    const ProfileFileRead read = ReadProfileFile(file);
    if (read.image) {
        return Judged::Valid;
    }
    return read.bytesRead ? Judged::Invalid : Judged::Unreadable;
}

// An empty profile's bytes with a header field changed and, unless said otherwise, the check
// byte made right again.
struct ValidationCase {
    const char* name;
    std::function<void(Bytes&)> tamper;
    Judged expected;
    // Its header is not ours, as opposed to a file too short, too long or broken inside.
    bool notOurFormat;
};

void PrintTo(const ValidationCase& validation, std::ostream* out) {
    *out << validation.name;
}

void Reseal(Bytes& file) {
    file[31] = ProfileCheckByte(std::span<const std::uint8_t>(file).first<32>());
}

class ProfileValidationTest : public ProfileStoreTest,
                              public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ProfileValidationTest, ChecksTheHeader) {
    const stdfs::path file = dir_ / "checked.fwc";
    ASSERT_TRUE(store_.CreateEmptyProfileFile(file));
    Bytes bytes = test::ReadBytes(file);
    ASSERT_EQ(bytes.size(), 32832u);
    GetParam().tamper(bytes);
    ASSERT_TRUE(test::WriteBytes(file, bytes));

    EXPECT_EQ(Judge(file), GetParam().expected);
    EXPECT_EQ(ReadProfileFile(file).formatError, GetParam().notOurFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileValidationTest,
    ::testing::Values(
        ValidationCase{"EmptyProfile", [](Bytes&) {}, Judged::Valid, false},
        ValidationCase{"FlagOne",
                       [](Bytes& f) {
                           f[30] = 1;
                           Reseal(f);
                       },
                       Judged::Valid, false},
        // The header alone is right, but the file is checked whole: it holds
        // none of the macros it declares.
        ValidationCase{"HundredMacrosDeclared",
                       [](Bytes& f) {
                           StoreU16(f, 14, 100);
                           StoreU32(f, 8, 32832 + 100 * 16512);
                           Reseal(f);
                       },
                       Judged::Invalid, false},
        ValidationCase{"HundredAndOneMacros",
                       [](Bytes& f) {
                           StoreU16(f, 14, 101);
                           StoreU32(f, 8, 32832 + 101 * 16512);
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"FlagTwo",
                       [](Bytes& f) {
                           f[30] = 2;
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"TotalOneMore",
                       [](Bytes& f) {
                           StoreU32(f, 8, 32833);
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"TotalOneLessWithAPool",
                       [](Bytes& f) {
                           StoreU32(f, 16, 2);
                           StoreU32(f, 8, 32833);
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"CheckByteOffByOne", [](Bytes& f) { ++f[31]; }, Judged::Invalid, true},
        ValidationCase{"OtherMagic",
                       [](Bytes& f) {
                           f[0] = 0x47;
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"OtherSlotCount",
                       [](Bytes& f) {
                           StoreU16(f, 12, 2047);
                           Reseal(f);
                       },
                       Judged::Invalid, true},
        ValidationCase{"OneByteShort", [](Bytes& f) { f.pop_back(); }, Judged::Invalid, false},
        ValidationCase{"Empty", [](Bytes& f) { f.clear(); }, Judged::Invalid, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileStoreTest, MissingFileIsRefused) {
    EXPECT_EQ(Judge(dir_ / "absent.fwc"), Judged::Unreadable);
    EXPECT_FALSE(store_.LoadProfileFile(dir_ / "absent.fwc"));
}

TEST_F(ProfileStoreTest, FileOf4GBIsRefusedUnread) {
    const stdfs::path file = dir_ / "huge.fwc";
    ASSERT_TRUE(store_.CreateEmptyProfileFile(file));
    // Sparse: the disk holds only the header.
    ASSERT_EQ(::truncate(file.c_str(), off_t{1} << 32), 0);
    EXPECT_EQ(Judge(file), Judged::Unreadable);
    EXPECT_FALSE(store_.LoadProfileFile(file));
}

// A profile of three macros, 82368 bytes, as its header says.
Bytes ThreeMacroProfile() {
    ProfileImage image;
    for (std::uint16_t id = 1; id <= 3; ++id) {
        image.macros.push_back(Macro{.name = u"M", .id = id, .actions = {}});
    }
    return EncodeProfileFile(image).value();
}

// A file grown past what its header says, sparse so that the disk holds only the profile: it is
// judged by its size and header, never read whole.
TEST_F(ProfileStoreTest, StretchedFileIsRefusedByItsSizeAndHeader) {
    struct Case {
        off_t size;
        Judged expected;
        const char* reason;
    };
    const Bytes profile = ThreeMacroProfile();
    ASSERT_EQ(profile.size(), 82368u);
    for (const Case& c : {Case{off_t{1} << 30, Judged::Unreadable, "larger than any profile file"},
                          Case{82368 + 4096, Judged::Invalid,
                               "longer than its header says (86464 bytes, not 82368)"}}) {
        SCOPED_TRACE(c.size);
        const stdfs::path file = dir_ / "stretched.fwc";
        ASSERT_TRUE(test::WriteBytes(file, profile));
        ASSERT_EQ(::truncate(file.c_str(), c.size), 0);
        EXPECT_EQ(Judge(file), c.expected);
        EXPECT_NE(ReadProfileFile(file).reason.find(c.reason), std::string::npos)
            << ReadProfileFile(file).reason;
        EXPECT_FALSE(store_.LoadProfileFile(file));
    }
}

// What the reader asks of a file of `size` bytes that begins with `bytes` (zeros after them).
struct ReaderRequests {
    std::vector<std::size_t> asked;
    ProfileFileRead read;
};

ReaderRequests ReadThroughFake(std::uint64_t size, const Bytes& bytes) {
    ReaderRequests requests;
    std::uint64_t at = 0;
    requests.read = ReadProfileBytes(size, [&](std::span<std::uint8_t> into, std::string&) {
        requests.asked.push_back(into.size());
        const std::size_t got =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size - at));
        for (std::size_t i = 0; i < got; ++i, ++at) {
            into[i] = at < bytes.size() ? bytes[at] : 0;
        }
        return std::optional<std::size_t>(got);
    });
    return requests;
}

// Memory follows the header, never the file's size: a file larger than any profile is not read
// at all, one whose header disagrees with its size or is not ours only as far as the header.
TEST(ProfileReaderTest, AsksForNoMoreThanTheHeaderAllows) {
    struct Case {
        const char* what;
        std::uint64_t size;
        bool ourHeader;
        std::vector<std::size_t> asked;
        bool valid;
    };
    const Bytes profile = ThreeMacroProfile();
    for (const Case& c : {
             Case{"4 GB, header of 82368", 4'000'000'000, true, {}, false},
             Case{"just beyond any profile", kMaxProfileFileSize + 1, true, {}, false},
             Case{"90000, header of 82368", 90000, true, {32}, false},
             Case{"82368, header not ours", 82368, false, {32}, false},
             Case{"82368 as the header says", 82368, true, {32, 82336}, true},
         }) {
        SCOPED_TRACE(c.what);
        Bytes bytes = profile;
        if (!c.ourHeader) {
            bytes[0] ^= 1;
        }
        const ReaderRequests requests = ReadThroughFake(c.size, bytes);
        EXPECT_EQ(requests.asked, c.asked);
        EXPECT_EQ(requests.read.image.has_value(), c.valid) << requests.read.reason;
    }
}

TEST_F(ProfileStoreTest, FolderIsNoFileToOpen) {
    EXPECT_EQ(Judge(dir_.path()), Judged::Unreadable);
    EXPECT_FALSE(ReadProfileFile(dir_.path()).reason.empty());
}

// Permission bits do not stop root, so a child process that gives up root first reads the file.
// Its exit code is 10 for a profile, 11 for anything else, or 2 when it could not drop root.
int ValidateWithoutPrivileges(const stdfs::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        ::_exit(Judge(file) == Judged::Valid ? 10 : 11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file the user may only read is imported all the same: nothing writes to it.
TEST_F(ProfileStoreTest, AFileTheUserMayOnlyReadIsValid) {
    const stdfs::path file = dir_ / "readonly.fwc";
    ASSERT_TRUE(store_.CreateEmptyProfileFile(file));
    stdfs::permissions(
        file, stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
    stdfs::permissions(dir_.path(), stdfs::perms::owner_all | stdfs::perms::others_exec);

    const int exit = ValidateWithoutPrivileges(file);
    if (exit == 2) {
        GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_EQ(exit, 10);
}

TEST_F(ProfileStoreTest, WrittenProfileLoadsBackWhole) {
    FillEditingCopy();
    const stdfs::path file = dir_ / "out" / "profile.fwc";
    ASSERT_TRUE(store_.WriteProfileFile(file));
    const ProfileImage written = EditingImage();
    EXPECT_EQ(written.keys[TableIndex(1, 0x11)].value, 0u);  // the text's pool offset

    store_.InstallEmptyProfile();
    ASSERT_EQ(Judge(file), Judged::Valid);
    ASSERT_TRUE(store_.LoadProfileFile(file));
    EXPECT_TRUE(store_.EditingCopy().HasTable());
    EXPECT_EQ(EditingImage(), written);
}

TEST_F(ProfileStoreTest, FileShorterThanItsHeaderLeavesTheEditingCopyEmpty) {
    FillEditingCopy();
    const stdfs::path file = dir_ / "cut.fwc";
    ASSERT_TRUE(store_.WriteProfileFile(file));
    Bytes bytes = test::ReadBytes(file);
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(test::WriteBytes(file, bytes));

    // The header alone is right, but the file is checked whole.
    EXPECT_EQ(Judge(file), Judged::Invalid);
    EXPECT_FALSE(ReadProfileFile(file).formatError);
    EXPECT_FALSE(store_.LoadProfileFile(file));
    EXPECT_FALSE(store_.EditingCopy().HasTable());
    EXPECT_EQ(EditingImage(), ProfileImage{});
    // Nothing is written from an editing copy without a table.
    EXPECT_FALSE(store_.WriteProfileFile(dir_ / "never.fwc"));
    EXPECT_FALSE(stdfs::exists(dir_ / "never.fwc"));
}

TEST_F(ProfileStoreTest, WriteReplacesTheOldFileWithoutLeavingATemporaryOne) {
    const stdfs::path file = dir_ / "profile.fwc";
    ASSERT_TRUE(store_.CreateEmptyProfileFile(file));
    FillEditingCopy();
    ASSERT_TRUE(store_.WriteProfileFile(file));
    EXPECT_EQ(test::ReadBytes(file).size(), 32832u + 16512u + 30u);
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"profile.fwc"});
}

TEST_F(ProfileStoreTest, FailedWriteReportsFailureAndKeepsTheOldFile) {
    // rename() cannot replace a folder that has something in it.
    const stdfs::path taken = dir_ / "taken.fwc";
    ASSERT_TRUE(store_.CreateEmptyProfileFile(taken / "inside.fwc"));
    EXPECT_FALSE(store_.WriteProfileFile(taken));
    EXPECT_EQ(store_.ExportProfile(taken), "not a regular file");
    EXPECT_FALSE(store_.CreateEmptyProfileFile(taken));
    EXPECT_EQ(test::ReadBytes(taken / "inside.fwc").size(), 32832u);
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"taken.fwc"});
}

TEST_F(ProfileStoreTest, WorkingProfileIsSavedOnlyOnceItExists) {
    const stdfs::path working = dir_ / "data" / "VX380-5_QM447" / "$Profile0";
    EXPECT_EQ(store_.WorkingProfileFile(), working);
    FillEditingCopy();
    EXPECT_FALSE(store_.SaveWorkingProfile());
    EXPECT_FALSE(stdfs::exists(working));

    ASSERT_TRUE(store_.CreateEmptyProfileFile(working));
    EXPECT_TRUE(store_.SaveWorkingProfile());
    EXPECT_EQ(test::ReadBytes(working).size(), 32832u + 16512u + 30u);
}

TEST_F(ProfileStoreTest, EmptyingFreesEverythingAndInstallingGivesAFreshTable) {
    FillEditingCopy();
    store_.EmptyEditingCopy();
    EXPECT_FALSE(store_.EditingCopy().HasTable());
    store_.InstallEmptyProfile();
    EXPECT_TRUE(store_.EditingCopy().HasTable());
    EXPECT_EQ(EditingImage().keys, FreshKeyAssignmentTable());
    EXPECT_TRUE(EditingImage().macros.empty());
    EXPECT_TRUE(EditingImage().texts.empty());
}

TEST(ProfileListTest, WritesTheRowCountAndEachRowsPath) {
    orvantix::test::TempDir dir;
    registry::RegistryStore registry(dir / "registry.txt");
    constexpr std::string_view kAppKey = "Software\\Orvantix_Corvale\\Orvantix";
    std::vector<stdfs::path> rows;
    for (int row = 0; row < 10; ++row) {
        rows.push_back(ProfileListFile("/home/u/profiles", "p" + std::to_string(row)));
    }
    ASSERT_TRUE(WriteProfileList(registry, kAppKey, rows));

    const std::string section = std::string(kAppKey) + "\\PROFILES";
    EXPECT_EQ(registry.ReadString(section, "PROFILE00").value, "10");
    EXPECT_EQ(registry.ReadString(section, "PROFILE01").value, "/home/u/profiles/p0.fwc");
    EXPECT_EQ(registry.ReadString(section, "PROFILE10").value, "/home/u/profiles/p9.fwc");
    EXPECT_EQ(registry.ValueNames(section).size(), 11u);
}

}  // namespace
}  // namespace orvantix::model

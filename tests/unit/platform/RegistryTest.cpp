/*
 * Tests a store that keeps keys of named dword and string values in one text file, with a
 * bracketed header per key and one quoted name per line. Each test gets a fresh temporary folder,
 * and the store's file sits in a config subfolder inside it. A successful write saves the whole
 * store to the file, and another store opened on the same path reads it back from disk. The tests
 * cover read outcomes, how key paths and names are matched and spelled, escaping, lenient parsing
 * of a hand-made file, deletion, writers in separate processes, and where the default file lives.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/registry/Registry.h"
#include "tests/unit/support/ScopedEnv.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::registry {
namespace {

namespace stdfs = std::filesystem;
using test::ScopedEnv;

// A key path in mixed case, so tests can check which spelling the store writes back.
constexpr std::string_view kProfiles = "Software\\Orvantix_Corvale\\Orvantix\\PROFILES";

// dir_ is declared before store_, so the temporary folder is built first and the store's path can
// be made from it.
class RegistryTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    RegistryStore store_{dir_ / "config" / "registry.txt"};
};

// No write has happened yet, so the file is absent: every read reports Missing, listing gives
// nothing, and deleting returns false.
TEST_F(RegistryTest, MissingStoreReadsAsMissing) {
    EXPECT_FALSE(store_.KeyExists("Software"));
    EXPECT_EQ(store_.ReadDword("Software", "x").status, ReadStatus::Missing);
    EXPECT_EQ(store_.ReadString("Software", "x").status, ReadStatus::Missing);
    EXPECT_TRUE(store_.ValueNames("Software").empty());
    EXPECT_FALSE(store_.DeleteValue("Software", "x"));
}

// WrongType tells apart a name stored with the other type from one never written. Writing a string
// over the dword replaces it, so ValueNames still lists Flip once, and 0xFFFFFFFF shows the full
// 32-bit range survives.
TEST_F(RegistryTest, TellsMissingWrongTypeAndPresentApart) {
    ASSERT_TRUE(store_.WriteDword(kProfiles, "Flip", 7));
    EXPECT_EQ(store_.ReadDword(kProfiles, "Flip").status, ReadStatus::Present);
    EXPECT_EQ(store_.ReadDword(kProfiles, "Flip").value, 7u);
    EXPECT_EQ(store_.ReadString(kProfiles, "Flip").status, ReadStatus::WrongType);
    EXPECT_EQ(store_.ReadDword(kProfiles, "Other").status, ReadStatus::Missing);
    EXPECT_EQ(store_.ReadDword("Software\\Elsewhere", "Flip").status, ReadStatus::Missing);

    ASSERT_TRUE(store_.WriteString(kProfiles, "Flip", "0"));
    EXPECT_EQ(store_.ReadDword(kProfiles, "Flip").status, ReadStatus::WrongType);
    const ReadResult<std::string> text = store_.ReadString(kProfiles, "Flip");
    ASSERT_TRUE(text.present());
    EXPECT_EQ(text.value, "0");

    ASSERT_TRUE(store_.WriteDword(kProfiles, "Flip", 0xFFFFFFFF));
    EXPECT_EQ(store_.ReadDword(kProfiles, "Flip").value, 0xFFFFFFFFu);
    EXPECT_EQ(store_.ValueNames(kProfiles), std::vector<std::string>{"Flip"});
}

// Keys appear in the order they were first written, with a blank line between them but none after
// the last. Dwords take eight hex digits, and an empty value name is written as @.
TEST_F(RegistryTest, WritesAReadableFile) {
    ASSERT_TRUE(store_.WriteDword("Software\\VX380-5_QM447", "dwLanguageId", 0x409));
    ASSERT_TRUE(store_.WriteString(kProfiles, "Flip", "0"));
    ASSERT_TRUE(store_.WriteString(kProfiles, "", "default"));
    EXPECT_EQ(test::ReadText(store_.file()),
              "[Software\\VX380-5_QM447]\n"
              "\"dwLanguageId\"=dword:00000409\n"
              "\n"
              "[Software\\Orvantix_Corvale\\Orvantix\\PROFILES]\n"
              "\"Flip\"=\"0\"\n"
              "@=\"default\"\n");
}

TEST_F(RegistryTest, MatchesPathsAndNamesWithoutCaseAndKeepsTheFirstSpelling) {
    ASSERT_TRUE(store_.WriteDword(kProfiles, "Flip", 1));
    ASSERT_TRUE(store_.WriteDword("SOFTWARE//orvantix_corvale/Orvantix\\profiles\\", "FLIP", 2));
    ASSERT_TRUE(store_.WriteDword("/software/ORVANTIX_CORVALE/Orvantix/Profiles/New", "a", 3));
    EXPECT_EQ(store_.ReadDword("software\\orvantix_corvale\\orvantix\\profiles", "flip").value, 2u);
    EXPECT_EQ(store_.ValueNames(kProfiles), std::vector<std::string>{"Flip"});
    const std::string text = test::ReadText(store_.file());
    EXPECT_NE(
        text.find("[Software\\Orvantix_Corvale\\Orvantix\\PROFILES]\n\"Flip\"=dword:00000002"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("[Software\\Orvantix_Corvale\\Orvantix\\PROFILES\\New]"), std::string::npos)
        << text;
}

// Creating a key also creates its parents: Software/Maker/Program makes Software and
// Software\Maker exist too.
TEST_F(RegistryTest, CreatedKeysAndTheirParentsExist) {
    ASSERT_TRUE(store_.CreateKey("Software/Maker/Program"));
    ASSERT_TRUE(store_.CreateKey("software\\maker"));
    const std::string text = test::ReadText(store_.file());
    for (std::string_view key : {"Software", "SOFTWARE\\maker", "Software/Maker/Program/"}) {
        EXPECT_TRUE(store_.KeyExists(key)) << key;
    }
    // Matching goes by whole path segments, so Make does not match Maker, and a path that is empty
    // or only separators never names a key.
    for (std::string_view key : {"Software\\Make", "Software\\Maker\\Other", "", "\\/"}) {
        EXPECT_FALSE(store_.KeyExists(key)) << key;
    }
    EXPECT_EQ(test::ReadText(store_.file()), text) << "creating an existing key rewrote the store";
    // A created key holds no values until one is written.
    EXPECT_TRUE(store_.ValueNames("Software\\Maker").empty());
}

// A path that is empty once its separators are stripped, or that holds a line break, is refused.
// No write succeeded, so the file was never made.
TEST_F(RegistryTest, RefusesEmptyKeyPathsAndLineBreaks) {
    EXPECT_FALSE(store_.WriteDword("", "x", 1));
    EXPECT_FALSE(store_.WriteString("\\//", "x", "y"));
    EXPECT_FALSE(store_.CreateKey("Software\nEvil"));
    EXPECT_EQ(store_.ReadDword("", "x").status, ReadStatus::Missing);
    EXPECT_FALSE(stdfs::exists(store_.file()));
}

// Each text serves as both a name and a value. Quotes, backslashes, line breaks, a tab, empty
// text, non-ASCII bytes and text shaped like a header or an assignment must all be escaped so they
// cannot end a string or start a line.
TEST_F(RegistryTest, EscapedNamesAndTextsRoundTrip) {
    const std::vector<std::string> texts = {
        "plain",
        "with \"quotes\"",
        "back\\slash",
        "trailing\\",
        "line\nbreak\r\n",
        "tab\there",
        "",
        "\xC3\xBCnic\xC3\xB6"
        "de",
        "=\"@\"=",
        "[Not\\A\\Key]",
    };
    for (const std::string& text : texts) {
        ASSERT_TRUE(store_.WriteString("Escapes", text, text));
    }
    // A second store on the same file reads only what reached the disk.
    const RegistryStore reopened(store_.file());
    for (const std::string& text : texts) {
        const ReadResult<std::string> read = reopened.ReadString("Escapes", text);
        ASSERT_TRUE(read.present()) << text;
        EXPECT_EQ(read.value, text);
    }
    // The names come back in the order they were first written.
    EXPECT_EQ(reopened.ValueNames("Escapes"), texts);
}

// DeleteValue matches names without case and returns false once a value is gone. Removing the last
// value still leaves the key in place.
TEST_F(RegistryTest, DeletesValuesButKeepsTheKey) {
    ASSERT_TRUE(store_.WriteDword("Key", "a", 1));
    ASSERT_TRUE(store_.WriteString("Key", "b", "2"));
    EXPECT_TRUE(store_.DeleteValue("KEY", "A"));
    EXPECT_FALSE(store_.DeleteValue("Key", "a"));
    EXPECT_EQ(store_.ValueNames("Key"), std::vector<std::string>{"b"});
    EXPECT_TRUE(store_.DeleteValue("Key", "b"));
    EXPECT_TRUE(store_.KeyExists("Key"));
}

TEST_F(RegistryTest, ReadsLenientlyAndDropsWhatItCannotUnderstand) {
    // CRLF line ends, plus lines the parser must skip. These include a value before any header, a
    // line with no quotes, a dword of nine digits, non-hex digits, an unterminated string,
    // trailing junk, and a bare [ header whose following line is dropped too.
    ASSERT_TRUE(fs::WriteFileAtomically(store_.file(),
                                        "\"Orphan\"=dword:1\r\n"
                                        "garbage line\r\n"
                                        "[Software\\Good]\r\n"
                                        "  \"Number\" = dword:0000002A  \r\n"
                                        "\"Text\"=\"ok\"\r\n"
                                        "\"Text\"=\"second copy\"\r\n"
                                        "\"TooLong\"=dword:123456789\r\n"
                                        "\"BadHex\"=dword:xyz\r\n"
                                        "\"Unterminated\"=\"abc\r\n"
                                        "\"Trailing\"=\"abc\" junk\r\n"
                                        "NoQuotes=\"x\"\r\n"
                                        "[\r\n"
                                        "\"AfterBadHeader\"=\"x\"\r\n"
                                        "[software\\GOOD]\r\n"
                                        "\"Merged\"=\"yes\"\r\n"));
    // Spaces around the name, = and value are tolerated, 0000002A reads as 42, and of two Text
    // lines the first is kept.
    EXPECT_EQ(store_.ReadDword("Software\\Good", "Number").value, 42u);
    EXPECT_EQ(store_.ReadString("Software\\Good", "Text").value, "ok");
    // The [software\GOOD] header merges into the earlier key, so Merged follows Number and Text.
    EXPECT_EQ(store_.ReadString("Software\\Good", "Merged").value, "yes");
    EXPECT_EQ(store_.ValueNames("Software\\Good"),
              (std::vector<std::string>{"Number", "Text", "Merged"}));

    // The next write saves the store again from what was understood, so the dropped lines are
    // gone, LF replaces CRLF, hex digits are lowercase, and the key appears once.
    ASSERT_TRUE(store_.WriteDword("Software\\Good", "Added", 1));
    EXPECT_EQ(test::ReadText(store_.file()),
              "[Software\\Good]\n"
              "\"Number\"=dword:0000002a\n"
              "\"Text\"=\"ok\"\n"
              "\"Merged\"=\"yes\"\n"
              "\"Added\"=dword:00000001\n");
}

// Two forked children each write 40 values to the same file through their own store, alternating
// dword and string. All 80 must be there afterwards, so neither writer's save may drop the other's
// values.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepAllTheirValues) {
    constexpr int kWriters = 2;
    constexpr int kValuesEach = 40;
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(startPipe[1]);
            char go = 0;
            (void)::read(startPipe[0], &go, 1);  // returns when the parent closes its end
            RegistryStore store(store_.file());
            bool ok = true;
            for (int i = 0; i < kValuesEach; ++i) {
                const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
                ok = ok && (i % 2 == 0 ? store.WriteDword(kProfiles, name, i)
                                       : store.WriteString(kProfiles, name, name));
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(startPipe[0]);
    ::close(startPipe[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (int writer = 0; writer < kWriters; ++writer) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
            if (i % 2 == 0) {
                EXPECT_EQ(store_.ReadDword(kProfiles, name).value, static_cast<unsigned>(i))
                    << name;
            } else {
                EXPECT_EQ(store_.ReadString(kProfiles, name).value, name);
            }
        }
    }
    // 2 × 40 = 80 names: none lost and none doubled.
    EXPECT_EQ(store_.ValueNames(kProfiles).size(),
              static_cast<std::size_t>(kWriters * kValuesEach));
}

// HOME is set for the whole test so the fallback path is known. An absolute XDG_CONFIG_HOME gives
// <xdg>/orvantix/registry.txt.
TEST_F(RegistryTest, DefaultFileFollowsTheXdgConfigFolder) {
    const std::string home = (dir_ / "home").string();
    const std::string config = (dir_ / "xdg").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
        EXPECT_EQ(RegistryStore::DefaultFile(), dir_ / "xdg" / "orvantix" / "registry.txt");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(RegistryStore::DefaultFile(),
                  dir_ / "home" / ".config" / "orvantix" / "registry.txt");
    }
    {
        // A relative XDG_CONFIG_HOME counts the same as an unset one: both fall back to
        // HOME/.config/orvantix/registry.txt.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(RegistryStore::DefaultFile(),
                  dir_ / "home" / ".config" / "orvantix" / "registry.txt");
    }
}

}  // namespace
}  // namespace orvantix::registry

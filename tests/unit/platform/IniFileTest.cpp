/*
 * Tests the INI reader and writer. The file-level functions ReadString, ReadInt, ReadSectionNames,
 * ReadKeyNames, WriteString, DeleteKey and DeleteSection are run against a sample file that the
 * fixture rewrites before every test. IniDocument is tested directly for parsing, in-memory edits
 * and its text output. Reads follow the behaviour of the Windows private-profile functions: names
 * match without regard to case or surrounding whitespace, the first duplicate wins, and values are
 * cut to a capacity. Writes keep every untouched line byte for byte, and they refuse names or
 * values that could add lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::ini {
namespace {

namespace stdfs = std::filesystem;

// The sample packs the reader's edge cases into one file. It has a key before any section, tabs
// and spaces around names, quoted and half-quoted values, and a duplicate key in another case. It
// also has a line with no '=', comment lines, a value containing '=', a second section whose name
// differs only in case, and a section name padded inside its brackets.
constexpr std::string_view kSample =
    "; settings of the main window\n"
    "Orphan=before any section\n"
    "[General]\n"
    "Name = Orvantix\n"
    "\tQuoted = \"  padded  \"\t\n"
    "Empty=\n"
    "EmptyQuoted=\"\"\n"
    "OneQuote=\"open\n"
    "Dup=first\n"
    "dup=second\n"
    "NoEquals line\n"
    ";Commented=yes\n"
    "  ; Indented=comment\n"
    "Equation=a=b\n"
    "Multi=\xC3\xA4\xC3\xB6\xC3\xBC\n"
    "Number = 42\n"
    "\n"
    "[general]\n"
    "Second=from the second section\n"
    "[ Other ]\n"
    "Key=other\n";

class IniFileTest : public ::testing::Test {
protected:
    // The file is rewritten atomically before each test, so edits made by one test never reach
    // another.
    void SetUp() override { ASSERT_TRUE(fs::WriteFileAtomically(file_, kSample)); }

    test::TempDir dir_;
    stdfs::path file_ = dir_ / "sample.ini";
};

struct ReadCase {
    std::string_view section;
    std::string_view key;
    std::string_view defaultValue;
    // Capacity acts like a buffer size that includes a terminator: 260 leaves room for everything,
    // 4 keeps three characters ("Orv"), and 1 or 0 keep nothing.
    std::size_t capacity;
    std::string_view expected;
};

TEST_F(IniFileTest, ReadsLikeThePrivateProfileReader) {
    // Matching trims and ignores case in both the section and the key. A value with only an
    // opening quote keeps that quote, and only the first '=' splits a line. The Multi case shows
    // that capacity counts whole characters, not bytes: 3 keeps two two-byte characters. The
    // default is cut the same way, so capacity 2 keeps one three-byte character.
    const ReadCase cases[] = {
        {"General", "Name", "-", 260, "Orvantix"},
        {"GENERAL", "nAME", "-", 260, "Orvantix"},
        {" General ", "Name\t", "-", 260, "Orvantix"},
        {"General", "Quoted", "-", 260, "  padded  "},
        {"General", "Empty", "-", 260, ""},
        {"General", "EmptyQuoted", "-", 260, ""},
        {"General", "OneQuote", "-", 260, "\"open"},
        {"General", "Dup", "-", 260, "first"},
        {"General", "DUP", "-", 260, "first"},
        {"General", "NoEquals line", "-", 260, "-"},
        {"General", "Commented", "-", 260, "-"},
        {"General", ";Commented", "-", 260, "-"},
        {"General", "; Indented", "-", 260, "-"},
        {"General", "Equation", "-", 260, "a=b"},
        {"General", "Second", "-", 260, "-"},  // only the first [general] counts
        {"General", "Orphan", "-", 260, "-"},
        {"Other", "Key", "-", 260, "other"},
        {"Missing", "Name", "fallback", 260, "fallback"},
        {"General", "Missing", "", 260, ""},
        {"General", "Name", "-", 4, "Orv"},
        {"General", "Name", "-", 1, ""},
        {"General", "Name", "-", 0, ""},
        {"General", "Multi", "-", 3, "\xC3\xA4\xC3\xB6"},
        {"General", "Missing", "Default", 4, "Def"},
        {"General", "Missing", "\xE2\x82\xAC\xE2\x82\xAC", 2, "\xE2\x82\xAC"},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadString(file_, c.section, c.key, c.defaultValue, c.capacity), c.expected)
            << "[" << c.section << "] " << c.key << " capacity " << c.capacity;
    }
}

TEST_F(IniFileTest, MissingFileGivesTheDefaultCut) {
    // A missing file behaves like a missing key: the default is still cut to the capacity.
    EXPECT_EQ(ReadString(dir_ / "none.ini", "General", "Name", "Default", 4), "Def");
    EXPECT_EQ(ReadInt(dir_ / "none.ini", "General", "Number", -3), -3);
    EXPECT_TRUE(ReadSectionNames(dir_ / "none.ini").empty());
    // Load tells a missing file apart from an empty one by returning no document.
    EXPECT_FALSE(IniDocument::Load(dir_ / "none.ini").has_value());
}

TEST(IniDocumentTest, IgnoresAByteOrderMarkAndReadsCrLf) {
    // The byte order mark is skipped, so the first section is still named Lang. The CR of each
    // CRLF is dropped before trimming, which makes "Orvantix " come back as "Orvantix".
    const IniDocument document =
        IniDocument::Parse("\xEF\xBB\xBF[Lang]\r\nTitle = Orvantix \r\nEmpty=\r\n[Next]\r\n");
    EXPECT_EQ(document.Find("lang", "title"), "Orvantix");
    EXPECT_EQ(document.Find("Lang", "Empty"), "");
    EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"Lang", "Next"}));
}

TEST_F(IniFileTest, ListsSectionsAndKeysOnceEach) {
    // [general] and [General] count as one name, listed in the spelling seen first; "[ Other ]" is
    // trimmed.
    EXPECT_EQ(ReadSectionNames(file_), (std::vector<std::string>{"General", "Other"}));
    // Keys come from the first General section only. A line without '=' and commented lines are
    // not keys, and dup is hidden by Dup.
    EXPECT_EQ(ReadKeyNames(file_, "general"),
              (std::vector<std::string>{"Name", "Quoted", "Empty", "EmptyQuoted", "OneQuote", "Dup",
                                        "Equation", "Multi", "Number"}));
    EXPECT_TRUE(ReadKeyNames(file_, "Missing").empty());
}

struct IntCase {
    std::string_view value;
    int expected;
};

TEST_F(IniFileTest, ReadsIntegersAsGetPrivateProfileInt) {
    const IntCase cases[] = {
        {"42", 42},    {"-17", -17},       {"+5", 5},
        {"0x1F", 31},  {"0Xff", 255},      {"-0x10", -16},
        {"12abc", 12}, {"abc", 0},         {"", 0},
        {"0x", 0},     {" 7 ", 7},         {"\"9\"", 9},
        {"- 3", 0},    {"4294967295", -1}, {"2147483648", -2147483647 - 1},
    };
    const stdfs::path numbers = dir_ / "numbers.ini";
    for (const IntCase& c : cases) {
        // The file is replaced for each case, so only one Value line ever exists.
        ASSERT_TRUE(fs::WriteFileAtomically(numbers, "[Numbers]\nValue=" + std::string(c.value)));
        EXPECT_EQ(ReadInt(numbers, "Numbers", "Value", 99), c.expected) << c.value;
    }
    EXPECT_EQ(ReadInt(numbers, "Numbers", "Missing", 99), 99);
    EXPECT_EQ(ReadInt(file_, "General", "Number", 99), 42);
}

TEST_F(IniFileTest, WritingCreatesFileSectionAndKey) {
    const stdfs::path file = dir_ / "new" / "folder" / "user.ini";
    // Missing parent folders are created along with the file.
    ASSERT_TRUE(WriteString(file, "Window", "Left", "10"));
    EXPECT_EQ(test::ReadText(file), "[Window]\nLeft=10\n");
    ASSERT_TRUE(WriteString(file, "Window", "Top", "20"));
    ASSERT_TRUE(WriteString(file, "Colors", "Back", "#000000"));
    // A new section is set apart from the previous one by a blank line, and new lines are written
    // as key=value with no spaces.
    EXPECT_EQ(test::ReadText(file), "[Window]\nLeft=10\nTop=20\n\n[Colors]\nBack=#000000\n");
    EXPECT_EQ(ReadString(file, "window", "top", ""), "20");
}

TEST_F(IniFileTest, ReplacingAValueKeepsEveryOtherLine) {
    // The key's original spelling and its spacing around '=' are kept; only the value changes.
    ASSERT_TRUE(WriteString(file_, "general", "NAME", "Renamed"));
    std::string expected(kSample);
    // 15 is the length of "Name = Orvantix", so only that line's text is swapped.
    expected.replace(expected.find("Name = Orvantix"), 15, "Name = Renamed");
    EXPECT_EQ(test::ReadText(file_), expected);

    ASSERT_TRUE(WriteString(file_, "General", "Dup", ""));
    // Only the first Dup line, the one the reader finds, is changed; 9 is the length of
    // "Dup=first".
    expected.replace(expected.find("Dup=first"), 9, "Dup=");
    EXPECT_EQ(test::ReadText(file_), expected);
}

TEST_F(IniFileTest, NewKeyGoesAfterTheSectionsLastEntry) {
    const stdfs::path file = dir_ / "sections.ini";
    ASSERT_TRUE(fs::WriteFileAtomically(file, "[A]\nx=1\n\n; about B\n[B]\ny=2"));
    ASSERT_TRUE(WriteString(file, "a", "z", "3"));
    ASSERT_TRUE(WriteString(file, "B", "w", "4"));
    // Each new key goes right after its section's last entry, before the blank line and the
    // comment that belongs to [B]. A last line without a newline gets one.
    EXPECT_EQ(test::ReadText(file), "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\nw=4\n");
}

TEST_F(IniFileTest, CrLfFileStaysCrLfAndKeepsItsByteOrderMark) {
    const stdfs::path file = dir_ / "windows.ini";
    ASSERT_TRUE(fs::WriteFileAtomically(file, "\xEF\xBB\xBF; c\r\n[A]\r\nx = 1\r\n"));
    ASSERT_TRUE(WriteString(file, "A", "x", "2"));
    ASSERT_TRUE(WriteString(file, "A", "y", "3"));
    ASSERT_TRUE(WriteString(file, "B", "z", "4"));
    // The file's CRLF endings are detected and used for every new line, including the blank
    // separator. The byte order mark and the spacing of x stay as they were.
    EXPECT_EQ(test::ReadText(file), "\xEF\xBB\xBF; c\r\n[A]\r\nx = 2\r\ny=3\r\n\r\n[B]\r\nz=4\r\n");
}

struct RoundTripCase {
    std::string_view value;
    std::string_view readBack;
};

TEST_F(IniFileTest, WrittenValuesReadBack) {
    const RoundTripCase cases[] = {
        {"a=b=c", "a=b=c"},
        {"; not a comment", "; not a comment"},
        {"[not a section]", "[not a section]"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6\xC3\xBC"},
        // Values the reader would trim or unquote are stored quoted, so nothing is lost.
        {"  blanks kept  ", "  blanks kept  "},
        {"\"quoted\"", "\"quoted\""},
        {"\"half", "\"half"},
        {"\"", "\""},
        {"", ""},
    };
    for (const RoundTripCase& c : cases) {
        // The same key is written over and over, and the last check proves that no duplicates pile
        // up.
        ASSERT_TRUE(WriteString(file_, "Round", "Trip", c.value)) << c.value;
        EXPECT_EQ(ReadString(file_, "Round", "Trip", "-"), c.readBack) << c.value;
    }
    EXPECT_EQ(ReadKeyNames(file_, "Round"), std::vector<std::string>{"Trip"});
}

struct RejectCase {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

TEST_F(IniFileTest, RejectsNamesAndValuesThatCouldInjectLines) {
    const RejectCase cases[] = {
        {"", "k", "v"},       {"  ", "k", "v"},  {"a]b", "k", "v"}, {"a\nb", "k", "v"},
        {"a\rb", "k", "v"},   {"S", "", "v"},    {"S", " \t", "v"}, {"S", "k=v", "v"},
        {"S", "k\n[x]", "v"}, {"S", "k\r", "v"}, {"S", ";k", "v"},  {"S", "[k", "v"},
        {"S", "k", "v\n[x]"}, {"S", "k", "v\r"},
    };
    const stdfs::path untouched = dir_ / "untouched.ini";
    for (const RejectCase& c : cases) {
        EXPECT_FALSE(WriteString(file_, c.section, c.key, c.value))
            << testing::PrintToString(c.section) << " " << testing::PrintToString(c.key);
        EXPECT_FALSE(WriteString(untouched, c.section, c.key, c.value));
    }
    // A refused write leaves the existing file byte-identical and creates no new one.
    EXPECT_EQ(test::ReadText(file_), kSample);
    EXPECT_FALSE(stdfs::exists(untouched));
}

TEST_F(IniFileTest, NeverOverwritesAFileItCannotRead) {
    const stdfs::path folder = dir_ / "folder.ini";
    stdfs::create_directory(folder);
    // A path that cannot be read as a file makes the write fail instead of replacing what is
    // there.
    EXPECT_FALSE(WriteString(folder, "S", "k", "v"));
    EXPECT_TRUE(stdfs::is_directory(folder));
}

TEST_F(IniFileTest, DeletesKeysAndSectionsTheReaderWouldFind) {
    ASSERT_TRUE(DeleteKey(file_, "GENERAL", "dup"));
    EXPECT_EQ(ReadString(file_, "General", "Dup", "gone"), "gone");
    ASSERT_TRUE(DeleteSection(file_, "general"));
    EXPECT_EQ(ReadSectionNames(file_), std::vector<std::string>{"Other"});
    // Both the [General] and [general] blocks are gone; lines before the first section stay.
    EXPECT_EQ(test::ReadText(file_),
              "; settings of the main window\nOrphan=before any section\n[ Other ]\nKey=other\n");

    // Deleting something that is not there still counts as success, and it does not create the
    // file.
    EXPECT_TRUE(DeleteKey(file_, "Other", "Missing"));
    EXPECT_TRUE(DeleteSection(dir_ / "none.ini", "Other"));
    EXPECT_FALSE(stdfs::exists(dir_ / "none.ini"));
}

TEST(IniDocumentTest, EditsInMemoryAndReportsRemovals) {
    IniDocument document = IniDocument::Parse("[S]\nk=1");
    document.Set("S", "j", "2");
    document.Set("T", "k", "3");
    // A refused Set leaves the text unchanged, which the next check confirms.
    document.Set("S", "bad=key", "4");  // refused, nothing changes
    EXPECT_EQ(document.Text(), "[S]\nk=1\nj=2\n\n[T]\nk=3\n");
    EXPECT_TRUE(document.RemoveKey("s", "K"));
    EXPECT_FALSE(document.RemoveKey("s", "K"));
    EXPECT_TRUE(document.RemoveSection("t"));
    EXPECT_FALSE(document.RemoveSection("t"));
    // The blank line that came before the removed [T] section stays.
    EXPECT_EQ(document.Text(), "[S]\nj=2\n\n");
}

TEST(IniDocumentTest, AddingAfterALastLineCutInsideCrLfKeepsItsValue) {
    // The text ends in a lone CR. It is treated as a cut line ending, not as part of the value,
    // and it is completed to CRLF when a line is added after it.
    IniDocument document = IniDocument::Parse("[A]\r\nx=1\r");
    document.Set("A", "y", "2");
    EXPECT_EQ(document.Text(), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(document.Find("A", "x"), "1");
}

// The entries of a section are what Find gives for each key, in file order, each key once.
TEST(IniDocumentTest, EntriesAreWhatFindGivesKeyByKey) {
    const IniDocument document = IniDocument::Parse(
        "[T]\n a = \" one \" \n; note\nB=2\nA=shadowed\nnovalue\n[t]\nC=3\n[Other]\nD=4\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The output keeps the first spelling ("a"), unquotes and trims the value, skips the line
    // without '=' and the comment, and ignores the shadowed A and the second [t] section.
    EXPECT_EQ(document.Entries("t"), (Entries{{"a", " one "}, {"B", "2"}}));
    for (const auto& [key, value] : document.Entries("T")) {
        EXPECT_EQ(document.Find("T", key), value);
    }
    EXPECT_TRUE(document.Entries("missing").empty());
}

}  // namespace
}  // namespace orvantix::ini

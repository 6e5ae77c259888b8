/*
 * Checks the shipped English language file against what the program asks for. Every key in the
 * language key tables and the key catalogue must have non-empty text, and format texts must hold
 * exactly the conversions the program fills. No other text may hold a conversion, no section or
 * key may repeat, and the file must be valid UTF-8. It also scans every .h and .cpp under src and
 * fails on any string literal passed straight to a lookup. The helpers Conversions, ShadowedNames
 * and ScanLookups are tested on samples first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/LanguageKeys.h"
#include "lang/LanguageTable.h"
#include "model/KeyCatalogue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Utf8.h"
#include "tests/unit/support/TempDir.h"

// The shipped English language file must name everything the program can ask for, and its format
// texts must match the arguments the program passes.
namespace orvantix {
namespace {

namespace stdfs = std::filesystem;
using ini::IniDocument;

constexpr std::string_view kText = "TEXT";
constexpr std::string_view kLight = "LIGHT";
constexpr std::string_view kMode = "MODE";

// Section MODE: every effect code the lighting model knows, keyed in decimal.
constexpr int kEffectCodes[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 32};

// A printf conversion taking one int, or one text.
constexpr std::string_view kIntegerConversion = R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[diouxX])";
// Accepts an optional '-', a width, a precision and 's', e.g. "%-10s". The integer pattern above
// accepts "%04X" (flag 0, width 4), but no length modifier, so "%ld" fails.
constexpr std::string_view kTextConversion = R"(%-?[0-9]*(\.[0-9]+)?s)";

// The argument count applies to all conversions of the text: FormatTextsTake… requires exactly
// that many, each matching the pattern.
struct FormatRule {
    std::string_view key;
    std::string_view conversion;
    // Each argument the program passes takes one conversion of the same kind.
    std::size_t arguments = 1;
};

// The only texts the program fills in, with the arguments it passes.
constexpr FormatRule kFormatTexts[] = {
    {"UNKNOWN_KEY", kIntegerConversion},                          // the key code
    {lang::text::kMacroErrorTooMany, kIntegerConversion},         // the macro limit, 100
    {lang::text::kMacroActionErrorDelayMax, kIntegerConversion},  // the longest delay, 40000 ms
    {lang::text::kProfileFormatError, kTextConversion},           // the file's path
    {lang::text::kProfileContentError, kTextConversion},          // the file's path
    {lang::text::kMainApplyFailed, kTextConversion},              // why, a DEVICE_ERROR_ text
    {lang::text::kMainImportFailed, kTextConversion},             // why, a DEVICE_ERROR_ text
    {lang::text::kMainSaveFailed, kTextConversion},               // the working file's path
    {lang::text::kLightingSchemeNotSaved, kTextConversion},       // the scheme file's path
    {lang::text::kMainExportFailed, kTextConversion},             // the file's path and the reason
    {lang::text::kDeviceErrorKeysNotKept, kIntegerConversion},    // the profile, 1..3
    {lang::text::kDeviceErrorUnknown, kIntegerConversion},        // the device result
    {lang::text::kMainKeyboardUnread, kTextConversion},           // why, a DEVICE_ERROR_ text
    {lang::text::kImportKeysNotHeld, kTextConversion},            // the keys, one a line
    {lang::text::kImportKeyKeepsDefault, kTextConversion},        // "Profile 1, F13"
    {lang::text::kImportKeyDoesNothing, kTextConversion},
    {lang::text::kBackupNotSaved, kTextConversion},               // the backups folder
    {lang::text::kStartAtLoginFailed, kTextConversion},           // the entry file and why
    {lang::text::kBackupListFolderUnreadable, kTextConversion},   // the folder and the reason
    {lang::text::kBackupRestorePrompt, kTextConversion},          // the backup's date and time
    {lang::text::kBackupKeys1, kIntegerConversion},               // keys changed in profile 1
    {lang::text::kBackupKeys2, kIntegerConversion},
    {lang::text::kBackupKeys3, kIntegerConversion},
    {lang::text::kBackupMacrosAdded, kIntegerConversion},
    {lang::text::kBackupMacrosRemoved, kIntegerConversion},
    // Bytes with names and the keyboard's macro memory; the others add bytes without names.
    {lang::text::kMacroMemoryUse, kIntegerConversion, 2},
    {lang::text::kMacroMemoryNoNames, kIntegerConversion, 3},
    {lang::text::kMacroMemoryTooLong, kIntegerConversion, 3},
};

// The names here must match the alternatives in ScanLookups' regex, or matched calls get an empty
// section.
struct LookupFunction {
    std::string_view name;
    std::string_view section;
};

// The table's lookups and the windows' ways to them (a box's text, a question, a label).
constexpr LookupFunction kLookupFunctions[] = {
    {"LookupText", kText},     {"Text", kText}, {"QText", kText},
    {"Tell", kText},           {"Ask", kText},  {"LookupLightText", kLight},
    {"LookupModeText", kMode},
};

struct KeyUse {
    std::string section;
    std::string key;

    friend bool operator==(const KeyUse&, const KeyUse&) = default;
    friend std::ostream& operator<<(std::ostream& out, const KeyUse& use) {
        return out << "[" << use.section << "] " << use.key;
    }
};

stdfs::path SourceDir() {
    // ORVANTIX_SOURCE_DIR must be defined when compiling the test; the language file and src are
    // both found from it.
    return stdfs::path(ORVANTIX_SOURCE_DIR);
}

stdfs::path LanguageFile() {
    return SourceDir() / "data" / "Lang0409.ini";
}

std::string ReadWholeFile(const stdfs::path& file) {
    // An unreadable file reads as empty. The scan then finds nothing, and the structure test fails
    // on its emptiness check.
    return orvantix::fs::ReadWholeFile(file).value_or("");
}

std::string_view SectionOfLookup(std::string_view function) {
    const auto* found =
        std::find_if(std::begin(kLookupFunctions), std::end(kLookupFunctions),
                     [function](const LookupFunction& f) { return f.name == function; });
    // Unknown names give an empty section.
    return found == std::end(kLookupFunctions) ? std::string_view{} : found->section;
}

// Every string literal handed straight to a lookup, in source order.
std::vector<KeyUse> ScanLookups(const std::string& source) {
    // The leading \b rejects longer names such as MyLookupText or setText. \s* also spans line
    // breaks, and only a literal right after '(' counts, so calls that pass a constant are not
    // reported.
    static const std::regex kCall(
        R"re(\b(LookupText|Text|QText|Tell|Ask|LookupLightText|LookupModeText)\s*\(\s*"([^"]+)")re");
    std::vector<KeyUse> uses;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kCall);
         it != std::sregex_iterator(); ++it) {
        // Group 1 is the function name, which picks the section; group 2 is the key.
        uses.push_back({std::string(SectionOfLookup((*it)[1].str())), (*it)[2].str()});
    }
    return uses;
}

std::vector<stdfs::path> SourceFiles() {
    std::vector<stdfs::path> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(SourceDir() / "src")) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified, so the files are sorted to report failures in a
    // stable order.
    std::sort(files.begin(), files.end());
    return files;
}

// The printf conversions of a text: each '%' not followed by another '%', with its flags,
// width, precision and length, and the character that ends it.
std::vector<std::string> Conversions(std::string_view text) {
    // Flags, digits, '.', '*', '$' and length letters may sit between '%' and the character that
    // ends a conversion.
    constexpr std::string_view kConversionCharacters = "-+ #0123456789.*$hlLqjzt";
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        // "%%" is a literal percent sign; both characters are skipped.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t end = text.find_first_not_of(kConversionCharacters, i + 1);
        // The first character outside the set ends the conversion and is included: for "%-5.2f"
        // the scan stops at 'f'. A '%' at the very end yields "%" alone.
        end = end == std::string_view::npos ? text.size() : end + 1;
        found.emplace_back(text.substr(i, end - i));
        // The loop's ++i then resumes right after the conversion.
        i = end - 1;
    }
    return found;
}

std::string Trimmed(std::string_view text) {
    // A trailing '\r' from CRLF lines read with getline is stripped too. A blank text gives an
    // empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Names as the reader compares them: trimmed, ASCII letters folded to upper case.
std::string FoldedName(std::string_view name) {
    std::string folded = Trimmed(name);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return folded;
}

bool IsFormatKey(std::string_view key) {
    return std::any_of(std::begin(kFormatTexts), std::end(kFormatTexts),
                       [key](const FormatRule& f) { return FoldedName(f.key) == FoldedName(key); });
}

// Sections and keys that appear a second time; the reader would never see the second one.
std::vector<std::string> ShadowedNames(const std::string& iniText) {
    // Keys before the first section are tracked under the empty section name. A header without ']'
    // takes the rest of the line, because npos − 1 asks substr for everything. A reopened
    // section's keys are checked against those of its earlier occurrences.
    std::vector<std::string> shadowed;
    std::set<std::string> sections;
    std::map<std::string, std::set<std::string>> keysBySection;
    std::string section;
    std::istringstream lines(iniText);
    for (std::string line; std::getline(lines, line);) {
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed.front() == ';') {
            continue;
        }
        if (trimmed.front() == '[') {
            section = FoldedName(trimmed.substr(1, trimmed.find(']') - 1));
            if (!sections.insert(section).second) {
                shadowed.push_back("[" + section + "]");
            }
            continue;
        }
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) {
            // Lines without '=' are neither keys nor sections and are skipped.
            continue;
        }
        const std::string key = FoldedName(std::string_view(trimmed).substr(0, equals));
        if (!keysBySection[section].insert(key).second) {
            shadowed.push_back("[" + section + "] " + key);
        }
    }
    return shadowed;
}

::testing::AssertionResult HasText(const IniDocument& document, std::string_view section,
                                   std::string_view key) {
    // Missing and empty texts are reported separately, so a failure says which.
    const auto value = document.Find(section, key);
    if (!value) {
        return ::testing::AssertionFailure() << "[" << section << "] " << key << " is missing";
    }
    if (value->empty()) {
        return ::testing::AssertionFailure() << "[" << section << "] " << key << " is empty";
    }
    return ::testing::AssertionSuccess();
}

class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        document_ = IniDocument::Load(LanguageFile());
        // A fatal failure in SetUp makes gtest skip the test body, so Document() is only
        // dereferenced after a successful load.
        ASSERT_TRUE(document_.has_value()) << "cannot read " << LanguageFile();
    }

    const IniDocument& Document() const { return *document_; }

private:
    std::optional<IniDocument> document_;
};

TEST_F(LanguageFileTest, EveryTextTheWindowsShowIsPresent) {
    for (const auto key : lang::kTextKeys) {
        EXPECT_TRUE(HasText(Document(), kText, key)) << key;
    }
    for (const auto key : lang::kLightKeys) {
        EXPECT_TRUE(HasText(Document(), kLight, key)) << key;
    }
    for (const int code : kEffectCodes) {
        // MODE keys are the decimal effect codes, e.g. "32".
        EXPECT_TRUE(HasText(Document(), kMode, std::to_string(code)));
    }
}

TEST_F(LanguageFileTest, EveryKeyOfTheCatalogueHasAName) {
    const auto keys = model::CatalogueLanguageKeys();
    // An empty catalogue would let the loop pass without checking anything.
    ASSERT_FALSE(keys.empty());
    for (const auto key : keys) {
        EXPECT_TRUE(HasText(Document(), kText, key));
    }
}

TEST(LanguageFileConversions, FindsEveryLonePercentWithItsFlagsAndSkipsDoubledOnes) {
    const struct {
        std::string_view text;
        std::vector<std::string> conversions;
    } cases[] = {
        {"Plain text", {}},
        {"100%% sure", {}},
        {"Unknown key (0x%04X)", {"%04X"}},
        {"%s is %-5.2f%% done", {"%s", "%-5.2f"}},
        {"%% then %d", {"%d"}},
        {"A trailing %", {"%"}},
        {"Spaced % d", {"% d"}},
        {"Width from %*d", {"%*d"}},
    };
    // The cases cover a doubled "%%" in front of and behind a conversion, a '%' at the end of the
    // text, a space flag and a '*' width.
    for (const auto& c : cases) {
        EXPECT_EQ(Conversions(c.text), c.conversions) << c.text;
    }
}

TEST_F(LanguageFileTest, FormatTextsTakeExactlyTheArgumentTheProgramPasses) {
    for (const auto& format : kFormatTexts) {
        SCOPED_TRACE(format.key);
        const auto value = Document().Find(kText, format.key);
        ASSERT_TRUE(value.has_value());
        const auto conversions = Conversions(*value);
        // The count is asserted first so that missing or extra conversions fail before any pattern
        // is tried.
        ASSERT_EQ(conversions.size(), format.arguments) << *value;
        for (const std::string& conversion : conversions) {
            // regex_match must cover the whole conversion, so an unexpected length letter or kind
            // fails.
            EXPECT_TRUE(std::regex_match(conversion, std::regex(std::string(format.conversion))))
                << conversion << " in " << *value;
        }
    }
}

TEST_F(LanguageFileTest, NoOtherTextContainsAConversion) {
    for (const auto section : {kText, kLight, kMode}) {
        for (const auto& key : Document().KeyNames(section)) {
            // Format keys are exempt only in TEXT; a LIGHT or MODE text with a conversion still
            // fails.
            if (section == kText && IsFormatKey(key)) {
                continue;
            }
            const auto value = Document().Find(section, key).value_or("");
            EXPECT_TRUE(Conversions(value).empty())
                << "[" << section << "] " << key << "=" << value;
        }
    }
}

TEST(LanguageFileScanner, FindsLiteralKeysInEveryCallShape) {
    // The sample covers spacing, a line break inside the call and a namespace qualifier. It also
    // has three calls that must not match: MyLookupText, setText and a constant argument.
    const std::string sample = R"src(
        SetWindowTextW(LookupText("MAIN_CAPTION", slot));
        prompts_.Tell ( "MAIN_APPLY_FAILED", {why});
        const auto name = LookupModeText(
            "32", slot);
        label.SetText(lang::LookupLightText("Deng", slot));
        if (Ask("MAIN_PROMPT_DEFAULT")) {}
        MyLookupText("NOT_A_LOOKUP");
        button.setText("Not a key");
        LookupText(lang::text::kMainCaption, slot);
    )src";
    const std::vector<KeyUse> expected = {
        {"TEXT", "MAIN_CAPTION"}, {"TEXT", "MAIN_APPLY_FAILED"},   {"MODE", "32"},
        {"LIGHT", "Deng"},        {"TEXT", "MAIN_PROMPT_DEFAULT"},
    };
    EXPECT_EQ(ScanLookups(sample), expected);
}

// Keys reach a lookup only through the table's names, so the table holds every key the program
// can ask for, and the test above checks each of them.
TEST(LanguageKeys, TheProgramNamesNoKeyOutsideTheTable) {
    for (const auto& file : SourceFiles()) {
        // Every match is a failure, because sources must pass the named constants instead of
        // literals.
        for (const auto& use : ScanLookups(ReadWholeFile(file))) {
            ADD_FAILURE() << use << " written out in "
                          << file.lexically_relative(SourceDir()).string();
        }
    }
}

TEST(LanguageKeys, NoKeyIsListedTwice) {
    // Both tables are checked. Keys are compared folded, so two spellings that differ only in case
    // count as one key.
    for (const auto& keys :
         {std::vector<std::string_view>(std::begin(lang::kTextKeys), std::end(lang::kTextKeys)),
          std::vector<std::string_view>(std::begin(lang::kLightKeys),
                                        std::end(lang::kLightKeys))}) {
        std::set<std::string> seen;
        for (const auto key : keys) {
            EXPECT_TRUE(seen.insert(FoldedName(key)).second) << key;
        }
    }
}

TEST(LanguageFileStructure, ShadowedNamesFindsRepeatedSectionsAndKeysRegardlessOfCase) {
    // Traced: " a = 2" folds to A in [Text], giving "[TEXT] A". [LIGHT] has its own keys, so its A
    // passes. [text] repeats a section, giving "[TEXT]", and its b meets the earlier B, giving
    // "[TEXT] B". Comment lines are skipped even when they hold '='.
    const std::string sample =
        "; comment=ignored\n[Text]\nA=1\n a = 2\nB=3\n[LIGHT]\nA=4\n[text]\nb=5\n; comment=x\n";
    const std::vector<std::string> expected = {"[TEXT] A", "[TEXT]", "[TEXT] B"};
    EXPECT_EQ(ShadowedNames(sample), expected);
}

TEST(LanguageFileStructure, NoSectionOrKeyIsShadowedAndTheTextIsUtf8) {
    const std::string text = ReadWholeFile(LanguageFile());
    ASSERT_FALSE(text.empty()) << "cannot read " << LanguageFile();
    EXPECT_EQ(ShadowedNames(text), std::vector<std::string>{});
    // The result is the offset of the first malformed byte, if there is one.
    const auto invalid = text::FirstMalformedByte(text);
    EXPECT_FALSE(invalid.has_value()) << "malformed UTF-8 at byte " << invalid.value_or(0);
}

TEST(LanguageFileWithCatalogue, KeyNamesComeOutReadable) {
    test::TempDir dir;
    // The registry file lives in the temporary directory, and the lambda always picks US English.
    registry::RegistryStore registry(dir.path() / "registry.txt");
    const lang::LanguageTable table(lang::LanguageEnvironment{
        SourceDir() / "data", &registry, [] { return lang::kEnglishUnitedStates; }});
    const model::TextLookup text = [&table](std::string_view key) { return table.LookupText(key); };
    EXPECT_EQ(model::KeyNameByCode(0x1E, text), "A");
    // Codes without a name come out through the UNKNOWN_KEY format, which takes the code as an
    // integer.
    EXPECT_EQ(model::KeyNameByCode(0x64, text), "Unknown key (0x0064)");
    EXPECT_EQ(model::KeyNameByCode(0, text), "Unknown key (0x0000)");
    // Picker position 103 must name the same key as code 0x36.
    EXPECT_EQ(model::KeyNameByPickerPos(103, text), model::KeyNameByCode(0x36, text));
    // 0x11D and 0x1D share a low byte but must still get different names.
    EXPECT_NE(model::KeyNameByCode(0x11D, text), model::KeyNameByCode(0x1D, text));
}

}  // namespace
}  // namespace orvantix

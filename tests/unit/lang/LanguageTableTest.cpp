/*
 * Checks how LanguageTable picks and stores its language and reads texts from per-language ini
 * files, and how the system language is taken from locale names and environment variables. Each
 * fixture test gets a fresh temporary folder holding an English (US) file with TEXT, LIGHT and
 * MODE sections and a registry file. Table builds the table over them with a fixed system
 * language. StoredId reads back what was written, so a test can check both the choice and what was
 * stored.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "lang/LanguageTable.h"
#include "tests/unit/support/TempDir.h"

namespace orvantix::lang {
namespace {

constexpr LanguageId kChineseSimplified = 0x0804;
constexpr LanguageId kEnglishUnitedKingdom = 0x0809;

class LanguageTableTest : public ::testing::Test {
protected:
    // LONG is 300 characters long so the lookup test can check that it comes back cut to 259.
    void SetUp() override {
        WriteLanguageFile("Lang0409.ini",
                          "[TEXT]\n"
                          "MAIN_CAPTION=Orvantix\n"
                          "EMPTY=\n"
                          "Speed=text speed\n"
                          "LONG=" +
                              std::string(300, 'x') +
                              "\n"
                              "[LIGHT]\n"
                              "Speed=Speed\n"
                              "[MODE]\n"
                              "32=Starlight\n");
    }

    void WriteLanguageFile(const std::string& name, const std::string& text) {
        std::ofstream(dir_.path() / name) << text;
    }

    // The lambda fixes the system language instead of reading the environment; withRegistry false
    // hands the table a null registry.
    LanguageTable Table(LanguageId systemLanguage, bool withRegistry = true) {
        return LanguageTable(LanguageEnvironment{dir_.path(), withRegistry ? &registry_ : nullptr,
                                                 [systemLanguage] { return systemLanguage; }});
    }

    // Gives nullopt whenever ReadDword reports no value present.
    std::optional<std::uint32_t> StoredId() const {
        const auto stored = registry_.ReadDword(kSettingsKey, kLanguageIdValue);
        return stored.present() ? std::optional(stored.value) : std::nullopt;
    }

    test::TempDir dir_;
    // Declared after dir_, and members are built in declaration order, so the folder exists before
    // the registry path is taken from it.
    registry::RegistryStore registry_{dir_.path() / "registry.txt"};
};

TEST_F(LanguageTableTest, FirstRunStoresEnglishForEnglishVariantsAndUnknownLanguages) {
    for (LanguageId system : {kEnglishUnitedKingdom, kChineseSimplified, kEnglishUnitedStates,
                              LanguageId{0x2C09}, LanguageId{0}, LanguageId{0x10409}}) {
        // Cleared each round so every table sees a first run, not the previous round's choice.
        registry_.DeleteValue(kSettingsKey, kLanguageIdValue);
        const LanguageTable table = Table(system);
        EXPECT_EQ(table.LookupText("MAIN_CAPTION", table.CurrentLanguageIndex()), "Orvantix");
        // Every id listed ends with English (US) stored: the UK and another English variant,
        // Chinese Simplified, zero and an id above 0xFFFF.
        EXPECT_EQ(StoredId(), kEnglishUnitedStates) << std::hex << system;
    }
}

TEST_F(LanguageTableTest, StoredChoiceWinsOverTheSystemLanguage) {
    ASSERT_TRUE(registry_.WriteDword(kSettingsKey, kLanguageIdValue, kChineseSimplified));
    const LanguageTable table = Table(kEnglishUnitedKingdom);
    // Kept as it is although no slot holds it; texts then come from slot 0.
    EXPECT_EQ(table.CurrentLanguageId(), kChineseSimplified);
    EXPECT_EQ(table.CurrentLanguageIndex(), 0u);
    EXPECT_EQ(table.LookupText("MAIN_CAPTION"), "Orvantix");
    // Reading a stored choice leaves the registry value as it was.
    EXPECT_EQ(StoredId(), kChineseSimplified);
}

TEST_F(LanguageTableTest, ValueOfAnotherTypeIsReplacedByTheFirstRunChoice) {
    // The string "1033" is not read as a number; the table writes the DWORD it chose on first run
    // over it.
    ASSERT_TRUE(registry_.WriteString(kSettingsKey, kLanguageIdValue, "1033"));
    const LanguageTable table = Table(kChineseSimplified);
    EXPECT_EQ(table.LookupText("MAIN_CAPTION"), "Orvantix");
    EXPECT_EQ(StoredId(), kEnglishUnitedStates);
}

TEST_F(LanguageTableTest, WithoutARegistryEveryLookupDecidesAgainAndStoresNothing) {
    const LanguageTable table = Table(kEnglishUnitedKingdom, /*withRegistry=*/false);
    EXPECT_EQ(table.CurrentLanguageId(), kEnglishUnitedStates);
    EXPECT_EQ(table.LookupText("MAIN_CAPTION"), "Orvantix");
    // The registry key is never created, so nothing chosen here is kept.
    EXPECT_FALSE(registry_.KeyExists(kSettingsKey));
}

TEST_F(LanguageTableTest, TextsBySectionAndKey) {
    const LanguageTable table = Table(kEnglishUnitedStates);
    struct Case {
        std::string text;
        std::string expected;
    };
    // Keys match regardless of case but as text, so "032" does not find "32". An empty value gives
    // "", a missing key gives "#Error", and each section is searched on its own, so Speed differs
    // between TEXT and LIGHT. The 300-character value comes back as its first 259 characters.
    const Case cases[] = {
        {table.LookupText("main_caption", 0), "Orvantix"},
        {table.LookupText("EMPTY", 0), ""},
        {table.LookupText("MISSING", 0), "#Error"},
        {table.LookupText("Speed", 0), "text speed"},
        {table.LookupLightText("Speed", 0), "Speed"},
        {table.LookupLightText("MAIN_CAPTION", 0), "#Error"},
        {table.LookupModeText("32", 0), "Starlight"},
        {table.LookupModeText("032", 0), "#Error"},
        {table.LookupText("LONG", 0), std::string(259, 'x')},
        // A slot outside 0..3 is slot 0; an empty slot has no file.
        {table.LookupText("MAIN_CAPTION", 7), "Orvantix"},
        {table.LookupText("MAIN_CAPTION", 1), "#Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

// A snapshot answers every TEXT key as LookupText does at the moment it was taken.
TEST_F(LanguageTableTest, ASnapshotGivesWhatLookupTextGives) {
    const LanguageTable table = Table(kEnglishUnitedStates);
    const TextSnapshot snapshot = table.SnapshotTexts();
    // "32" exists only in MODE, so both lookups give "#Error" in TEXT.
    for (const char* key : {"main_caption", "EMPTY", "MISSING", "Speed", "LONG", "32"}) {
        EXPECT_EQ(snapshot.LookupText(key), table.LookupText(key)) << key;
    }
    // The old snapshot keeps its texts after the file changes, while a new snapshot reads the file
    // again.
    WriteLanguageFile("Lang0409.ini", "[TEXT]\nMAIN_CAPTION=Renamed\n");
    EXPECT_EQ(snapshot.LookupText("MAIN_CAPTION"), "Orvantix");
    EXPECT_EQ(table.SnapshotTexts().LookupText("MAIN_CAPTION"), "Renamed");
    std::filesystem::remove(dir_.path() / "Lang0409.ini");
    EXPECT_EQ(table.SnapshotTexts().LookupText("MAIN_CAPTION"), "#Error");
}

TEST_F(LanguageTableTest, MissingFileGivesTheErrorTextAndAChangedFileIsReadAgain) {
    const LanguageTable table = Table(kEnglishUnitedStates);
    EXPECT_EQ(table.LanguageFilePath(0), dir_.path() / "Lang0409.ini");
    // Slot 3 holds no language, so its path uses id 0 and names a file that does not exist.
    EXPECT_EQ(table.LanguageFilePath(3), dir_.path() / "Lang0000.ini");

    WriteLanguageFile("Lang0409.ini", "[TEXT]\nMAIN_CAPTION=Renamed\n");
    // Each lookup reads the file again, so the new text shows at once and the removed file gives
    // "#Error".
    EXPECT_EQ(table.LookupText("MAIN_CAPTION"), "Renamed");

    std::filesystem::remove(dir_.path() / "Lang0409.ini");
    EXPECT_EQ(table.LookupText("MAIN_CAPTION"), "#Error");
}

TEST(SystemLanguage, LocaleNames) {
    // Case and '-' versus '_' do not matter, and anything after '.' or '@' is dropped. An English
    // region not listed falls back to 0x0409, and bare "en" or "zh" gives 0x0409 or 0x0804. C,
    // POSIX, empty and unknown names give 0.
    const std::pair<const char*, LanguageId> cases[] = {
        {"en_US.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809},
        {"en_AU", 0x0C09},
        {"en_CA", 0x1009},
        {"en_NZ", 0x1409},
        {"en_IE", 0x1809},
        {"en_ZA", 0x1C09},
        {"en_JM", 0x2009},
        {"en_BS", 0x2409},
        {"en_BZ", 0x2809},
        {"en_TT", 0x2C09},
        {"en", 0x0409},
        {"EN_gb", 0x0809},
        {"en-GB", 0x0809},
        {"en_XX", 0x0409},
        {"de_DE.UTF-8", 0x0407},
        {"de_AT@euro", 0x0C07},
        {"de_CH", 0x0807},
        {"fr_FR", 0x040C},
        {"fr_CA", 0x0C0C},
        {"es_ES", 0x0C0A},
        {"es_MX", 0x080A},
        {"ja_JP.eucJP", 0x0411},
        {"ko_KR.UTF-8", 0x0412},
        {"ru_RU.KOI8-R", 0x0419},
        {"zh_CN.GB18030", 0x0804},
        {"zh_TW.Big5", 0x0404},
        {"zh", 0x0804},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"xx_YY", 0},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(LanguageIdFromLocaleName(name), id) << name;
    }
}

// Saves the three locale variables when built and puts them back when destroyed, unsetting those
// that were absent, so the test leaves the process environment as it found it.
class ScopedEnvironment {
public:
    ScopedEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            Set(name, value ? value->c_str() : nullptr);
        }
    }
    // A null value unsets the variable; setenv with 1 overwrites an existing value.
    static void Set(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(SystemLanguage, TakesTheFirstSetOfLcAllLcMessagesAndLang) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LanguageId id;
    };
    // An empty LC_ALL counts as unset, so LC_MESSAGES is read next. When no variable is set, or
    // the locale is "C", the result is English (US), not the 0 that LanguageIdFromLocaleName
    // gives.
    const Case cases[] = {
        {"ja_JP.UTF-8", "de_DE", "fr_FR", 0x0411},
        {"", "de_DE", "fr_FR", 0x0407},
        {nullptr, nullptr, "fr_FR", 0x040C},
        {nullptr, nullptr, nullptr, kEnglishUnitedStates},
        {nullptr, nullptr, "C", kEnglishUnitedStates},
    };
    const ScopedEnvironment restore;
    for (const Case& c : cases) {
        ScopedEnvironment::Set("LC_ALL", c.lcAll);
        ScopedEnvironment::Set("LC_MESSAGES", c.lcMessages);
        ScopedEnvironment::Set("LANG", c.lang);
        EXPECT_EQ(SystemLanguageId(), c.id);
    }
}

}  // namespace
}  // namespace orvantix::lang

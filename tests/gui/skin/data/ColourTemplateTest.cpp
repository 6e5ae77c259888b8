// The colour-scheme template the build draws: four named pages, each with a brush and an explicit
// colour for every key that has a lamp, as the program reads them.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <tuple>

#include "model/ColourScheme.h"
#include "model/ColourSlotTable.h"
#include "tests/gui/skin/data/SkinDataSupport.h"

namespace orvantix::skin_data {
namespace {

// The template sits in the build's skin folder beside the skin files.
std::filesystem::path TemplateFile() {
    return SkinFolder() / "UserDengColor_3.userd";
}

TEST(ColourTemplate, NamesFourPagesAndStartsOnTheFirst) {
    // The template is read two ways: through the program's reader for names and colours, and as
    // raw sections to check that the keys exist.
    const auto scheme = model::ColourSchemeReader::Load(TemplateFile());
    const auto file = ini::IniDocument::Load(TemplateFile());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Find("PRESENTMODE", "mode"), "0");
    std::set<std::string> names;
    for (int page = 0; page < model::kSchemePages; ++page) {
        ASSERT_TRUE(file->Find("MODENAME", std::to_string(page))) << page;
        names.insert(scheme.ReadSchemeName(page));
    }
    // Inserting into a set collapses equal names, so the count matches kSchemePages only if every
    // page has a name of its own.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(model::kSchemePages));
}

TEST(ColourTemplate, EveryPageHasABrush) {
    const auto file = ini::IniDocument::Load(TemplateFile());
    ASSERT_TRUE(file);
    for (int page = 0; page < model::kSchemePages; ++page) {
        const std::string section = "Mode" + std::to_string(page);
        for (const char* key : {"tool", "jcolor", "color"}) {
            EXPECT_TRUE(file->Find(section, key)) << section << " " << key;
        }
    }
}

TEST(ColourTemplate, EveryLitKeyHasItsOwnColourOnEveryPage) {
    const auto file = ini::IniDocument::Load(TemplateFile());
    ASSERT_TRUE(file);
    const auto scheme = model::ColourSchemeReader::Load(TemplateFile());
    for (int page = 0; page < model::kSchemePages; ++page) {
        const std::string section = "Mode" + std::to_string(page);
        // Distinct colours of one page; the check after the loop demands more than two, so a page
        // using only one or two colours fails.
        std::set<std::tuple<int, int, int>> colours;
        for (const model::ColourSlot& key : model::ColourSlotTable) {
            // Only slots that CarriesColour accepts need a colour entry on the page.
            if (!model::CarriesColour(key.slot)) {
                continue;
            }
            const auto value = file->Find(section, std::to_string(key.slot));
            ASSERT_TRUE(value) << section << " slot " << int{key.slot};
            // Prefilled with -1, so a value with missing fields leaves a negative entry.
            // ParseDecimalList must report four numbers: three colour components in 0..255, then a
            // fourth that is 0 or 1.
            std::array<int, 4> numbers{-1, -1, -1, -1};
            EXPECT_EQ(model::ParseDecimalList(*value, numbers), numbers.size()) << *value;
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(numbers[i], 0) << *value;
                EXPECT_LE(numbers[i], 255) << *value;
            }
            EXPECT_TRUE(numbers[3] == 0 || numbers[3] == 1) << *value;
            // The colour collected is the one the reader returns, not the raw text, so the
            // reader's parsing is checked as well.
            const model::Rgb colour = scheme.ReadKeyColour(page, key.slot).colour;
            colours.emplace(colour.red, colour.green, colour.blue);
        }
        // A page that paints every key alike would be no scheme at all.
        EXPECT_GT(colours.size(), 2u) << section;
    }
}

}  // namespace
}  // namespace orvantix::skin_data

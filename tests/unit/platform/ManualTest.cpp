/*
 * Tests the two outputs built from one Page description: HelpText for the terminal and ManPage for
 * roff. A Page has a name, a purpose, synopsis lines, sections and see-also references. Each
 * section holds paragraphs and term items, and an item may have example lines. The tests check the
 * column layout and filling of the help text within 79 columns, and which content appears only in
 * the manual. They also check the order of the man page's sections and the escaping that keeps the
 * text literal in roff.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/manual/Manual.h"

namespace orvantix::manual {
namespace {

// getline drops each newline, so a final newline adds no empty last element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each paragraph is far longer than 79 columns, so filling has to wrap it several times.
const std::string kLongText =
    "A text long enough to need several lines in a terminal of eighty columns, with words of all "
    "lengths, some of them rather longish, so that filling has something to do on every line.";

Page SmallPage() {
    return {
        .name = "tool",
        .purpose = "does things",
        .synopsis = {"[--dir DIR] COMMAND"},
        .sections = {{"DESCRIPTION", {"Only the manual tells this."}, {}, false},
                     {"OPTIONS",
                      {},
                      {{"-q", "Quiet.", {}},
                       {"--dir DIR", "Where.", {}},
                       {"--a-very-long-option-name VALUE", "Long.", {}}},
                      true},
                     {"COMMANDS", {}, {{"light", "Lighting:", {"light a 0..4", "light b"}}}, true}},
        .seeAlso = {"other(1)", "more(5)"}};
}

TEST(Manual, HelpLaysOutTermsInOneColumnAndLongTermsOnALineOfTheirOwn) {
    // The term column is as wide as the longest term that fits: "--dir DIR" has 9 characters, so
    // text starts at column 2+9+2=13. The long option goes on a line of its own, with its text on
    // the next line at column 13. "light" sets 9 for its own section's column, and the example
    // lines follow there.
    EXPECT_EQ(HelpText(SmallPage()),
              "usage: tool [--dir DIR] COMMAND\n"
              "\n"
              "Options:\n"
              "  -q         Quiet.\n"
              "  --dir DIR  Where.\n"
              "  --a-very-long-option-name VALUE\n"
              "             Long.\n"
              "\n"
              "Commands:\n"
              "  light  Lighting:\n"
              "         light a 0..4\n"
              "         light b\n");
}

TEST(Manual, HelpFillsTextWithin79ColumnsAndKeepsBracketedUsageWhole) {
    Page page{.name = "tool",
              .purpose = "p",
              .synopsis = {"[--first-option VALUE] [--second-option VALUE] [--third-option VALUE] "
                           "[--uhid [--interfaces split|combined]] [--last]"},
              .sections = {{"DESCRIPTION", {kLongText, kLongText}, {}, true},
                           {"OPTIONS", {}, {{"-x", kLongText, {}}}, true}},
              .seeAlso = {}};
    const std::vector<std::string> lines = Lines(HelpText(page));
    ASSERT_GT(lines.size(), 8u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
    }
    // The usage goes on below the program's name; a bracketed group is never cut.
    EXPECT_EQ(lines[1].find_first_not_of(' '), std::string("usage: tool ").size()) << lines[1];
    const std::string help = HelpText(page);
    EXPECT_NE(help.find("[--uhid [--interfaces split|combined]]"), std::string::npos) << help;
    // Paragraphs are apart; an item's text goes on in its column.
    EXPECT_NE(help.find(".\n\n  A text"), std::string::npos) << help;
    // The option's text continues at column 6, which is 2+"-x"+2.
    EXPECT_NE(help.find("\n      "), std::string::npos) << help;
    // Nothing is lost on the way.
    std::string words;
    for (const std::string& line : lines) {
        words += line + ' ';
    }
    // Joining the lines with spaces must still contain the text's last words, so nothing is
    // dropped at the end.
    EXPECT_NE(words.find("every line."), std::string::npos);
}

TEST(Manual, HelpLeavesOutWhatOnlyTheManualTells) {
    const std::string help = HelpText(SmallPage());
    const std::string page = ManPage(SmallPage(), "tool 1.0");
    EXPECT_EQ(help.find("Only the manual tells this."), std::string::npos);
    EXPECT_NE(page.find("Only the manual tells this."), std::string::npos);
    EXPECT_EQ(help.find("other(1)"), std::string::npos);
}

TEST(Manual, ManPageHasTheSectionsOfPageOne) {
    const std::vector<std::string> lines = Lines(ManPage(SmallPage(), "tool 1.0"));
    const std::vector<std::string> heads = {".SH NAME",    ".SH SYNOPSIS", ".SH DESCRIPTION",
                                            ".SH OPTIONS", ".SH COMMANDS", ".SH SEE ALSO"};
    ASSERT_FALSE(lines.empty());
    // The .TH line upper-cases the name, uses section 1, leaves the date empty, and then gives the
    // version string and the manual's title.
    EXPECT_EQ(lines[0], ".TH TOOL 1 \"\" \"tool 1.0\" \"User Commands\"");
    std::size_t at = 0;
    // The scan only moves forward, so each heading must come after the one before it.
    for (const std::string& head : heads) {
        while (at < lines.size() && lines[at] != head) {
            ++at;
        }
        EXPECT_LT(at, lines.size()) << head << " missing or out of order";
    }
    const std::string page = ManPage(SmallPage(), "tool 1.0");
    EXPECT_NE(page.find(".SH NAME\ntool \\- does things\n"), std::string::npos) << page;
    // Hyphens in a term are escaped as \- and the term is set bold as a tagged paragraph.
    EXPECT_NE(page.find(".TP\n\\fB\\-\\-dir DIR\\fR\nWhere.\n"), std::string::npos) << page;
    // Example lines go into an indented no-fill block, so they keep their line breaks.
    EXPECT_NE(page.find(".RS\n.nf\nlight a 0..4\nlight b\n.fi\n.RE\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\\fBother\\fR(1),\n\\fBmore\\fR(5)\n"), std::string::npos) << page;
}

// Text reaches the reader as written: nothing in it is taken for a roff request or escape.
TEST(Manual, ManPageTextIsLiteral) {
    struct Case {
        std::string text;
        std::string roff;
    };
    const Case cases[] = {
        {"--no-verify", "\\-\\-no\\-verify"},
        {"Software\\Orvantix\\SETTINGS", "Software\\eOrvantix\\eSETTINGS"},
        {".hidden starts like a request", "\\&.hidden starts like a request"},
        {"'quoted' too", "\\&'quoted' too"},
        {"a.b and 'c' inside", "a.b and 'c' inside"},
    };
    for (const Case& c : cases) {
        const Page page{.name = "t",
                        .purpose = "p",
                        .synopsis = {"x"},
                        .sections = {{"DESCRIPTION", {c.text}, {}, true}},
                        .seeAlso = {}};
        const std::string roff = ManPage(page, "t 1");
        EXPECT_NE(roff.find(".PP\n" + c.roff + "\n"), std::string::npos) << c.text << "\n" << roff;
    }
}

}  // namespace
}  // namespace orvantix::manual

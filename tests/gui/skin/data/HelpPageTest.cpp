// The help page the build puts in bin/Help: one self-contained file whose links inside the page
// all lead somewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string HelpPage() {
    // Reads the whole file into a string; a missing file gives an empty string, which the first
    // test rejects.
    std::ifstream in(std::filesystem::path(ORVANTIX_BIN_DIR) / "Help" / "index.html");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        // Keeps capture group 1 of each match; the set drops repeats, so a target or link used
        // twice counts once.
        found.insert((*it)[1].str());
    }
    return found;
}

TEST(HelpPage, IsAnHtmlPageWithATitle) {
    const std::string page = HelpPage();
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("<!DOCTYPE html>"), std::string::npos);
    EXPECT_NE(page.find("<title>"), std::string::npos);
    EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos);
}

TEST(HelpPage, LoadsNothingFromOutside) {
    const std::string page = HelpPage();
    // A plain substring search, so any of these tokens anywhere in the page, even in its text,
    // fails the test.
    for (const char* reference : {"<script", "<link", "<img", "<iframe", "@import", "url("}) {
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    }
}

TEST(HelpPage, EveryLinkInsideThePageHasItsTarget) {
    const std::string page = HelpPage();
    const std::set<std::string> targets = Matches(page, std::regex(R"re(id="([^"]+)")re"));
    // Only links of the form href="#..." are gathered; links to other pages are not checked here.
    const std::set<std::string> links = Matches(page, std::regex(R"re(href="#([^"]+)")re"));
    // At least one in-page link is required, so the loop below cannot pass with nothing to check.
    EXPECT_FALSE(links.empty());
    for (const std::string& link : links) {
        EXPECT_TRUE(targets.count(link)) << "#" << link;
    }
}

}  // namespace

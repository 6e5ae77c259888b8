/*
 * Tests conversion between UTF-8 and UTF-16: text with a character beyond the 16-bit plane must
 * round-trip through a surrogate pair. Malformed UTF-8, and a lone surrogate in UTF-16, become
 * replacement characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf16.h"

namespace orvantix::text {
namespace {

TEST(Utf16, RoundTripsEveryPlaneThroughUtf8) {
    const std::u16string text = u"Makro \u00e9\u20ac \U0001F600 end";
    EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
    EXPECT_EQ(Utf8FromUtf16(u"\u00e9"), "\xc3\xa9");
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    // Each byte of an overlong or surrogate-encoding sequence gets its own replacement, while a
    // cut-short sequence gives just one.
    const Case cases[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},                      // cut short
        {"\xc0\x80", u"\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.expected) << c.utf8;
    }
    // An unpaired high surrogate becomes one replacement character, and the x after it is kept.
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace orvantix::text

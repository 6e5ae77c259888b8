/*
 * UTF-8 helpers that work on byte views: counting characters, finding malformed bytes, cutting by
 * characters, ASCII case folding, trimming blanks, reading hex digits and encoding a code point.
 * The core is CharacterLength. It matches the lead byte against kLeadRules, checks the second
 * byte's range and requires the remaining bytes to be continuations. CharacterCount,
 * FirstMalformedByte and FirstCharacters all step through the text by CharacterLength, so a
 * malformed byte advances by exactly one and never stalls a loop. The functions share no state.
 */
#include "platform/text/Utf8.h"

namespace orvantix::text {
namespace {

// Continuation bytes have the form 10xxxxxx; for example 0xA9 & 0xC0 gives 0x80.
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The allowed range of the second byte for each lead byte; it rules out overlong forms,
// surrogates and code points above U+10FFFF.
struct LeadRule {
    unsigned char firstLead;
    unsigned char lastLead;
    std::size_t length;
    unsigned char secondMin;
    unsigned char secondMax;
};

// A lead byte covered by no rule, such as 0x80..0xC1 or 0xF5..0xFF, falls through to length 1. For
// example, 0xE0 followed by 0x9F is refused because that rule's second byte starts at 0xA0.
constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// Bytes taken by the character at `pos`: the whole sequence when it is well formed, else 1.
std::size_t CharacterLength(std::string_view utf8, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    for (const LeadRule& rule : kLeadRules) {
        if (lead < rule.firstLead || lead > rule.lastLead) {
            continue;
        }
        // This is checked before any byte after `pos` is read, so a sequence cut off by the end of
        // the text is never read past. A lone 0xE2 as the last byte gives 1.
        if (utf8.size() - pos < rule.length) {
            return 1;
        }
        const auto second = static_cast<unsigned char>(utf8[pos + 1]);
        if (second < rule.secondMin || second > rule.secondMax) {
            return 1;
        }
        // Only the second byte has a narrowed range; the bytes after it need just the 10xxxxxx
        // form.
        for (std::size_t i = 2; i < rule.length; ++i) {
            if (!IsContinuation(static_cast<unsigned char>(utf8[pos + i]))) {
                return 1;
            }
        }
        return rule.length;
    }
    return 1;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    // Each step adds at least 1, so the loop always ends. The bytes E2 82 AC count as one
    // character, and so does a stray 0xFF.
    for (std::size_t pos = 0; pos < utf8.size(); pos += CharacterLength(utf8, pos)) {
        ++count;
    }
    return count;
}

std::optional<std::size_t> FirstMalformedByte(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = CharacterLength(utf8, pos);
        // Length 1 is normal for an ASCII byte, so only a byte of 0x80 or above that forms no
        // sequence is reported.
        if (length == 1 && static_cast<unsigned char>(utf8[pos]) >= 0x80) {
            return pos;
        }
        pos += length;
    }
    return std::nullopt;
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t maxCharacters) {
    std::size_t pos = 0;
    // CharacterLength never returns more bytes than remain, so `pos` never passes the end and the
    // substr below is in range.
    for (std::size_t taken = 0; taken < maxCharacters && pos < utf8.size(); ++taken) {
        pos += CharacterLength(utf8, pos);
    }
    return utf8.substr(0, pos);
}

std::string CutToCapacity(std::string_view utf8, std::size_t capacity) {
    // Without this return, capacity - 1 would wrap around and keep the whole text. With capacity
    // 5, at most 4 characters are kept.
    if (capacity == 0) {
        return {};
    }
    return std::string(FirstCharacters(utf8, capacity - 1));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding changes only ASCII letters, one byte for one byte, so texts of different byte
    // lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // `first` found a non-blank, so find_last_not_of finds one too and the length is at least 1.
    // For example, " a b\t" gives "a b".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

unsigned DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    // 16 is above the value of any hex digit, so it fails every base check.
    return 16;
}

void AppendCodePoint(std::string& out, char32_t codePoint) {
    // Example: U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string FoldAsciiCase(std::string_view text) {
    // This works on a copy. Bytes of multi-byte characters are 0x80 or above and are never
    // changed.
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

}  // namespace orvantix::text

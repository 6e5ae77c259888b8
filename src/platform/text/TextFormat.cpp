/*
 * Formats printf-style format texts against number-or-text arguments without ever handing the
 * format itself to printf. FormatText scans for '%', ParseDirective reads each directive into a
 * Directive, and Render sends it down the number or the text path. Integers go to snprintf through
 * a rebuilt directive that keeps only the flags defined for the conversion, with a 64-bit value
 * already cut to the requested width. %c and %s, and every text argument, are built and padded
 * here instead. Anything that does not parse is copied as it stands.
 */
#include "platform/text/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/text/Utf8.h"

namespace orvantix::text {
namespace {

// Large enough for any number at the capped width and precision.
constexpr int kMaxWidth = 256;
// With width and precision both capped at 256, digits, padding, sign and prefix stay well under
// the 1024-byte buffer.
constexpr int kMaxPrecision = 256;
constexpr std::size_t kNumberBufferSize = 1024;

constexpr std::string_view kFlags = "-+ #0";
// Only these conversions parse. %n, %p and floating point are absent, so they are copied as they
// stand.
constexpr std::string_view kConversions = "diuxXocs";

struct LengthModifier {
    std::string_view text;
    // The width in bits the argument is cut to before it is printed.
    int bits;
};

// Longest first, so that "hh" is not read as "h".
constexpr LengthModifier kLengthModifiers[] = {
    {"hh", 8}, {"h", 16}, {"ll", 64}, {"l", 64}, {"j", 64}, {"z", 64}, {"t", 64}, {"L", 64},
};
// With no length modifier, a value is cut to 32 bits, the width of int.
constexpr int kDefaultBits = 32;

struct Directive {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    bool zeroPad = false;
    // -1 means none was written, while "%.d" sets precision to 0.
    int width = -1;
    int precision = -1;
    int bits = kDefaultBits;
    char conversion = 0;
    std::size_t end = 0;  // index just past the conversion character
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads digits, saturating at `cap` so that no width can make the output grow without bound.
int ReadCappedNumber(std::string_view format, std::size_t& pos, int cap) {
    int value = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        // Digits past the cap keep the value at 256, so "99999" reads as 256. Since the value
        // never exceeds 256 before the multiply, the int cannot overflow.
        value = std::min(value * 10 + (format[pos] - '0'), cap);
        ++pos;
    }
    return value;
}

void ReadFlags(std::string_view format, std::size_t& pos, Directive& directive) {
    for (; pos < format.size() && kFlags.find(format[pos]) != std::string_view::npos; ++pos) {
        switch (format[pos]) {
            case '-':
                directive.leftAlign = true;
                break;
            case '+':
                directive.plusSign = true;
                break;
            case ' ':
                directive.spaceSign = true;
                break;
            case '#':
                directive.alternate = true;
                break;
            // The loop admits only the five flag characters, so the default case is '0'.
            default:
                directive.zeroPad = true;
                break;
        }
    }
}

void ReadLength(std::string_view format, std::size_t& pos, Directive& directive) {
    for (const LengthModifier& modifier : kLengthModifiers) {
        // The first matching entry wins, which is why two-letter modifiers are listed before
        // one-letter ones.
        if (format.substr(pos).starts_with(modifier.text)) {
            directive.bits = modifier.bits;
            pos += modifier.text.size();
            return;
        }
    }
}

// The conversion starting at the '%' at `percent`, or nullopt when it is not one this formatter
// renders ('*' widths, %n, %p, floating point, a '%' at the end, ...).
std::optional<Directive> ParseDirective(std::string_view format, std::size_t percent) {
    Directive directive;
    std::size_t pos = percent + 1;
    ReadFlags(format, pos, directive);
    // Parts are read in printf's order: flags, width, '.' precision, length, conversion. A '*' is
    // neither a digit nor a conversion, so such a directive fails at the conversion check.
    if (pos < format.size() && IsDigit(format[pos])) {
        directive.width = ReadCappedNumber(format, pos, kMaxWidth);
    }
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        directive.precision = ReadCappedNumber(format, pos, kMaxPrecision);
    }
    ReadLength(format, pos, directive);
    // A '%' at the end of the text, or any character outside kConversions here, rejects the
    // directive.
    if (pos >= format.size() || kConversions.find(format[pos]) == std::string_view::npos) {
        return std::nullopt;
    }
    directive.conversion = format[pos];
    directive.end = pos + 1;
    return directive;
}

std::string Pad(std::string_view text, const Directive& directive) {
    // Width is measured in characters, not bytes, so multi-byte text pads to the same column.
    // Padding is always blanks, even with the '0' flag.
    const std::size_t length = CharacterCount(text);
    const auto width = static_cast<std::size_t>(std::max(directive.width, 0));
    if (length >= width) {
        return std::string(text);
    }
    const std::string fill(width - length, ' ');
    return directive.leftAlign ? std::string(text) + fill : fill + std::string(text);
}

bool IsSignedConversion(char conversion) {
    return conversion == 'd' || conversion == 'i';
}

long long ToSignedWidth(std::int64_t value, int bits) {
    switch (bits) {
        case 8:
            // Cutting keeps the low bits: 300 with "hh" is 0x12C cut to 0x2C, printed as 44.
            return static_cast<std::int8_t>(value);
        case 16:
            return static_cast<std::int16_t>(value);
        case 32:
            return static_cast<std::int32_t>(value);
        default:
            return value;
    }
}

unsigned long long ToUnsignedWidth(std::int64_t value, int bits) {
    switch (bits) {
        case 8:
            // A negative value becomes its bit pattern at the width: -1 with no modifier prints as
            // 4294967295 for %u.
            return static_cast<std::uint8_t>(value);
        case 16:
            return static_cast<std::uint16_t>(value);
        case 32:
            return static_cast<std::uint32_t>(value);
        default:
            return static_cast<std::uint64_t>(value);
    }
}

// A printf directive holding only what is defined for the conversion, with "ll" so that the value
// is passed at one known width after it has been cut to the width the text asked for.
std::string CleanIntegerDirective(const Directive& directive) {
    const bool isSigned = IsSignedConversion(directive.conversion);
    std::string clean = "%";
    if (directive.leftAlign) {
        clean += '-';
    }
    // '+' and ' ' are kept only for %d and %i, and '#' only for %x, %X and %o, since printf
    // defines them for nothing else. For example, "%+#5hhx" becomes "%#5llx".
    if (isSigned && directive.plusSign) {
        clean += '+';
    }
    if (isSigned && directive.spaceSign) {
        clean += ' ';
    }
    if (directive.alternate && directive.conversion != 'u' && !isSigned) {
        clean += '#';
    }
    if (directive.zeroPad) {
        clean += '0';
    }
    if (directive.width >= 0) {
        clean += std::to_string(directive.width);
    }
    if (directive.precision >= 0) {
        clean += '.' + std::to_string(directive.precision);
    }
    // "ll" matches the long long or unsigned long long passed below, and %i is written as %d,
    // which prints the same.
    clean += "ll";
    clean += isSigned ? 'd' : directive.conversion;
    return clean;
}

std::string RenderInteger(const Directive& directive, std::int64_t value) {
    const std::string clean = CleanIntegerDirective(directive);
    char buffer[kNumberBufferSize];
    // snprintf returns the length the text would have needed, so the copy is cut to what the
    // buffer holds. A negative return gives an empty text.
    const int length = IsSignedConversion(directive.conversion)
                           ? std::snprintf(buffer, sizeof(buffer), clean.c_str(),
                                           ToSignedWidth(value, directive.bits))
                           : std::snprintf(buffer, sizeof(buffer), clean.c_str(),
                                           ToUnsignedWidth(value, directive.bits));
    if (length < 0) {
        return {};
    }
    return std::string(buffer, std::min(static_cast<std::size_t>(length), sizeof(buffer) - 1));
}

std::string EncodeCodePoint(std::int64_t codePoint) {
    constexpr std::int64_t kReplacement = 0xFFFD;
    // A zero code point gives an empty text, as a NUL would end a C string.
    if (codePoint == 0) {
        return {};  // a C string would end here
    }
    // Negative values, values past U+10FFFF and surrogates become U+FFFD: %c with 65 gives "A",
    // and with -5 the replacement character.
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = kReplacement;
    }
    std::string out;
    AppendCodePoint(out, static_cast<char32_t>(codePoint));
    return out;
}

std::string RenderNumber(const Directive& directive, std::int64_t value) {
    switch (directive.conversion) {
        case 's':
            // A number meeting %s prints as decimal text, padded only; its precision is not
            // applied.
            return Pad(std::to_string(value), directive);
        case 'c':
            return Pad(EncodeCodePoint(value), directive);
        default:
            return RenderInteger(directive, value);
    }
}

std::string RenderText(const Directive& directive, std::string_view text) {
    // The precision of %s counts characters, so a cut never splits one.
    if (directive.conversion == 's' && directive.precision >= 0) {
        text = FirstCharacters(text, static_cast<std::size_t>(directive.precision));
    }
    // A text meeting an integer conversion is shown whole and only padded; precision and the other
    // flags do not apply.
    return Pad(text, directive);
}

std::string Render(const Directive& directive, const FormatArg& arg) {
    if (const auto* number = std::get_if<std::int64_t>(&arg)) {
        return RenderNumber(directive, *number);
    }
    return RenderText(directive, std::get<std::string_view>(arg));
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    // The span views the list's own storage, which lives until this call returns.
    return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string FormatText(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    auto nextArg = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        // With no '%' left, percent is npos, and substr takes the rest of the text before the loop
        // ends.
        const std::size_t percent = format.find('%', pos);
        out.append(format.substr(pos, percent - pos));
        if (percent == std::string_view::npos) {
            break;
        }
        if (format.substr(percent).starts_with("%%")) {
            out += '%';
            pos = percent + 2;
            continue;
        }
        const std::optional<Directive> directive = ParseDirective(format, percent);
        if (!directive) {
            // An unparsed directive gives back its '%', and scanning resumes right after it, so
            // "%5.2f" is copied unchanged as ordinary text.
            out += '%';
            pos = percent + 1;
            continue;
        }
        if (nextArg == args.end()) {
            // Once the arguments run out, the directive's own text is copied, so "%3d" stays
            // "%3d". Arguments beyond the last directive are ignored.
            out.append(format.substr(percent, directive->end - percent));
        } else {
            out += Render(*directive, *nextArg++);
        }
        pos = directive->end;
    }
    return out;
}

}  // namespace orvantix::text

/*
 * Lays out one manual Page two ways: as plain --help text wrapped to 79 columns, and as a man(7)
 * roff page. On the help side, Words splits a text into pieces that never break, and Fill wraps
 * them after whatever the caller has already written on the line. HelpSection and BlockItem place
 * item terms and texts, and HelpText and HelpItem are the entry points. On the roff side, every
 * piece of page text passes through Roff before it follows a request, and RoffItem writes each
 * item as a tagged paragraph. No state is kept between calls.
 */
#include "platform/manual/Manual.h"

#include <algorithm>
#include <cctype>

#include "platform/text/AsciiCase.h"

namespace orvantix::manual {
namespace {

constexpr std::size_t kWidth = 79;
// Items whose terms all fit this column share their first line with the text.
constexpr std::size_t kMostTermColumn = 24;
// Terms start at column 2. Texts set below their term, and texts in sections where no term fits,
// start at column 6.
constexpr std::size_t kTermIndent = 2;
constexpr std::size_t kBlockTextIndent = 6;

// The words of `text`; blanks inside brackets do not part them, so "[--dir DIR]" stays whole.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    // Counts open brackets. An unmatched ']' drives it negative, which still counts as outside
    // brackets.
    int depth = 0;
    std::size_t start = std::string_view::npos;
    // Running one step past the end, with a blank as the character, flushes the last word, and
    // runs of blanks give no empty words. For example, "[-q] [--dir DIR]  CMD" gives "[-q]",
    // "[--dir DIR]" and "CMD".
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const char c = at < text.size() ? text[at] : ' ';
        if (c == ' ' && depth <= 0) {
            if (start != std::string_view::npos) {
                words.push_back(text.substr(start, at - start));
                start = std::string_view::npos;
            }
            continue;
        }
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (start == std::string_view::npos) {
            start = at;
        }
    }
    return words;
}

// `text` filled into lines of at most kWidth columns; the first starts after `first` (already
// written), the rest after `indent` blanks. A word longer than a line gets a line of its own.
std::string Fill(std::string_view text, std::size_t first, std::size_t indent) {
    std::string out;
    std::size_t column = first;
    bool lineEmpty = true;
    for (const std::string_view word : Words(text)) {
        // A break comes only once a word already stands on the line, so a word wider than the line
        // is written whole, past column 79. With the column at 77, a 3-letter word needs 77 + 1 +
        // 3 = 81 > 79 and starts the next line after `indent` blanks.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    // The result always ends in a newline, so an empty text gives just "\n".
    return out + '\n';
}

std::string Forms(const Item& item, std::size_t indent) {
    std::string out;
    // Forms are not wrapped: each one goes out whole on a line of its own.
    for (const std::string& form : item.forms) {
        out += std::string(indent, ' ') + form + '\n';
    }
    return out;
}

// The term alone on its line, the text below it.
std::string BlockItem(const Item& item) {
    std::string out = std::string(kTermIndent, ' ') + item.term + '\n';
    if (!item.text.empty()) {
        // Fill is given column 6 because the six blanks are written here, in front of its result.
        out += std::string(kBlockTextIndent, ' ') +
               Fill(item.text, kBlockTextIndent, kBlockTextIndent);
    }
    return out + Forms(item, kBlockTextIndent);
}

std::string SectionHeading(std::string_view title) {
    std::string heading;
    bool wordStart = true;
    for (const char c : title) {
        // Only the title's first character keeps its case and the rest are lowered, so "EXIT
        // STATUS" heads as "Exit status:". The unsigned char cast keeps tolower defined for bytes
        // above 127.
        heading += wordStart ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        wordStart = false;
    }
    return heading + ":\n";
}

std::string HelpSection(const Section& section) {
    std::string out = SectionHeading(section.title);
    for (std::size_t i = 0; i < section.paragraphs.size(); ++i) {
        // Paragraphs are wrapped at the term indent, with an empty line between them.
        out += std::string(i == 0 ? "" : "\n") + std::string(kTermIndent, ' ') +
               Fill(section.paragraphs[i], kTermIndent, kTermIndent);
    }
    // The texts start in one column after the terms that fit before it; a longer term gets a
    // line of its own.
    const auto fits = [](const Item& item) {
        // Two blanks must separate a term from the text column, so a term fits when it has at most
        // 20 characters (2 + 20 + 2 = 24).
        return kTermIndent + item.term.size() + 2 <= kMostTermColumn;
    };
    // The text column is the widest fitting term plus its gap: terms "-q" and "--dir DIR" give
    // max(2 + 2 + 2, 2 + 9 + 2) = 13. When no term fits, it stays 0 and falls back to 6, the block
    // layout's text column.
    std::size_t column = 0;
    for (const Item& item : section.items) {
        if (fits(item)) {
            column = std::max(column, kTermIndent + item.term.size() + 2);
        }
    }
    if (column == 0) {
        column = kBlockTextIndent;
    }
    for (const Item& item : section.items) {
        std::string line = std::string(kTermIndent, ' ') + item.term;
        // An item without text is just its term line, followed by any forms.
        if (item.text.empty()) {
            line += '\n';
        } else {
            // A term that leaves two blanks before the column is padded out to it. A longer term
            // ends its line, and the text starts on the next line at the column.
            if (line.size() + 2 <= column) {
                line.resize(column, ' ');
            } else {
                line += '\n' + std::string(column, ' ');
            }
            line += Fill(item.text, column, column);
        }
        out += line + Forms(item, column);
    }
    return out;
}

// Text as roff reads it literally: backslashes escaped, hyphens as minus signs (so options can be
// copied), and a line never taken for a request.
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // A backslash becomes \e, roff's printable backslash, so page text can never start an
        // escape.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A line beginning with '.' or '\'' would be read as a request, and the zero-width \& in front
    // keeps it as text. The check runs after escaping, so an escaped backslash at the start never
    // triggers it.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

std::string RoffItem(const Item& item) {
    // .TP starts a tagged paragraph: the next line, the term in bold, is the tag, and the text
    // after it is indented below.
    std::string out = ".TP\n\\fB" + Roff(item.term) + "\\fR\n";
    if (!item.text.empty()) {
        out += Roff(item.text) + '\n';
    }
    if (!item.forms.empty()) {
        // Forms sit in an indented (.RS), unfilled (.nf) block, so each stays on a line of its
        // own. .fi and .RE then restore filling and indentation for what follows.
        out += ".RS\n.nf\n";
        for (const std::string& form : item.forms) {
            out += Roff(form) + '\n';
        }
        out += ".fi\n.RE\n";
    }
    return out;
}

}  // namespace

std::string HelpText(const Page& page) {
    std::string out;
    for (std::size_t i = 0; i < page.synopsis.size(); ++i) {
        // "usage: " and the seven blanks of later lines are equally wide, so all synopsis texts
        // line up after the name, and Fill continues wrapped lines under that same column.
        const std::string lead = (i == 0 ? "usage: " : "       ") + page.name + ' ';
        out += lead + Fill(page.synopsis[i], lead.size(), lead.size());
    }
    for (const Section& section : page.sections) {
        // Only sections marked inHelp are printed, each after an empty line.
        if (section.inHelp) {
            out += '\n' + HelpSection(section);
        }
    }
    return out;
}

std::string HelpItem(const Item& item) {
    // The block layout puts the term on its own line whatever its length, unlike the column layout
    // of HelpSection.
    return BlockItem(item);
}

std::string ManPage(const Page& page, std::string_view source) {
    // The .TH fields are the upper-cased name, section 1, an empty third field, `source` for the
    // footer, and the manual's title.
    std::string out = ".TH " + Roff(text::AsciiUpper(page.name)) + " 1 \"\" \"" + Roff(source) +
                      "\" \"User Commands\"\n";
    // The "\-" between name and purpose is the dash the NAME section expects.
    out += ".SH NAME\n" + Roff(page.name) + " \\- " + Roff(page.purpose) + '\n';
    out += ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < page.synopsis.size(); ++i) {
        // .br between synopsis lines keeps each usage on a line of its own, with the program name
        // in bold.
        out += (i == 0 ? "" : ".br\n") + std::string("\\fB") + Roff(page.name) + "\\fR " +
               Roff(page.synopsis[i]) + '\n';
    }
    for (const Section& section : page.sections) {
        // Headings are upper-cased, and every section appears here whatever its inHelp. Each
        // paragraph becomes a .PP paragraph ahead of the items.
        out += ".SH " + Roff(text::AsciiUpper(section.title)) + '\n';
        for (const std::string& paragraph : section.paragraphs) {
            out += ".PP\n" + Roff(paragraph) + '\n';
        }
        for (const Item& item : section.items) {
            out += RoffItem(item);
        }
    }
    if (!page.seeAlso.empty()) {
        out += ".SH SEE ALSO\n";
        for (std::size_t i = 0; i < page.seeAlso.size(); ++i) {
            const std::string& other = page.seeAlso[i];
            // Each reference is split at its first '(': "orvantix(1)" gives the bold name
            // "orvantix" and the plain "(1)". Without a '(', npos takes the whole text as the name
            // and the suffix is empty. Entries are separated by a comma and a newline, and the
            // last ends with a newline alone.
            const std::size_t paren = other.find('(');
            out += "\\fB" + Roff(other.substr(0, paren)) + "\\fR" +
                   Roff(paren == std::string::npos ? "" : other.substr(paren)) +
                   (i + 1 < page.seeAlso.size() ? ",\n" : "\n");
        }
    }
    return out;
}

}  // namespace orvantix::manual

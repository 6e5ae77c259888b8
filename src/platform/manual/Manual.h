#pragma once

#include <string>
#include <string_view>
#include <vector>

// A program's manual as data: the program prints its --help from it and writes its man page from
// it, so the two never disagree. Standard library only; texts are plain ASCII paragraphs without
// line breaks, laid out by whichever of the two shows them.
namespace orvantix::manual {

// An option, a command, a file or a variable, and what it means.
struct Item {
    std::string term;
    std::string text;
    // Forms listed under the text a line each, as they are typed ("light speed 0..4").
    std::vector<std::string> forms;
};

struct Section {
    std::string title;  // as the man page heads it: "OPTIONS", "EXIT STATUS"
    std::vector<std::string> paragraphs;
    std::vector<Item> items;
    // Shown by --help too; the man page shows every section.
    bool inHelp = true;
};

struct Page {
    std::string name;     // "orvantix-cli"
    std::string purpose;  // the man page's NAME line after the dash
    // What follows the name in each usage line: "[-q] COMMAND [ARG...]".
    std::vector<std::string> synopsis;
    std::vector<Section> sections;
    // The man page's SEE ALSO: other pages, "orvantix(1)".
    std::vector<std::string> seeAlso;
};

// What --help prints: the usage lines, then each section meant for it, within 79 columns.
std::string HelpText(const Page& page);
// One item as HelpText lays it out, for help on a single command.
std::string HelpItem(const Item& item);
// The man page, section 1, in man(7) roff; `source` names the program and its version in the
// page's footer ("orvantix 0.1.0").
std::string ManPage(const Page& page, std::string_view source);

}  // namespace orvantix::manual

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vkbd/VirtualKeyboard.h"

// The text commands orvantix-vkbd takes on its standard input and its control socket.
namespace orvantix::vkbd {

struct ConsoleReply {
    std::string text;  // ends with a newline unless empty; failures start with "error: "
    bool quit = false;
};

// Runs one command line; an empty line gives an empty reply.
ConsoleReply RunConsoleCommand(VirtualKeyboard& keyboard, std::string_view line);

// One line per command: its form and what it does.
std::string ConsoleHelp();

struct ConsoleCommandForm {
    std::string_view form;  // "refuse ff|fe N"
    std::string_view meaning;
};
// Every command's form and meaning, in the order help lists them.
std::vector<ConsoleCommandForm> ConsoleCommandForms();

// A whole non-negative or negative number: hexadecimal after "0x", else in `base`.
std::optional<long> ParseNumber(std::string_view text, int base);

}  // namespace orvantix::vkbd

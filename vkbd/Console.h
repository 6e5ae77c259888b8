#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// A whole non-negative or negative number: hexadecimal after "0x", else in `base`.
std::optional<long> ParseNumber(std::string_view text, int base);

}  // namespace orvantix::vkbd

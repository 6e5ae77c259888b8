// orvantix-cli: the headless front end. It talks to the keyboard through the same library, and
// keeps the same per-user files and language texts as the window.
#include <cstdio>
#include <iostream>

#include "cli/CliCommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return orvantix::cli::RunCommandLine(args, std::cout, std::cerr);
}

/*
 * Builds the orvantix-vkbd manual page as plain data, which --help prints and "--man" writes as a
 * man page. Most of its text is literal: the synopsis, the description, the options and the
 * environment. Only the COMMANDS section is filled from the console's own table,
 * ConsoleCommandForms(), so the listed commands follow what that table holds.
 */
#include "vkbd/VkbdManual.h"

#include <string>

#include "vkbd/Console.h"

namespace orvantix::vkbd {

// Builds a new Page on each call. Its sections come out in this order: DESCRIPTION, OPTIONS,
// COMMANDS, ENVIRONMENT.
manual::Page VkbdManual() {
    // Starts with one intro line and no items. The items are appended below, and the whole section
    // is then moved into the page, so it has to be complete before the return.
    manual::Section commands{
        "COMMANDS", {"One per line on standard input or sent with --ctl:"}, {}, true};
    // Adds one item per console command form, in the table's order, as its form followed by its
    // meaning. A command added to the table shows up here without any change to this file.
    for (const ConsoleCommandForm& command : ConsoleCommandForms()) {
        commands.items.push_back({std::string(command.form), std::string(command.meaning), {}});
    }
    // Designated initializers must appear in the order Page declares its members. Every
    // command-line option is written out by hand, both in the synopsis and in OPTIONS, so a new
    // flag has to be added in both places.
    return {
        .name = "orvantix-vkbd",
        .purpose = "a virtual Orvantix keyboard for tests, demos and work without the hardware",
        .synopsis = {"[--dir DIR] [--name NAME] [--state FILE] [--delay-ms N] [--capacity UNITS] "
                     "[--firmware 0xNNNN] [--no-stdin] [--uhid [--interfaces split|combined]]",
                     "--ctl COMMAND [--dir DIR] [--name NAME]", "--help | --version"},
        .sections =
            {{"DESCRIPTION",
              {"Serves a virtual keyboard on DIR/NAME.sock until standard input ends or \"quit\" "
               "(with --no-stdin: until \"quit\" or a signal). Programs reach it through the same "
               "library as a real keyboard; it keeps the keyboard's memory, answers its commands "
               "and can be told to misbehave as a real keyboard may.",
               "With --uhid the keyboard is made a kernel HID device instead, through /dev/uhid: "
               "the kernel gives it /dev/hidrawN nodes and programs reach it as they reach a real "
               "keyboard (USB vendor 0C45, product 672E). That needs the uhid module (modprobe "
               "uhid) and write access to /dev/uhid, usually root; the program itself then needs "
               "access to the hidraw nodes (the udev rule gives it to the logged-in user for real "
               "keyboards only). The control socket DIR/NAME.ctl still takes the commands."},
              {},
              true},
             {"OPTIONS",
              {},
              {{"--dir DIR",
                "The folder of virtual keyboards: $ORVANTIX_VKBD_DIR, else "
                "$XDG_RUNTIME_DIR/orvantix-vkbd, else /tmp/orvantix-vkbd-UID.",
                {}},
               {"--name NAME",
                "The keyboard's socket name, without .sock; orvantix by default.",
                {}},
               {"--state FILE",
                "Load the keyboard's memory from FILE when it exists, and save it there on exit.",
                {}},
               {"--delay-ms N", "Wait N milliseconds before each answer.", {}},
               {"--capacity UNITS", "A macro area of UNITS x 128 bytes.", {}},
               {"--firmware 0xNNNN", "The firmware version the keyboard reports.", {}},
               {"--no-stdin", "Read no commands from standard input.", {}},
               {"--uhid", "Be a kernel HID device instead of a socket (see above).", {}},
               {"--interfaces split|combined",
                "With --uhid: the typing keyboard, the notifications and status, and the vendor "
                "control on three interfaces (split, the default), or the last two together.",
                {}},
               {"--ctl COMMAND",
                "Send COMMAND to the running keyboard DIR/NAME and print its answer.",
                {}},
               {"--help, -h", "Show this.", {}},
               {"--version", "Show the version.", {}}},
              true},
             std::move(commands),
             {"ENVIRONMENT",
              {},
              {{"ORVANTIX_VKBD_DIR",
                "The folder of virtual keyboards, when --dir is not given.",
                {}},
               {"XDG_RUNTIME_DIR",
                "Holds the folder of virtual keyboards, orvantix-vkbd, when ORVANTIX_VKBD_DIR is "
                "unset.",
                {}}},
              false}},
        .seeAlso = {"orvantix(1)", "orvantix-cli(1)"}};
}

}  // namespace orvantix::vkbd

/*
 * Builds the window program's manual page: its own DESCRIPTION and OPTIONS sections, followed by
 * the user-file sections that the command-line tool's manual also appends.
 */
#include "app/WindowManual.h"

#include <utility>

#include "model/UserFilesManual.h"

namespace orvantix::app {

manual::Page WindowManual() {
    // Each section holds a title, its paragraphs, its items and a flag. DESCRIPTION has only
    // paragraphs. OPTIONS gives one item per switch, each with a name, a text and an empty list of
    // forms.
    manual::Page page{
        .name = "orvantix",
        .purpose = "keys, macros, lighting and profiles of the Orvantix keyboard",
        .synopsis = {"[/Start] [/Kill]", "--help | --version"},
        .sections =
            {{"DESCRIPTION",
              {"orvantix is the configuration program for the Orvantix USB gaming keyboard. It "
               "reads the keyboard's key tables, macros and lighting back, lets you remap keys on "
               "a picture of the keyboard, record and edit macros, pick lighting effects and "
               "paint per-key colours, switch the onboard profiles, export and import profile "
               "files, and writes everything into the keyboard.",
               "It lives in the notification area and shows its window when a keyboard is found, "
               "when the tray icon asks, or when it is started again. Where the desktop has no "
               "notification area, it shows its window instead. orvantix-cli(1) does the same "
               "from the command line; the two take turns at the keyboard."},
              {},
              false},
             {"OPTIONS",
              {"Without a switch the program starts in the notification area, and the window "
               "opens when a keyboard is found. A second start shows the running copy's window. "
               "Switches are matched in any letter case."},
              {{"/Start",
                "Start in the notification area with the window hidden, as at login.",
                {}},
               {"/Kill", "End the copy that runs.", {}},
               {"--help, -h, /?", "Show this.", {}},
               {"--version", "Show the program's version.", {}}},
              true}},
        .seeAlso = {"orvantix-cli(1)", "orvantix-vkbd(1)"}};
    // The returned vector is a temporary that lives for the whole loop, so each section can be
    // moved out of it rather than copied. The sections keep their own order and come after
    // OPTIONS.
    for (manual::Section& section : model::UserFilesManual()) {
        page.sections.push_back(std::move(section));
    }
    return page;
}

}  // namespace orvantix::app

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Whether the program starts with the user's desktop session: the XDG autostart entries, the
// user's own (~/.config/autostart) over the system's (/etc/xdg/autostart).
namespace orvantix::autostart {

inline constexpr char kEntryName[] = "orvantix.desktop";

struct Folders {
    std::filesystem::path user;                 // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> system;  // $XDG_CONFIG_DIRS/*/autostart
};

// From XDG_CONFIG_HOME (else HOME/.config) and XDG_CONFIG_DIRS (else /etc/xdg).
Folders FoldersFromEnvironment();

// The user's entry decides when there is one (Hidden=true or X-GNOME-Autostart-enabled=false
// turn it off); else the first system entry, if any, starts the program.
bool StartsAtLogin(const Folders& folders);

// Writes the user's entry that starts `program` hidden in the tray, or takes the start away:
// the user's entry is removed, or, when a system entry would still start the program, replaced
// by one with Hidden=true. The reason, naming the file, when it could not be done.
std::optional<std::string> SetStartAtLogin(const Folders& folders, bool on,
                                           const std::filesystem::path& program);

}  // namespace orvantix::autostart

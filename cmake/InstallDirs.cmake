# Where `cmake --install` puts things. Every default is relative to the prefix, so an install
# into any prefix (`cmake --install build --prefix P`) writes only below it; a package that needs
# another place gives an absolute path.
include(GNUInstallDirs)

set(ORVANTIX_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/orvantix
  CACHE STRING "Folder of the installed program, its library, skin, help and language files")
set(ORVANTIX_UDEV_RULES_DIR lib/udev/rules.d
  CACHE STRING "Folder of the udev rule (relative to the prefix, or absolute)")
# Empty: chosen at install time (cmake/InstallDesktopEntries.cmake).
set(ORVANTIX_AUTOSTART_DIR ""
  CACHE STRING "Folder of the autostart entry (relative to the prefix, or absolute); empty: the system's XDG autostart folder for /usr and /usr/local, else SYSCONFDIR/xdg/autostart below the prefix")

# The name the icon and the desktop entries share; the AppStream component has an rDNS id of
# its own and names the desktop entry as its launchable.
set(ORVANTIX_DESKTOP_NAME orvantix)
set(ORVANTIX_APPSTREAM_ID example.orvantix.Configurator)
# Empty: share/zsh/vendor-completions for the prefix /usr (as Debian's zsh reads it), else
# share/zsh/site-functions below the prefix.
set(ORVANTIX_ZSH_COMPLETION_DIR ""
  CACHE STRING "Folder of the zsh completion (relative to the prefix, or absolute)")

# Runs at install time, when the prefix is known (`cmake --install --prefix` or a package's may
# differ from the one configured): writes the desktop entries with Exec= naming the program where
# this install puts it, and puts the autostart entry where desktops look for it.
#
# Set before it is included: ORVANTIX_DESKTOP_SOURCE_DIR (the templates), ORVANTIX_DESKTOP_WORK_DIR
# (a folder of the build tree for the filled copies), ORVANTIX_DESKTOP_NAME, ORVANTIX_BINDIR,
# ORVANTIX_DATADIR, ORVANTIX_SYSCONFDIR, ORVANTIX_AUTOSTART_DIR.

function(orvantix_below_prefix folder out)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The desktop entry's form of one Exec argument: quoted when it holds a reserved character, and
# then escaped twice, once for the quoting and once for the string value.
function(orvantix_exec_argument text out)
  string(REPLACE "%" "%%" text "${text}")
  if(NOT text MATCHES "^[-A-Za-z0-9_./+,:@=%]+$")
    string(REPLACE "\\" "\\\\\\\\" text "${text}")
    foreach(c "\"" "`" "$")
      string(REPLACE "${c}" "\\\\${c}" text "${text}")
    endforeach()
    set(text "\"${text}\"")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Desktops read autostart entries from $XDG_CONFIG_DIRS/autostart, which is /etc/xdg unless a
# session says otherwise: a system install's entry must go there, not below /usr or /usr/local.
function(orvantix_autostart_folder out)
  string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT ORVANTIX_AUTOSTART_DIR STREQUAL "")
    orvantix_below_prefix("${ORVANTIX_AUTOSTART_DIR}" folder)
  elseif(IS_ABSOLUTE "${ORVANTIX_SYSCONFDIR}")
    set(folder "${ORVANTIX_SYSCONFDIR}/xdg/autostart")
  elseif(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(folder "/etc/xdg/autostart")
  else()
    set(folder "${prefix}/${ORVANTIX_SYSCONFDIR}/xdg/autostart")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

orvantix_below_prefix("${ORVANTIX_BINDIR}" orvantix_bin_folder)
orvantix_exec_argument("${orvantix_bin_folder}/orvantix" ORVANTIX_EXEC)
set(ORVANTIX_DESKTOP_NAME "${ORVANTIX_DESKTOP_NAME}")

# One work folder per destination, so that installs into several places at once (a package
# beside a test's install) never fill each other's copies.
string(MD5 orvantix_destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(orvantix_work "${ORVANTIX_DESKTOP_WORK_DIR}/${orvantix_destination}")
file(MAKE_DIRECTORY "${orvantix_work}/applications" "${orvantix_work}/autostart")
configure_file("${ORVANTIX_DESKTOP_SOURCE_DIR}/orvantix.desktop.in"
  "${orvantix_work}/applications/${ORVANTIX_DESKTOP_NAME}.desktop" @ONLY)
# The same name as the menu entry: a user's own entry of that name in ~/.config/autostart
# overrides this one.
configure_file("${ORVANTIX_DESKTOP_SOURCE_DIR}/orvantix-autostart.desktop.in"
  "${orvantix_work}/autostart/${ORVANTIX_DESKTOP_NAME}.desktop" @ONLY)

orvantix_below_prefix("${ORVANTIX_DATADIR}/applications" orvantix_menu_folder)
orvantix_autostart_folder(orvantix_autostart_folder)
file(INSTALL "${orvantix_work}/applications/${ORVANTIX_DESKTOP_NAME}.desktop"
  DESTINATION "${orvantix_menu_folder}")
file(INSTALL "${orvantix_work}/autostart/${ORVANTIX_DESKTOP_NAME}.desktop"
  DESTINATION "${orvantix_autostart_folder}")

# The Debian package: `cpack -G DEB` in a configured and built tree (scripts/package does both).
# It holds what `cmake --install` installs, with the prefix /usr, stripped.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvantix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvantix developers")
set(CPACK_PACKAGE_CONTACT "The Orvantix developers <developers@orvantix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for the Orvantix gaming keyboard")
# Lines within 80 columns, as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Remaps keys, records macros for the G-keys, sets the lighting and per-key"
  "colours, switches the onboard profiles and the report rate of the Orvantix"
  "USB gaming keyboard, and exports and imports profile files. The keyboard"
  "keeps everything; the program lives in the notification area."
  "orvantix-cli does the same from the command line, and orvantix-vkbd is a"
  "virtual keyboard to try both without the hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvantix.example/")
# Dependencies from the libraries the installed binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The on-screen keyboard the window offers when it is installed.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS onboard)

# Installed as `cmake --install --prefix /usr` into a staging folder (DESTDIR), so that what is
# decided at install time from the prefix (Exec= lines, the autostart folder /etc/xdg/autostart)
# comes out as on a system install.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# What dpkg needs besides the files: the udev trigger, and the autostart entry as a conffile.
if(ORVANTIX_AUTOSTART_DIR STREQUAL "")
  set(orvantix_package_autostart /etc/xdg/autostart)
elseif(IS_ABSOLUTE "${ORVANTIX_AUTOSTART_DIR}")
  set(orvantix_package_autostart "${ORVANTIX_AUTOSTART_DIR}")
else()
  set(orvantix_package_autostart "/usr/${ORVANTIX_AUTOSTART_DIR}")
endif()
set(orvantix_package_dir ${CMAKE_BINARY_DIR}/packaging)
set(orvantix_conffiles "")
if(orvantix_package_autostart MATCHES "^/etc/")
  set(orvantix_conffiles "${orvantix_package_autostart}/${ORVANTIX_DESKTOP_NAME}.desktop\n")
endif()
file(WRITE ${orvantix_package_dir}/conffiles "${orvantix_conffiles}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/deb/postinst
  ${PROJECT_SOURCE_DIR}/packaging/deb/postrm
  ${orvantix_package_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants the copyright and a compressed changelog in the package's doc folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in ${orvantix_package_dir}/changelog
  @ONLY)
execute_process(COMMAND gzip -9 -n -c ${orvantix_package_dir}/changelog
  OUTPUT_FILE ${orvantix_package_dir}/changelog.gz RESULT_VARIABLE orvantix_gzip_status)
if(NOT orvantix_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${orvantix_gzip_status}) on the package changelog")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright ${orvantix_package_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvantix)

include(CPack)

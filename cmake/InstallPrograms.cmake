# The installed program folder is the build's bin/ tree: everything side by side, as the programs
# expect, since they find their files beside their own executable (/proc/self/exe, which names the
# real file behind a link). bin/ gets links to the three programs, so they are on the PATH.
install(TARGETS orvantix orvantix-cli orvantix-vkbd tarnvel
  RUNTIME DESTINATION ${ORVANTIX_INSTALL_APPDIR}
  LIBRARY DESTINATION ${ORVANTIX_INSTALL_APPDIR})

# Relative links keep working under any prefix and inside a package.
if(IS_ABSOLUTE "${ORVANTIX_INSTALL_APPDIR}")
  set(orvantix_program_folder "${ORVANTIX_INSTALL_APPDIR}")
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(orvantix_program_folder "${CMAKE_INSTALL_PREFIX}/${ORVANTIX_INSTALL_APPDIR}")
else()
  file(RELATIVE_PATH orvantix_program_folder "/prefix/${CMAKE_INSTALL_BINDIR}"
    "/prefix/${ORVANTIX_INSTALL_APPDIR}")
endif()
set(orvantix_link_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${orvantix_link_dir})
foreach(program orvantix orvantix-cli orvantix-vkbd)
  file(CREATE_LINK "${orvantix_program_folder}/${program}" "${orvantix_link_dir}/${program}"
    SYMBOLIC)
  install(PROGRAMS "${orvantix_link_dir}/${program}" DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

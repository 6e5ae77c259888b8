# Build step: the program writes its own man page (from the texts its --help prints), gzipped as
# man-db and Debian want it. In: PROGRAM, PAGE (the .1.gz to write).
get_filename_component(folder "${PAGE}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
string(REGEX REPLACE "\\.gz$" "" roff "${PAGE}")
execute_process(COMMAND "${PROGRAM}" --man
  OUTPUT_FILE "${roff}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --man failed (${status}): ${errors}")
endif()
file(SIZE "${roff}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --man wrote nothing")
endif()
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${roff}" OUTPUT_FILE "${PAGE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${status}) on ${roff}")
endif()

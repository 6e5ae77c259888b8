# Fails unless LIBRARY exports exactly the twelve entry points, as NM lists its dynamic symbols.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)
set(expected Debug DeleteRequestFromHandle DeleteRequestFromUnitId End Init RequestAsyncRead
    RequestGetDeviceCount RequestStatusGet RequestStatusSetFeature RequestStatusWrite
    RequestWrite RequestWriteOne)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()

# Fails when the program names one of the libraries it only loads at run time (FORBIDDEN,
# a list of name prefixes) among the shared libraries it needs to start.
execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
foreach(prefix ${FORBIDDEN})
  foreach(entry ${needed})
    if(entry MATCHES "\\[${prefix}")
      message(FATAL_ERROR "${PROGRAM} needs ${entry} to start; it is to be loaded on first use")
    endif()
  endforeach()
endforeach()

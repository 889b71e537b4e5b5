# Fails, naming the files, when a C++ file of src/ tools/ tests/ bench/ is not formatted as
# the committed .clang-format says. To mend: clang-format -i FILE...
set(files "")
foreach(folder src tools tests bench)
  file(GLOB_RECURSE found "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp")
  list(APPEND files ${found})
endforeach()
list(LENGTH files checked)
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror ${files}
  WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result ERROR_VARIABLE complaints OUTPUT_QUIET)
if(result)
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" lines
    "${complaints}")
  set(unformatted "")
  foreach(line ${lines})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:.*" "" file "${line}")
    file(RELATIVE_PATH relative "${ROOT}" "${file}")
    list(APPEND unformatted "${relative}")
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  list(JOIN unformatted "\n  " listing)
  message(FATAL_ERROR "Not formatted with .clang-format (clang-format -i to mend):\n  ${listing}\n${complaints}")
endif()
message(STATUS "${checked} files formatted")

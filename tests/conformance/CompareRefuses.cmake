# compare.sh must let through a declared difference and refuse an undeclared
# one, a line only one side has, and a line whose name changed. Starts from the
# committed desktop output of the time formats, where the long dates differ
# as DIFFERENCES.md declares.
set(win32 ${HERE}/expected/timeformat.txt)
file(STRINGS ${win32} lines)
function(check name expected)
  file(WRITE ${DIR}/${name}.txt "")
  foreach(line ${ARGN})
    file(APPEND ${DIR}/${name}.txt "${line}\n")
  endforeach()
  execute_process(COMMAND bash ${HERE}/compare.sh ${DIR}/${name}.txt ${win32}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL ${expected})
    message(FATAL_ERROR "compare.sh gave ${status} for ${name}, not ${expected}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${DIR})
# As the handset writes it: the declared long dates.
string(REPLACE "January 5, 2026] 24" "January 05, 2026] 25" declared "${lines}")
string(REPLACE "May 5, 1950] 20" "May 05, 1950] 21" declared "${declared}")
string(REPLACE "size.date asked: 24" "size.date asked: 25" declared "${declared}")
if(declared STREQUAL lines)
  message(FATAL_ERROR "the declared long dates are no longer in timeformat.txt")
endif()
check(declared 0 ${declared})
string(REPLACE "[7:05 AM] 8" "[07:05 AM] 9" undeclared "${declared}")
check(undeclared 1 ${undeclared})
list(REMOVE_AT declared 3)
check(missing 1 ${declared})
string(REPLACE "time.morning:" "time.dawn:" renamed "${lines}")
check(renamed 1 ${renamed})

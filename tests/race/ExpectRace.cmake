# Runs the race probe's case and passes only when the race detector reported
# a data race in it: the exit status it was told to give for a report, and the
# report itself on standard error.
#   cmake -DPROBE=qv_race_probe -DCASE=name -P ExpectRace.cmake
set(ENV{TSAN_OPTIONS} "exitcode=66")
execute_process(COMMAND ${PROBE} ${CASE} RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
if(NOT status EQUAL 66)
  message(FATAL_ERROR "case ${CASE}: exit status ${status}, not the race detector's 66\n${report}")
endif()
if(NOT report MATCHES "WARNING: ThreadSanitizer: data race")
  message(FATAL_ERROR "case ${CASE}: no data race reported\n${report}")
endif()
if(NOT report MATCHES "Touch")
  message(FATAL_ERROR "case ${CASE}: the report is not about the shared variable\n${report}")
endif()

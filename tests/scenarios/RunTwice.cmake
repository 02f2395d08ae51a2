# Plays SCRIPT through QVSIM twice; fails unless both runs exit with 0 and
# print the same bytes.
foreach(run 1 2)
  execute_process(COMMAND ${QVSIM} ${SCRIPT}
    OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run} RESULT_VARIABLE rc${run})
  if(NOT rc${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${SCRIPT} exited with ${rc${run}}\n${out${run}}\n${err${run}}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "two runs of ${SCRIPT} printed different output")
endif()
message("${out1}")

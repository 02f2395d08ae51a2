# One family on the handset: run its program, keep the output in OUT, and hold
# it to EXPECTED (what a desktop Win32 printed) through COMPARE.
execute_process(COMMAND ${RUNNER} OUTPUT_FILE ${OUT} RESULT_VARIABLE runStatus)
if(NOT runStatus EQUAL 0)
  message(FATAL_ERROR "${RUNNER} ended with ${runStatus}; its output is in ${OUT}")
endif()
execute_process(COMMAND bash ${COMPARE} ${OUT} ${EXPECTED} RESULT_VARIABLE compareStatus)
if(NOT compareStatus EQUAL 0)
  message(FATAL_ERROR "the handset's output ${OUT} differs from ${EXPECTED} where no difference is declared")
endif()

# One conformance program on both sides: RUNNER (the program on the handset)
# and PROGRAM.exe of the Windows build in WIN32_BUILD under Wine (WIN32SH
# program), the outputs kept as OUT.handset and OUT.wine and held to each
# other by COMPARE (tests/conformance/compare.sh, which lets through the
# differences DIFFERENCES.md declares).
execute_process(COMMAND ${RUNNER} OUTPUT_FILE ${OUT}.handset ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} on the handset exited with ${rc}\n${err}")
endif()
set(ENV{QV_WIN32_BUILD} ${WIN32_BUILD})
execute_process(COMMAND ${WIN32SH} program ${PROGRAM} OUTPUT_FILE ${OUT}.wine ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}.exe under Wine exited with ${rc}\n${err}")
endif()
execute_process(COMMAND ${COMPARE} ${OUT}.handset ${OUT}.wine RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}: the handset and Wine differ where DIFFERENCES.md declares nothing")
endif()

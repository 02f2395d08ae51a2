# qvsim --state from the command line: a phone set up in one run rings in the
# next; a file that is not a handset state is refused with status 2 and left
# as it was. Run with -DQVSIM=... -DDIR=<scratch dir> -DHERE=<this folder>.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(state ${DIR}/phone.state)

function(run_qvsim expected_rc)
  execute_process(COMMAND ${QVSIM} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL ${expected_rc})
    message(FATAL_ERROR "qvsim ${ARGN} exited with ${rc}, not ${expected_rc}\n${out}\n${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_qvsim(0 --state ${state} ${HERE}/set_alarm.qv)
run_qvsim(0 --state ${state} ${HERE}/ring_alarm.qv)

file(WRITE ${DIR}/foreign.state "Windows Registry Editor Version 5.00\n")
run_qvsim(2 --state ${DIR}/foreign.state ${HERE}/ring_alarm.qv)
if(NOT err MATCHES "foreign.state:1: not a Quorvale handset state file")
  message(FATAL_ERROR "the refusal does not name the line:\n${err}")
endif()
file(READ ${DIR}/foreign.state after)
if(NOT after STREQUAL "Windows Registry Editor Version 5.00\n")
  message(FATAL_ERROR "a refused state file was changed")
endif()
file(GLOB temporaries ${DIR}/foreign.state.new*)
if(temporaries)
  message(FATAL_ERROR "a refused state file was about to be replaced")
endif()
run_qvsim(2 --state)
run_qvsim(2 --state=)

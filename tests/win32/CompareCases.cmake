# The trace comparer on small traces of its own (compare-cases/): another
# interleaving of the threads, other ticks, handles, clock readings and
# process and thread ids agree; a thread's lines in another order, a line on
# another thread or another exit code do not.
set(agree wine-interleaved)
set(differ wine-reordered wine-thread-moved wine-other-exit)
foreach(case ${agree} ${differ})
  execute_process(COMMAND ${COMPARE} ${HERE}/compare-cases/handset.txt ${HERE}/compare-cases/${case}.txt
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  list(FIND agree ${case} agreeing)
  if(agreeing GREATER -1 AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${case} should agree with the handset's trace:\n${out}")
  elseif(agreeing EQUAL -1 AND NOT rc EQUAL 1)
    message(FATAL_ERROR "${case} should differ from the handset's trace (status ${rc}):\n${out}")
  endif()
endforeach()

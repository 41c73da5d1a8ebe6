# Runs one automation script headless with a fresh in-memory store and checks its exit code.
execute_process(
  COMMAND ${EXE} --headless --store :memory: --content ${CONTENT} ${SCENE} --script ${SCRIPT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL EXPECT)
  message(FATAL_ERROR "${SCRIPT}: exit ${rc}, expected ${EXPECT}")
endif()

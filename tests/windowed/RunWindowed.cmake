# Runs the game in a real window under Xvfb with an automation script that clicks with
# real mouse events and writes screenshots, then checks the screenshots
# (the CHECK test of hellwave_tests, e.g. WindowedFrontEnd).
# SCENE, when set, is the first scene to load (else the content's own first scene).
set(scene_args "")
if(SCENE)
  set(scene_args --scene ${SCENE})
endif()
if(NOT SIZE)
  set(SIZE 1280x720)
endif()
string(REPLACE "x" ";" size_parts ${SIZE})
list(GET size_parts 0 width)
list(GET size_parts 1 height)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Mesa's software renderer; its driver keeps allocations to the end, which the leak
# checker would report as ours.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0
          XDG_CONFIG_HOME=${WORK}/config XDG_DATA_HOME=${WORK}/data XDG_STATE_HOME=${WORK}/state
          XDG_PICTURES_DIR=${WORK}/pictures
          ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
          ${EXE} --store :memory: --content ${CONTENT} ${scene_args} --width ${width} --height ${height} --script ${SCRIPT}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: the windowed game exited ${rc}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HELLWAVE_WINDOWED_SHOTS=${WORK}/shots HELLWAVE_WINDOWED_CONTENT=${CONTENT}
          HELLWAVE_WINDOWED_WORK=${WORK}
          ${TESTS} --gtest_filter=${CHECK}.*
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "PASSED" OR out MATCHES "SKIPPED")
  message(FATAL_ERROR "${SCRIPT}: the screenshots do not show what was expected")
endif()

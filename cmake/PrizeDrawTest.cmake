# prizedraw_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                    [KIND core|widget|x11|wayland] [TIMEOUT <s>])
#   core:    GUI-less Qt Test executable.
#   widget:  runs with the offscreen platform plugin.
#   x11:     needs a real X server; test.sh exports DISPLAY for these (label "x11").
#   wayland: starts a compositor of its own; kept out of "ctest -L core", the fast loop.
# The kind is the test's label. "ctest -L core" runs neither a display server nor a
# benchmark (their smoke runs are labelled "bench"); ctest without a label runs everything.
# Every test gets PRIZEDRAW_TEST_DATA (tests/data in the source tree) and
# PRIZEDRAW_EXE (the built program) through compile definitions, and links pd_test_text
# (tests/support/TestText.h).
function(prizedraw_add_test)
  cmake_parse_arguments(T "" "NAME;KIND;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_KIND)
    set(T_KIND core)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The Windows build runs the tests of the logic under wine; the windows of the program are
  # tried end to end there (tests/windows).
  if(WIN32 AND NOT T_KIND STREQUAL "core")
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE pd_root pd_test_text Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    PRIZEDRAW_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    PRIZEDRAW_EXE="$<TARGET_FILE:prizedraw>")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # Qt Test gives up on one test function after 300 s; a test allowed longer gets as long per
  # function, less a margin so that Qt Test's own report (with its stack trace) comes first.
  math(EXPR function_ms "(${T_TIMEOUT} - 10) * 1000")
  set(env "QT_FONT_DPI=96" "LC_ALL=C.UTF-8" "SDL_AUDIODRIVER=dummy"
      "QTEST_FUNCTION_TIMEOUT=${function_ms}")
  # x11 tests drive the program in the X server of test.sh; the test itself needs none.
  if(T_KIND STREQUAL "widget" OR T_KIND STREQUAL "x11")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${env}" LABELS "${T_KIND}" TIMEOUT ${T_TIMEOUT})
  # One X server, one keyboard and one mouse: x11 tests take turns.
  if(T_KIND STREQUAL "x11")
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK x11display)
  endif()
endfunction()

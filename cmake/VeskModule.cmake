# vesk_module(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]
#             [TESTS ...] [TEST_DEPS ...])
# Declares the static library vesk_<name> (an interface library when it has no
# sources) and, when tests are on, the test program vesk_<name>_test whose cases
# CTest discovers one by one. Tests run in the module's folder so that fixtures
# are found as testdata/<file>.
function(vesk_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS" ${ARGN})
  set(lib vesk_${name})
  if(M_SOURCES)
    add_library(${lib} STATIC ${M_SOURCES})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${M_DEPS})
  endif()
  if(VESK_TESTS AND M_TESTS)
    add_executable(${lib}_test ${M_TESTS})
    target_link_libraries(${lib}_test PRIVATE ${lib} ${M_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(CMAKE_CROSSCOMPILING)
      # Under an emulator each start is costly: one test per program, which
      # runs all of its cases.
      add_test(NAME ${lib}_test COMMAND ${lib}_test WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      set_tests_properties(${lib}_test PROPERTIES LABELS ${name})
    else()
      gtest_discover_tests(${lib}_test
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${name})
    endif()
  endif()
endfunction()

# vesk_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program vesk_<name>_bench.
function(vesk_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  if(VESK_BENCH)
    add_executable(vesk_${name}_bench ${B_SOURCES})
    target_link_libraries(vesk_${name}_bench PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(vesk_${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  endif()
endfunction()

# vesk_embed(<out_var> INPUT <file> SYMBOL <name> NAMESPACE <ns>): compiles the
# file's bytes in as `const std::string_view <ns>::<name>`; <out_var> receives
# the generated source to list among a module's SOURCES.
function(vesk_embed out_var)
  cmake_parse_arguments(E "" "INPUT;SYMBOL;NAMESPACE" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${E_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${E_INPUT} -DOUTPUT=${out} -DSYMBOL=${E_SYMBOL} -DNAMESPACE=${E_NAMESPACE}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${E_INPUT} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${E_INPUT}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# vesk_picture_test(<test> TARGET <program> SOURCES ... DEPS ... [SCREEN <w>x<h>])
# A test program that draws in a real window and compares the pictures with
# the references beside it: run from the module's folder on an X server of
# its own (xvfb-run -a, one screen of that size, 1400x1000 when not given),
# labelled with the module's name (the test's name up to its first dot).
# Cross-built for Windows, the program runs under wine: it is labelled
# "screen-<w>x<h>", and scripts/windows-test gives each screen
# size one X server and one wine of its own (wine keeps the first display's
# size); the tests of one size share them, and say so to ctest.
function(vesk_picture_test test)
  cmake_parse_arguments(P "" "TARGET;SCREEN" "SOURCES;DEPS" ${ARGN})
  if(NOT VESK_TESTS)
    return()
  endif()
  if(NOT P_SCREEN)
    set(P_SCREEN 1400x1000)
  endif()
  string(REGEX REPLACE "\\..*" "" label ${test})
  add_executable(${P_TARGET} ${P_SOURCES})
  target_link_libraries(${P_TARGET} PRIVATE ${P_DEPS} GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${test} COMMAND ${P_TARGET})
    set_tests_properties(${test} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      LABELS "${label};screen-${P_SCREEN}"
      RESOURCE_LOCK "wine-screen-${P_SCREEN}"
      TIMEOUT 900)
    return()
  endif()
  add_test(NAME ${test}
    COMMAND xvfb-run -a -s "-noreset -screen 0 ${P_SCREEN}x24" $<TARGET_FILE:${P_TARGET}>)
  set_tests_properties(${test} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    LABELS ${label}
    # Mesa's driver keeps allocations past exit that LeakSanitizer cannot see through.
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 300)
endfunction()

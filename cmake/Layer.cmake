# quimo_layer(NAME SOURCES... DEPS ...): a static library built from a folder's sources.
set(QUIMO_WARNINGS -Wall -Wextra)
function(quimo_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUIMO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# quimo_test(NAME SOURCES... DEPS ...): a GoogleTest binary registered with CTest.
function(quimo_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUIMO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE QUIMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUIMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;QUIMO_HEADLESS_TEST=1")
endfunction()

# quimo_bench(NAME SOURCES... DEPS ...): a Google Benchmark program (not run by CTest).
function(quimo_bench name)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUIMO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark)
endfunction()

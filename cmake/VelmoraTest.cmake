find_package(GTest REQUIRED)
include(GoogleTest)

# velmora_add_test(NAME SOURCES ... [LIBS ...]): one GoogleTest binary, registered with CTest.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE velmora_testing ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${VELMORA_ROOT}"
                                             VELMORA_BINARY="$<TARGET_FILE:velmora>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

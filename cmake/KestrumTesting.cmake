enable_testing()
include(GoogleTest)

# kestrum_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [PROPERTIES ...])
# Builds one GoogleTest executable and registers its tests with CTest.
# Tests run with the offscreen Qt platform and may find their fixtures through KESTRUM_FIXTURES.
function(kestrum_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KESTRUM_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KESTRUM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
               TIMEOUT 300)
endfunction()

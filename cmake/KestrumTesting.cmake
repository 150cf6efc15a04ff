enable_testing()
include(GoogleTest)

# kestrum_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [NO_LEAK_CHECK])
# Builds one GoogleTest executable and registers its tests with CTest.
# Tests run with the offscreen Qt platform and may find their fixtures through KESTRUM_FIXTURES.
# NO_LEAK_CHECK: for processes whose exit the leak checker cannot scan (see tests/testlib/test_main.cpp).
function(kestrum_add_test name)
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/testlib/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    KESTRUM_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KESTRUM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_NO_LEAK_CHECK)
    target_compile_definitions(${name} PRIVATE KESTRUM_NO_LEAK_CHECK)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

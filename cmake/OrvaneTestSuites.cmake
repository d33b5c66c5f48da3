# Registers a test program's tests with CTest one test suite at a time: each
# suite of the program runs in a process of its own (--gtest_filter=Suite.*).
#
# A test process pays about a second of CPU before its first test (loading
# some 160 shared libraries, the sanitizers' start, the leak scan at its
# end); one process per suite instead of one per test removes three of every
# four such starts. The tests of a suite share their process, so a test that
# leaves state behind for the next one shows up as a failure.
#
# The list of suites is read from the program just before the tests run (as
# gtest_discover_tests' PRE_TEST mode does), so a rebuilt program brings its
# new suites without a new configure. ORVANE_TESTS_PER_CASE=ON registers one
# test per case instead, for bisecting a suite's failure (ctest -R Suite.Case).

set(_orvane_suites_script "${CMAKE_CURRENT_LIST_DIR}/OrvaneTestSuitesList.cmake")

function(orvane_register_test_suites target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  string(CONCAT content
    "if(EXISTS \"${exe}\")\n"
    "  if(NOT EXISTS \"${list_file}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"${exe}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${_orvane_suites_script}\")\n"
    "    orvane_write_test_suites([==[${exe}]==] [==[${list_file}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "  endif()\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

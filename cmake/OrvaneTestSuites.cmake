# Registers a test program's tests with CTest a group of suites at a time:
# consecutive suites of the program share a process (--gtest_filter=A.*:B.*)
# until it holds ORVANE_TESTS_PER_PROCESS tests (default 100; 0 gives each
# suite a process of its own, as a program registered with one_per_suite).
#
# A test process pays a second or more of CPU before its first test and after
# its last (loading some 160 shared libraries, the sanitizers' start, Qt's
# first fonts and windows, the faults of memory the process touches the first
# time, the leak scan at its end); a long process pays them once for many
# suites. Tests that share a process see what an earlier one left behind, so
# a test that leaves state behind for a later one shows up as a failure.
#
# The list of suites is read from the program just before the tests run (as
# gtest_discover_tests' PRE_TEST mode does), so a rebuilt program brings its
# new suites without a new configure. ORVANE_TESTS_PER_CASE=ON registers one
# test per case instead, for bisecting a failure (ctest -R Suite.Case).

set(ORVANE_TESTS_PER_PROCESS 100 CACHE STRING
    "Most tests one CTest process runs (whole suites of one program); 0: a process per suite")
set(_orvane_suites_script "${CMAKE_CURRENT_LIST_DIR}/OrvaneTestSuitesList.cmake")

function(orvane_register_test_suites target)
  set(per_process ${ORVANE_TESTS_PER_PROCESS})
  if(ARGC GREATER 1 AND ARGV1 STREQUAL "one_per_suite")
    set(per_process 0)
  endif()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  string(CONCAT content
    "if(EXISTS \"${exe}\")\n"
    "  if(NOT EXISTS \"${list_file}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"${exe}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"${_orvane_suites_script}\")\n"
    "    include(\"${_orvane_suites_script}\")\n"
    "    orvane_write_test_suites([==[${exe}]==] [==[${list_file}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${per_process})\n"
    "  endif()\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Run by CTest (through the include file of OrvaneTestSuites.cmake): asks a
# test program for its tests and writes one add_test per group of suites into
# a file that CTest then reads.

# A group's time limit: ten minutes plus two for each further test in it
# (the limit of one test stays ten minutes, as before tests shared a process).
function(_orvane_suite_timeout count out)
  math(EXPR seconds "600 + 120 * (${count} - 1)")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# One CTest test for the suites of `suites` (a list), run in one process:
# named after its suites ("First+Second+..."), so that `ctest -R <Suite>`
# finds the process that runs a suite.
function(_orvane_group_lines exe workdir suites enabled out)
  list(JOIN suites "+" name)
  list(TRANSFORM suites APPEND ".*" OUTPUT_VARIABLE patterns)
  list(JOIN patterns ":" filter)
  set(name "[==[${name}]==]")
  set(lines "add_test(${name} [==[${exe}]==] [==[--gtest_filter=${filter}]==])\n")
  if(enabled EQUAL 0)
    string(APPEND lines "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
  else()
    _orvane_suite_timeout(${enabled} timeout)
    string(APPEND lines
      "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${timeout}"
      " LABELS \"tests=${enabled}\")\n")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The suites of the program's listing with their numbers of enabled tests:
# two lists in the order the program runs them. (A suite may be named like
# one of CMake's false constants, "Off" or "No": names are compared as
# strings.)
function(_orvane_listed_suites output suites_out counts_out)
  # Semicolons only occur in the comments that name a parameter's value.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(counts "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      if(NOT suite STREQUAL "")
        list(APPEND suites "${suite}")
        list(APPEND counts ${enabled})
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(enabled 0)
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([^ ]+)")
      # (Each MATCHES sets CMAKE_MATCH_1 again: the case's name is kept first.)
      set(case "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "(^|/)DISABLED_" AND NOT case MATCHES "^DISABLED_")
        math(EXPR enabled "${enabled} + 1")
      endif()
    endif()
  endforeach()
  if(NOT suite STREQUAL "")
    list(APPEND suites "${suite}")
    list(APPEND counts ${enabled})
  endif()
  set(${suites_out} "${suites}" PARENT_SCOPE)
  set(${counts_out} "${counts}" PARENT_SCOPE)
endfunction()

# Writes the CTest tests of `exe` into `list_file`: consecutive suites share a
# process until it holds `per_process` tests (a suite is never split; a larger
# suite runs alone); `per_process` 0 gives each suite a process of its own. A
# suite without an enabled test is a disabled test of its own.
function(orvane_write_test_suites exe list_file workdir per_process)
  execute_process(
    COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    TIMEOUT 300
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${result}):\n${output}\n${errors}")
  endif()
  _orvane_listed_suites("${output}" suites counts)
  set(content "")
  set(group "")
  set(group_tests 0)
  foreach(suite count IN ZIP_LISTS suites counts)
    if(count EQUAL 0)
      _orvane_group_lines("${exe}" "${workdir}" "${suite}" 0 add)
      string(APPEND content "${add}")
      continue()
    endif()
    math(EXPR together "${group_tests} + ${count}")
    if(NOT group STREQUAL "" AND (per_process EQUAL 0 OR together GREATER per_process))
      _orvane_group_lines("${exe}" "${workdir}" "${group}" ${group_tests} add)
      string(APPEND content "${add}")
      set(group "")
      set(group_tests 0)
    endif()
    list(APPEND group "${suite}")
    math(EXPR group_tests "${group_tests} + ${count}")
  endforeach()
  if(NOT group STREQUAL "")
    _orvane_group_lines("${exe}" "${workdir}" "${group}" ${group_tests} add)
    string(APPEND content "${add}")
  endif()
  file(WRITE "${list_file}" "${content}")
endfunction()

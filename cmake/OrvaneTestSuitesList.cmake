# Run by CTest (through the include file of OrvaneTestSuites.cmake): asks a
# test program for its tests and writes one add_test per suite into a file
# that CTest then reads.

# A suite's time limit: ten minutes plus two for each further test in it
# (the limit of one test stays ten minutes, as before suites shared a process).
function(_orvane_suite_timeout count out)
  math(EXPR seconds "600 + 120 * (${count} - 1)")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(_orvane_suite_lines exe workdir suite enabled disabled out)
  set(name "[==[${suite}]==]")
  set(lines "add_test(${name} [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n")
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

function(orvane_write_test_suites exe list_file workdir)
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
  # Semicolons only occur in the comments that name a parameter's value.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(content "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      if(suite)
        _orvane_suite_lines("${exe}" "${workdir}" "${suite}" ${enabled} ${disabled} add)
        string(APPEND content "${add}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(enabled 0)
      set(disabled 0)
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      if(suite MATCHES "(^|/)DISABLED_" OR CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR disabled "${disabled} + 1")
      else()
        math(EXPR enabled "${enabled} + 1")
      endif()
    endif()
  endforeach()
  if(suite)
    _orvane_suite_lines("${exe}" "${workdir}" "${suite}" ${enabled} ${disabled} add)
    string(APPEND content "${add}")
  endif()
  file(WRITE "${list_file}" "${content}")
endfunction()

# Run by ctest before it runs the tests (not at configure time): lists a
# GoogleTest program's tests and adds one ctest test per test suite
# ("program.Suite"), which runs the suite's tests in one process. A
# sanitized program takes about half a second of processor time to start
# and to check for leaks at its end; paid once per suite rather than once
# per test, that is minutes of a run.
#
# Inputs: SUITES_NAME and SUITES_PROGRAM (the test program's name and
# file), SUITES_CACHE (the file of add_test lines written for the program
# as it is now), SUITES_WORKDIR, SUITES_PROPERTIES (a list of property
# names and values for every test).
execute_process(COMMAND "${SUITES_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${SUITES_WORKDIR}"
                TIMEOUT 60
                OUTPUT_VARIABLE _listing
                ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${SUITES_PROGRAM} (${_result}):\n${_listing}\n${_errors}")
endif()

string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
foreach(_line IN LISTS _lines)
  # A suite's line ends with a dot ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
  # its tests' lines are indented beneath it.
  if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(_script "")
foreach(_suite IN LISTS _suites)
  string(APPEND _script
    "add_test([==[${SUITES_NAME}.${_suite}]==] [==[${SUITES_PROGRAM}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${SUITES_NAME}.${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITES_WORKDIR}]==]")
  set(_name TRUE)
  foreach(_item IN LISTS SUITES_PROPERTIES)
    if(_name)
      string(APPEND _script " ${_item}")
      set(_name FALSE)
    else()
      string(APPEND _script " [==[${_item}]==]")
      set(_name TRUE)
    endif()
  endforeach()
  string(APPEND _script ")\n")
endforeach()
if(_suites STREQUAL "")
  string(APPEND _script "add_test([==[${SUITES_NAME}_HAS_NO_TESTS]==] [==[${SUITES_NAME}_HAS_NO_TESTS]==])\n")
endif()
file(WRITE "${SUITES_CACHE}" "${_script}")

# Registers the tests of one GoogleTest executable with CTest, one CTest test per test suite:
# the suite's tests run in one process (--gtest_filter=Suite.*), as GoogleTest runs them, instead
# of paying the process's start-up (and, for GL tests, a new window and context) once per test.
# A failing test is named in the suite's output ("[  FAILED  ] Suite.Test"), which CTest shows.
#
# CTest includes this at test time (the executable's include file, see TesseraTesting.cmake):
#
#   tessera_test_groups(EXECUTABLE <file> CTEST_FILE <file> WORKING_DIRECTORY <dir>
#                       TIMEOUT_PER_TEST <seconds> TIMEOUT_MINIMUM <seconds>
#                       [SERIAL_SUITES <suite> ...] PROPERTIES <name> <value> ...)
#
# The suites named in SERIAL_SUITES run alone (RUN_SERIAL).
#
# The list of suites is taken from the executable (--gtest_list_tests) whenever it is newer than
# the CTest file written from it.

function(tessera_test_groups)
  cmake_parse_arguments(ARG "" "EXECUTABLE;CTEST_FILE;WORKING_DIRECTORY;TIMEOUT_PER_TEST;TIMEOUT_MINIMUM"
                        "SERIAL_SUITES;PROPERTIES" ${ARGN})

  if(NOT EXISTS "${ARG_EXECUTABLE}")
    # Not built: one test that says so, as CTest does for a missing executable.
    get_filename_component(target "${ARG_EXECUTABLE}" NAME)
    add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
    return()
  endif()

  if(NOT EXISTS "${ARG_CTEST_FILE}" OR NOT "${ARG_CTEST_FILE}" IS_NEWER_THAN "${ARG_EXECUTABLE}"
     OR NOT "${ARG_CTEST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
                    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                    TIMEOUT 60
                    OUTPUT_VARIABLE listing
                    ERROR_VARIABLE errors
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${status}):\n${listing}\n${errors}")
    endif()

    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
    # test lines are indented ("  Name" or "  Name/0  # GetParam() = ..."). Suites and tests
    # whose names start with DISABLED_ do not run and are not counted.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(suite "")
    set(suite_disabled FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        set(suite_disabled FALSE)
        if(suite MATCHES "(^|/)DISABLED_")
          set(suite_disabled TRUE)
        endif()
      elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
        if(suite_disabled OR CMAKE_MATCH_1 MATCHES "^DISABLED_")
          continue()
        endif()
        if(NOT DEFINED count_${suite})
          list(APPEND suites "${suite}")
          set(count_${suite} 0)
        endif()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endforeach()

    set(script "")
    foreach(suite IN LISTS suites)
      # A hung test still ends its suite in bounded time; a long suite gets time per test.
      math(EXPR timeout "${ARG_TIMEOUT_PER_TEST} * ${count_${suite}}")
      if(timeout LESS ARG_TIMEOUT_MINIMUM)
        set(timeout ${ARG_TIMEOUT_MINIMUM})
      endif()
      string(APPEND script
        "add_test([==[${suite}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==]"
        " TIMEOUT ${timeout}")
      set(properties ${ARG_PROPERTIES})
      # CTest reads this file under the old policies, which know no IN_LIST.
      list(FIND ARG_SERIAL_SUITES "${suite}" serial_index)
      if(serial_index GREATER -1)
        list(APPEND properties RUN_SERIAL TRUE)
      endif()
      while(properties)
        list(POP_FRONT properties name value)
        string(APPEND script " ${name} [==[${value}]==]")
      endwhile()
      string(APPEND script ")\n")
    endforeach()
    file(WRITE "${ARG_CTEST_FILE}" "${script}")
  endif()
  include("${ARG_CTEST_FILE}")
endfunction()

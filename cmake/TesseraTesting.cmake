# tessera_add_test_suite(NAME SOURCES... [LIBS ...] [LABEL unit|gl|audio|e2e] [SERIAL])
# One GoogleTest executable; each of its test suites is one CTest test (TesseraTestGroups.cmake),
# labelled, whose tests share a process. The suites named in TESSERA_SERIAL_SUITES (set by the
# caller) run alone, as SERIAL makes every suite of the executable run.
function(tessera_add_test_suite name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessera_gtest_main tessera_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  # GoogleTest's headers and the engine headers a folder's tests share are parsed once per batch
  # instead of once per file, and GoogleTest's printers and matchers instantiated once per batch.
  if(TESSERA_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    # GCC takes a test file included into a batch for a header, and a test of a fixture from the
    # file's anonymous namespace for a class a header would expose to other files.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  set(props LABELS ${ARG_LABEL})
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  set(quoted "")
  foreach(item IN LISTS props)
    string(APPEND quoted " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/TesseraTestGroups.cmake]==])
tessera_test_groups(EXECUTABLE [==[$<TARGET_FILE:${name}>]==]
  CTEST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake]==]
  WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
  TIMEOUT_PER_TEST 60 TIMEOUT_MINIMUM 300
  SERIAL_SUITES ${TESSERA_SERIAL_SUITES}
  PROPERTIES${quoted})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# tessera_add_suites_for(DIR [LIBS ...])
# Builds the suites of one test folder by file name:
#   *Test.cpp       -> tests_<dir>        (label unit: no display, no sound device)
#   *GLTest.cpp     -> tests_<dir>_gl     (label gl: needs an X display with GLX)
#   *AudioTest.cpp  -> tests_<dir>_audio  (label audio: needs an OpenAL device)
function(tessera_add_suites_for dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Test.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*GLTest.cpp)
  file(GLOB audio CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*AudioTest.cpp)
  set(unit ${all})
  if(gl)
    list(REMOVE_ITEM unit ${gl})
  endif()
  if(audio)
    list(REMOVE_ITEM unit ${audio})
  endif()
  tessera_add_test_suite(tests_${dir} SOURCES ${unit} LIBS ${ARG_LIBS} LABEL unit)
  tessera_add_test_suite(tests_${dir}_gl SOURCES ${gl} LIBS ${ARG_LIBS} LABEL gl)
  tessera_add_test_suite(tests_${dir}_audio SOURCES ${audio} LIBS ${ARG_LIBS} LABEL audio)
endfunction()

# With TESSERA_LIBFUZZER the libraries under test are built with libFuzzer's coverage
# instrumentation, so that coverage-guided fuzzing sees the loaders and not only the harness;
# every executable then links libFuzzer's runtime (without its main) for the coverage hooks.
if(TESSERA_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSERA_LIBFUZZER needs clang: configure with CC=clang CXX=clang++ (see scripts/fuzz.sh).")
  endif()
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# tessera_instrument_for_fuzzing(TARGET): coverage instrumentation of a library the fuzz
# targets exercise; nothing without TESSERA_LIBFUZZER.
function(tessera_instrument_for_fuzzing target)
  if(TESSERA_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# tessera_add_fuzzer(NAME SOURCE CORPUS_DIR [RUNS n] [LIBS ...])
# A fuzz target defines LLVMFuzzerTestOneInput. With TESSERA_LIBFUZZER it links against
# libFuzzer; otherwise against our own small driver, which takes the same command line
# (corpus folders or files, -runs=N) and mutates the corpus deterministically.
# The test suite runs each target over its corpus for a bounded number of inputs.
function(tessera_add_fuzzer name source corpus)
  cmake_parse_arguments(ARG "" "RUNS" "LIBS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 3000)
  endif()
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  if(TESSERA_LIBFUZZER)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(fuzz_${name} PRIVATE tessera_fuzzdriver)
  endif()
  add_test(NAME fuzz_${name}
    COMMAND fuzz_${name} ${corpus} -runs=${ARG_RUNS} -seed=1
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Started ahead of the suites: a target's mutated inputs take long under the sanitizers, and
  # begun last they would leave the other cores idle while they finish.
  set_tests_properties(fuzz_${name} PROPERTIES LABELS unit COST 1000)
endfunction()

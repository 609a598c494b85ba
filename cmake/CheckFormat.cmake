# Fails when a C++ file of the tree strays from the house style (.clang-format at the top).
#
#   cmake -DCLANG_FORMAT=<program> -DROOT=<source tree> -P CheckFormat.cmake

cmake_minimum_required(VERSION 3.20)

set(files)
foreach(folder engine game tests bench tools)
  file(GLOB_RECURSE found "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
if(NOT files)
  message(FATAL_ERROR "No C++ files under ${ROOT}.")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror --style=file ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Files stray from .clang-format; run clang-format -i --style=file on them.")
endif()

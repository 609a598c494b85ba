# Runs one generator into a scratch folder and compares each file it writes with the committed
# copy under res/. Arguments: TOOL, OUT, RES, FILES (comma-separated paths relative to res/).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed with status ${status}")
endif()
string(REPLACE "," ";" files "${FILES}")
foreach(file ${files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${file} ${RES}/${file}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "res/${file} does not match what its generator writes; rebuild the `assets` target and commit the result")
  endif()
endforeach()

# Runs morvane-cli with no options in an empty directory and compares the
# report it writes with the golden default report, byte for byte.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CLI} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "morvane-cli exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/result.txt ${GOLDEN} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "result.txt differs from ${GOLDEN}")
endif()

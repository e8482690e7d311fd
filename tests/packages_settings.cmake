# Settings under which the statement, its sample and the contestants' page could not agree on one
# token fail the configure step with the reason. Variables: SOURCE (the project), SCRATCH (a folder
# to configure in), SIGNATURE (the judges' token), OTHER (another token).
function(refused why)
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -DCHECKER_TESTS=OFF -DCHECKER_BENCH=OFF
                          -DCHECKER_SIGNATURE=${SIGNATURE} ${ARGN}
                  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${SCRATCH})
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(NOT failed OR NOT said MATCHES "${why}")
    message(FATAL_ERROR "configuring with ${ARGN} did not fail saying '${why}':\n${said}")
  endif()
endfunction()
refused("CHECKER_PUBLIC_SIGNATURE is the judges' CHECKER_SIGNATURE: the packages would hand contestants the judges' token"
        -DCHECKER_PUBLIC_SIGNATURE=${SIGNATURE})
refused("CHECKER_STATEMENT_SIGNATURE=OFF keeps the token out of the statement"
        -DCHECKER_PUBLIC_SIGNATURE=${OTHER} -DCHECKER_STATEMENT_SIGNATURE=OFF)

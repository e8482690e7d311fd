# Compiles the one-file checker alone, as a judging system would, with its verdict path given as a
# macro. Variables: CXX, SOURCE, OUT, VERDICT_PATH, WERROR (ON to make warnings fatal).
set(fatal)
if(WERROR)
  set(fatal -Werror)
endif()
execute_process(
  COMMAND ${CXX} -std=c++17 -O2 -Wall -Wextra -Wpedantic -Wconversion ${fatal}
          "-DCHECKER_VERDICT_PATH=\"${VERDICT_PATH}\"" ${SOURCE} -o ${OUT}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "checker_single.cpp does not compile alone")
endif()

# Compiles a one-file program alone, as a judging system would, with its verdict path given as a
# macro when it writes a verdict file. Variables: CXX, SOURCE, OUT, VERDICT_PATH when needed, WERROR
# (ON to make warnings fatal), FLAGS (more compiler flags, separated by semicolons).
set(fatal)
if(WERROR)
  set(fatal -Werror)
endif()
set(verdict)
if(DEFINED VERDICT_PATH)
  set(verdict "-DCHECKER_VERDICT_PATH=\"${VERDICT_PATH}\"")
endif()
execute_process(
  COMMAND ${CXX} -std=c++17 -O2 -Wall -Wextra -Wpedantic -Wconversion ${fatal} ${verdict} ${FLAGS} ${SOURCE} -o ${OUT}
  RESULT_VARIABLE failed)
if(failed)
  get_filename_component(name "${SOURCE}" NAME)
  message(FATAL_ERROR "${name} does not compile alone")
endif()

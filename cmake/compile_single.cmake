# Compiles a one-file program alone, as a judging system would, with its verdict path given as a
# macro when it writes a verdict file. Variables: CXX, SOURCE, OUT, VERDICT_PATH when needed, WERROR
# (ON to make warnings fatal), DEFINE (a macro to define, as a judge's build does, when needed) and
# STATIC (ON to link statically, as Windows judges do).
set(fatal)
if(WERROR)
  set(fatal -Werror)
endif()
set(verdict)
if(DEFINED VERDICT_PATH)
  set(verdict "-DCHECKER_VERDICT_PATH=\"${VERDICT_PATH}\"")
endif()
set(extra)
if(DEFINE)
  list(APPEND extra "-D${DEFINE}")
endif()
if(STATIC)
  list(APPEND extra -static)
endif()
execute_process(
  COMMAND ${CXX} -std=c++17 -O2 -Wall -Wextra -Wpedantic -Wconversion ${fatal} ${verdict} ${extra} ${SOURCE} -o ${OUT}
  RESULT_VARIABLE failed)
if(failed)
  get_filename_component(name "${SOURCE}" NAME)
  message(FATAL_ERROR "${name} does not compile alone")
endif()

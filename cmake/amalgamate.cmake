# Writes one program as one self-contained source: the parts in the order given (headers before the
# sources that need them, the program's main last), with the project's own includes and
# `#pragma once` dropped. Every other line of every part is kept byte for byte, the standard
# includes where they stand, since some are for one platform only, inside a conditional. Each file
# is read whole and cut with string operations only, never walked as a CMake list, where brackets
# and semicolons have meanings of their own.
# Variables: SRC (the source tree), OUT (the file to write), NAME (the program's name), PARTS (the
# parts, separated by commas), MAIN (the part holding main), SIGNATURE, VERDICT_PATH for a
# program that writes a verdict file, and DEFINES (macros, separated by commas) for a build setting.
string(REPLACE "," ";" parts "${PARTS}")
list(APPEND parts "${MAIN}")
set(body "")
foreach(part IN LISTS parts)
  # A leading line break lets every line, the first included, be matched as "\n" plus the line.
  file(READ "${SRC}/${part}" text)
  set(text "\n${text}")
  string(REGEX REPLACE "\n#include \"[^\"\n]*\"[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n#pragma once[^\n]*" "" text "${text}")
  string(APPEND body "\n// ---- ${part}${text}")
  if(NOT body MATCHES "\n$")
    string(APPEND body "\n")
  endif()
endforeach()
set(settings "-DCHECKER_SIGNATURE='\"<32 lowercase hex digits>\"'")
set(defaults "#ifndef CHECKER_SIGNATURE\n#define CHECKER_SIGNATURE \"${SIGNATURE}\"\n#endif\n")
# Macros of the build's settings, so that the source compiled alone is the program as built.
if(DEFINED DEFINES)
  string(REPLACE "," ";" defines "${DEFINES}")
  foreach(macro IN LISTS defines)
    string(APPEND defaults "#define ${macro}\n")
  endforeach()
endif()
if(DEFINED VERDICT_PATH)
  string(APPEND settings " -DCHECKER_VERDICT_PATH='\"/path\"'")
  string(APPEND defaults "#ifndef CHECKER_VERDICT_PATH\n#define CHECKER_VERDICT_PATH \"${VERDICT_PATH}\"\n#endif\n")
endif()
file(WRITE "${OUT}" "// The pen-moves output checker's program ${NAME} in one source, made from the project's files.
// Build: g++ -std=c++17 -O2 ${NAME}_single.cpp -o ${NAME}
// Settings: ${settings}
${defaults}${body}")

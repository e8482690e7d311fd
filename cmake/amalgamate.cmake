# Writes the whole judged checker as one self-contained source: the headers, then the sources, with
# the project's own includes dropped and the standard ones gathered at the top.
# Variables: SRC (the source tree), OUT (the file to write), SIGNATURE, VERDICT_PATH.
set(parts
  checker/checker.h replay/replay.h timeline/timeline.h
  checker/reader.cpp checker/verdict.cpp checker/scoring.cpp checker/run.cpp
  replay/edges.cpp replay/moves.cpp
  timeline/segtree.cpp timeline/unionfind.cpp timeline/check.cpp
  checker/main.cpp)
set(includes "")
set(body "")
foreach(part IN LISTS parts)
  file(STRINGS "${SRC}/${part}" lines)
  string(APPEND body "\n// ---- ${part}\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <")
      list(APPEND includes "${line}")
    elseif(NOT line MATCHES "^#include \"" AND NOT line MATCHES "^#pragma once")
      string(APPEND body "${line}\n")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES includes)
list(SORT includes)
string(REPLACE ";" "\n" includes "${includes}")
file(WRITE "${OUT}" "// The pen-moves output checker in one source, made from the project's files.
// Build: g++ -std=c++17 -O2 checker_single.cpp -o checker
// Settings: -DCHECKER_SIGNATURE='\"<32 lowercase hex digits>\"' -DCHECKER_VERDICT_PATH='\"/path\"'
#ifndef CHECKER_SIGNATURE
#define CHECKER_SIGNATURE \"${SIGNATURE}\"
#endif
#ifndef CHECKER_VERDICT_PATH
#define CHECKER_VERDICT_PATH \"${VERDICT_PATH}\"
#endif

${includes}
${body}")

# Writes OUT, a C++ source defining each file of FILES (paths, separated by commas) as a
# null-terminated char array with the name at the same place in NAMES, as HEADER (included)
# declares them. Every byte is written as a
# hex escape, so that nothing in the files can end or change the source.
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" names "${NAMES}")
list(LENGTH files count)
math(EXPR last "${count} - 1")
set(body "// Made by cmake/embed.cmake from ${FILES}; do not edit.\n#include \"${HEADER}\"\n")
foreach(i RANGE ${last})
  list(GET files ${i} file)
  list(GET names ${i} name)
  file(READ "${file}" hex HEX)
  # 32 bytes a line, each line a string literal of its own.
  string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  string(REPLACE "\n" "\"\n\"" bytes "\"${bytes}\"")
  string(APPEND body "extern const char ${name}[] =\n${bytes}\"\";\n")
endforeach()
file(WRITE "${OUT}.tmp" "${body}")
file(RENAME "${OUT}.tmp" "${OUT}")

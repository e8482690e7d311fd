#include <sys/stat.h>

#include "judges/judges.h"

bool readable(const Src& s) {
  struct stat info;
  return s.f != nullptr && fstat(fileno(s.f), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string openSources(const char* input, const char* output, const char* answer) {
  // The output first: were standard input closed, a file opened before it would take its place.
  openFile(ouf, output != nullptr ? output : "/dev/stdin");
  // Standard input that cannot be read is the judge's doing; taken for an empty output, it would
  // reject every run.
  if (output == nullptr && !readable(ouf)) return "cannot read the output from standard input";
  // The input's third item is its test-case count, which bounds what a reference output can add.
  openFile(inf, input);
  if (!readable(inf)) return std::string("cannot read the input file ") + input;
  char skipped[1];
  readToken(inf, skipped, 0);
  int declared = 0, cases = 0;
  readInt(inf, declared);
  readInt(inf, cases);
  openFile(inf, input);
  if (!readable(inf)) return std::string("cannot read the input file ") + input;
  if (!openAnswer(answer, cases)) return std::string("cannot read the answer file ") + answer;
  return "";
}

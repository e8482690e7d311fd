#include <sys/stat.h>

#include "judges/judges.h"

bool openJudgeFile(Src& s, const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  openFile(s, path);
  return s.f != nullptr;
}

std::string openSources(const char* input, const char* output, const char* answer) {
  // The output first: were standard input closed, a file opened before it would take its place.
  openFile(ouf, output != nullptr ? output : "/dev/stdin");
  // Standard input that cannot be read is the judge's doing; taken for an empty output, it would
  // reject every run.
  if (output == nullptr && ouf.f == nullptr) return "cannot read the output from standard input";
  // The input's third item is its test-case count, which bounds what a reference output can add.
  if (!openJudgeFile(inf, input)) return std::string("cannot read the input file ") + input + " as a regular file";
  char skipped[1];
  readToken(inf, skipped, 0);
  int declared = 0, cases = 0;
  readInt(inf, declared);
  readInt(inf, cases);
  if (!openJudgeFile(inf, input)) return std::string("cannot read the input file ") + input + " as a regular file";
  if (!openAnswer(answer, cases)) return std::string("cannot read the answer file ") + answer + " as a regular file";
  return "";
}

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "judges/judges.h"

namespace {
Opened lastJudgeOpen = Opened::file;

// What failed with one of the judge's own files, in words: its length where that is what refused it.
std::string unreadable(const char* which, const char* path) {
  const std::string why = lastJudgeOpen == Opened::tooLong ? std::string(": ") + whyNotRead(lastJudgeOpen) : " as a regular file";
  return std::string("cannot read the ") + which + " file " + path + why;
}
}  // namespace

bool openJudgeFile(Src& s, const char* path) {
  lastJudgeOpen = openWhole(s, path);
  return lastJudgeOpen == Opened::file;
}

std::string openSources(const char* input, const char* output, const char* answer) {
#ifdef _WIN32
  // Windows writes "\n" as "\r\n" in text mode; the judge reads the same bytes as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // The output first: were standard input closed, a file opened before it would take its place.
  // Standard input is read through the descriptor handed over: reopening it by a path needs a
  // permission that the validator's user may lack for a file of another user.
  // The contestant's output file reads as empty when it cannot be read. Standard input that cannot
  // be read (closed, open for writing only, a folder) is the judge's doing; taken for an empty
  // output, it would reject every run.
  if (output != nullptr)
    openFile(ouf, output);
  else if (const Opened o = openHanded(ouf, 0); o == Opened::failed)
    return std::string("cannot read the output from standard input: ") + whyNotRead(o);
  // The input's third item is its test-case count, which bounds what a reference output can add.
  if (!openJudgeFile(inf, input)) return unreadable("input", input);
  char skipped[1];
  readToken(inf, skipped, 0);
  int declared = 0, cases = 0;
  readInt(inf, declared);
  readInt(inf, cases);
  if (!openJudgeFile(inf, input)) return unreadable("input", input);
  if (!openAnswer(answer, cases)) return unreadable("answer", answer);
  return "";
}

std::string brokenSources(const char* input, const char* answer) {
  const char* path = inf.broken ? input : ans.broken ? answer : nullptr;
  if (path == nullptr) return "";
  return std::string("cannot read the ") + (path == input ? "input" : "answer") + " file " + path + " to its end";
}

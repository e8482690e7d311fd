// checker-kattis INPUT ANSWER FEEDBACK_DIR [ARGS...] < OUTPUT: the output validator of the problem
// package format that Kattis, DOMjudge and BAPCtools use. Exit 42 accepts the run, 43 rejects it;
// any other exit is the judge's own error. ARGS are the package's validator flags: `score_multiplier`
// writes the ratio of an accepted run to score_multiplier.txt, `score` its score out of 10 to
// score.txt; with neither, only "Correct" is accepted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "judges/judges.h"

namespace {
constexpr int kAccepted = 42, kRejected = 43, kJudgeError = 1;

[[noreturn]] void judgeError(const std::string& what) {
  std::fprintf(stderr, "checker-kattis: %s\n", what.c_str());
  std::exit(kJudgeError);
}

void feedback(const std::string& dir, const char* name, const std::string& text) {
  std::string path = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "w");
  bool ok = f != nullptr && std::fputs(text.c_str(), f) >= 0;
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  if (!ok) judgeError("cannot write " + path);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) judgeError("usage: checker-kattis INPUT ANSWER FEEDBACK_DIR [ARGS...] < OUTPUT");
  bool multiplier = false, outOf10 = false;
  for (int i = 4; i < argc; i++) {
    multiplier = multiplier || std::strcmp(argv[i], "score_multiplier") == 0;
    outOf10 = outOf10 || std::strcmp(argv[i], "score") == 0;
  }
  std::string failed = openSources(argv[1], nullptr, argv[2]);
  if (!failed.empty()) judgeError(failed);
  checkSources();
  const std::string dir = argv[3];
  feedback(dir, "judgemessage.txt", std::string("verdict: ") + vmsg + " (" + vscore + ")\n");
  feedback(dir, "teammessage.txt", std::string(vmsg) + "\n");
  // Scored packages take every accepted run and its score; pass-fail ones only full credit.
  bool pass = multiplier || outOf10 ? accepted(vres) : vres == kCorrect;
  if (pass && multiplier) feedback(dir, "score_multiplier.txt", ratioText(vratio) + "\n");
  if (pass && outOf10) feedback(dir, "score.txt", std::string(vscore) + "\n");
  return pass ? kAccepted : kRejected;
}

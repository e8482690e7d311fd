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
#include "explain/diagnosis.h"

namespace {
constexpr int kAccepted = 42, kRejected = 43, kJudgeError = 1;

[[noreturn]] void judgeError(const std::string& what) {
  std::fprintf(stderr, "checker-kattis: %s\n", what.c_str());
  std::exit(kJudgeError);
}

void feedback(const std::string& dir, const char* name, const std::string& text) {
  std::string path = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  if (!writeText(path, text)) judgeError("cannot write " + path);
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
  // The jury reads why, as explain tells it; the team only the verdict.
  const Diagnosis d = diagnose(argv[1], argv[2]);
  const std::string dir = argv[3];
  feedback(dir, "judgemessage.txt", verdictLine(d) + "\n" + reasonText(d));
  feedback(dir, "teammessage.txt", d.message + "\n");
  // Scored packages take every accepted run and its score; pass-fail ones only full credit.
  bool pass = multiplier || outOf10 ? accepted(d.verdict) : d.verdict == kCorrect;
  if (pass && multiplier) feedback(dir, "score_multiplier.txt", ratioText(d.ratio) + "\n");
  if (pass && outOf10) feedback(dir, "score.txt", d.score + "\n");
  return pass ? kAccepted : kRejected;
}

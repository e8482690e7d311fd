// checker-kattis INPUT ANSWER FEEDBACK_DIR [ARGS...] < OUTPUT: the output validator of the problem
// package format that Kattis, DOMjudge and BAPCtools use. Exit 42 accepts the run, 43 rejects it;
// any other exit is the judge's own error. ARGS are the package's validator flags: `score_multiplier`
// writes the ratio of an accepted run to score_multiplier.txt, `score` its score out of 10 to
// score.txt, `points P` its score out of P there instead (a subtask's points, given per test group,
// since no grader of the format scales a group's score); with none of them, only "Correct" is
// accepted.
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

std::string inFolder(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

void feedback(const std::string& dir, const char* name, const std::string& text) {
  if (!writeText(inFolder(dir, name), text)) judgeError("cannot write " + inFolder(dir, name));
}

// A score file this run does not write may be left from an earlier one, which the judge would take
// for this run's score.
void scoreFile(const std::string& dir, const char* name, bool write, const std::string& text) {
  if (write)
    feedback(dir, name, text);
  else
    std::remove(inFolder(dir, name).c_str());
}
}  // namespace

int main(int argc, char** argv) {
  answerHelp(argc, argv,
             "usage: checker-kattis INPUT ANSWER FEEDBACK_DIR [score_multiplier] [score] [points P] < OUTPUT\n"
             "The output validator of a Kattis or DOMjudge problem package: checks the contestant's output\n"
             "(standard input) and exits 42 to accept it, 43 to reject it, 1 when the judge's own files fail.\n"
             "FEEDBACK_DIR gets judgemessage.txt (the verdict and why) and teammessage.txt (the verdict);\n"
             "score_multiplier writes the ratio of an accepted run to score_multiplier.txt, score its score\n"
             "out of 10 to score.txt, points P its score out of P there instead.\n");
  if (argc < 4) judgeError("usage: checker-kattis INPUT ANSWER FEEDBACK_DIR [ARGS...] < OUTPUT");
  bool multiplier = false, outOf10 = false;
  const char* points = nullptr;
  for (int i = 4; i < argc; i++) {
    multiplier = multiplier || std::strcmp(argv[i], "score_multiplier") == 0;
    outOf10 = outOf10 || std::strcmp(argv[i], "score") == 0;
    if (std::strcmp(argv[i], "points") == 0 && i + 1 < argc) points = argv[++i];
  }
  char* end = nullptr;
  const double outOf = points ? std::strtod(points, &end) : 10;
  if (points && (end == points || *end != '\0' || !(outOf >= 0))) judgeError(std::string("points needs a number, not ") + points);
  std::string failed = openSources(argv[1], nullptr, argv[2]);
  if (!failed.empty()) judgeError(failed);
  // The jury reads why, as explain tells it; the team only the verdict.
  const Diagnosis d = diagnose(argv[1], {}, referenceStop());
  failed = brokenSources(argv[1], argv[2]);
  if (!failed.empty()) judgeError(failed);
  const std::string dir = argv[3];
  feedback(dir, "judgemessage.txt", verdictLine(d) + "\n" + reasonText(d));
  feedback(dir, "teammessage.txt", d.message + "\n");
  // Scored packages take every accepted run and its score; pass-fail ones only full credit.
  bool pass = multiplier || outOf10 || points ? accepted(d.verdict) : d.verdict == kCorrect;
  scoreFile(dir, "score_multiplier.txt", pass && multiplier, ratioText(d.ratio) + "\n");
  // Out of the group's points when they are given, else out of 10, as the verdict file has it.
  std::string score = d.score + "\n";
  if (points) {
    char text[400];
    std::snprintf(text, sizeof text, "%.6f\n", d.ratio * outOf);
    score = text;
  }
  scoreFile(dir, "score.txt", pass && (outOf10 || points), score);
  return pass ? kAccepted : kRejected;
}

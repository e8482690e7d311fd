// checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]: a checker that speaks as one built on
// testlib does, byte for byte, so that every judge that runs testlib checkers reads it. Exit 0 `ok`
// for "Correct", 7 `points X` (X the score out of 10) for "Partially correct", 1 `wrong answer` for
// a rejected run, 3 `FAIL` for the judge's own error; the outcome goes to standard error, or to
// RESULT_FILE, there as testlib's XML result element when -appes follows.
//
// Built with -DEJUDGE, the exit codes are ejudge's: 5 for a rejected run, 6 for a failure. Built
// with -DCMS, it is a CMS checker, as CMS's Polygon importer compiles it: checker INPUT
// CORRECT_OUTPUT USER_OUTPUT, the score ratio on standard output, CMS's message on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "explain/diagnosis.h"
#include "judges/judges.h"

namespace {
enum Kind { kOk, kWrong, kPoints, kFail };

// A number as testlib writes points: ten decimals, the trailing zeros cut down to one.
std::string pointsText(double x) {
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", x);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  return s + "0";
}

#ifdef CMS
// CMS takes the ratio from standard output and turns the code on standard error into its own words;
// a failure is the evaluation's, with no score.
[[noreturn]] void finish(Kind kind, const std::string& message, double ratio = 0) {
  if (kind == kFail) {
    std::fprintf(stderr, "FAIL %s\n", message.c_str());
    std::exit(1);
  }
  const char* const code[] = {"success", "wrong", "partial"};
  std::printf("%s\n", kind == kOk ? "1.0" : kind == kWrong ? "0.0" : pointsText(ratio).c_str());
  std::fprintf(stderr, "translate:%s\n", code[kind]);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}
#else
#ifdef EJUDGE
constexpr int kStatus[] = {0, 5, 7, 6};
#else
constexpr int kStatus[] = {0, 1, 7, 3};
#endif
const char* const kWord[] = {"ok", "wrong answer", "points", "FAIL"};
const char* const kXml[] = {"accepted", "wrong-answer", "points", "fail"};

const char* resultPath;  // nullptr: standard error
bool appes;

// A message as the text of testlib's XML element: a judge's file name may hold any character.
std::string xmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c >= 0 && c <= 31 ? '.' : c;
    }
  }
  return out;
}

// Hands the outcome to the judge and ends with its exit status; points stand before the message.
[[noreturn]] void finish(Kind kind, const std::string& message, double ratio = 0) {
  const std::string points = kind == kPoints ? pointsText(ratio * 10) : "";
  const std::string text = points.empty() ? message : points + " " + message;
  if (resultPath == nullptr) {
    std::fprintf(stderr, "%s %s\n", kWord[kind], text.c_str());
    std::exit(kStatus[kind]);
  }
  std::string file = text;
  if (appes)
    file = std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") + kXml[kind] + "\"" +
           (points.empty() ? "" : " points = \"" + points + "\"") + ">" + xmlText(text) + "</result>\n";
  if (!writeText(resultPath, file)) {
    std::fprintf(stderr, "FAIL cannot write the result file %s\n", resultPath);
    std::exit(kStatus[kFail]);
  }
  std::fputs("\nSee file to check exit message\n", stderr);
  std::exit(kStatus[kind]);
}
#endif
}  // namespace

int main(int argc, char** argv) {
#ifdef CMS
  answerHelp(argc, argv,
             "usage: checker INPUT CORRECT_OUTPUT USER_OUTPUT\n"
             "A CMS checker as CMS's Polygon importer builds it: the score ratio on standard output, CMS's\n"
             "message on standard error, exit status 0; any other is the judge's own failure.\n");
#else
  const std::string usage =
      "usage: checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]\n"
      "A checker that speaks as a testlib checker does: `ok` and exit status 0 for Correct, `points X`\n"
      "(X out of 10) and 7 for Partially correct, `wrong answer` and " + std::to_string(kStatus[kWrong]) +
      " for a rejected run, `FAIL` and\n" + std::to_string(kStatus[kFail]) +
      " for the judge's own failure. The outcome goes to standard error, or to RESULT_FILE, as\n"
      "testlib's XML result when -appes follows.\n";
  answerHelp(argc, argv, usage.c_str());
#endif
  // The arguments testlib takes, in its order; a fifth but -appes is refused, as testlib does.
  const bool appesGiven = argc == 6 && (std::strcmp(argv[5], "-appes") == 0 || std::strcmp(argv[5], "-APPES") == 0);
#ifdef CMS
  if (argc < 4 || argc > 6 || (argc == 6 && !appesGiven)) finish(kFail, "usage: checker INPUT CORRECT_OUTPUT USER_OUTPUT");
  std::string failed = openSources(argv[1], argv[3], argv[2]);
#else
  if (argc < 4 || argc > 6 || (argc == 6 && !appesGiven))
    finish(kFail, "usage: checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]");
  if (argc >= 5) resultPath = argv[4];
  appes = appesGiven;
  std::string failed = openSources(argv[1], argv[2], argv[3]);
#endif
  if (!failed.empty()) finish(kFail, failed);
  const Diagnosis d = diagnose(argv[1], {}, referenceStop());
#ifdef CMS
  failed = brokenSources(argv[1], argv[2]);
#else
  failed = brokenSources(argv[1], argv[3]);
#endif
  if (!failed.empty()) finish(kFail, failed);
  // The message carries the reason, as a testlib checker's own message says what it found.
  const std::string message = messageWithReason(d);
  if (d.verdict == kCorrect) finish(kOk, message);
  if (d.verdict == kPartiallyCorrect) finish(kPoints, message, d.ratio);
  finish(kWrong, message);
}

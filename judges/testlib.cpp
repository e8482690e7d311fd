// checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]: a checker in testlib's convention.
// Exit 0 with `ok` for "Correct", 7 with `points X` (X out of 10) for "Partially correct", 1 with
// `wrong answer` for a rejected run, 3 with `fail` for the judge's own error. The outcome goes to
// standard error, or to RESULT_FILE, there as an XML result element when -appes follows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "judges/judges.h"

namespace {
// An outcome: its exit status, its word in the text and its name in the XML element.
struct Outcome {
  int status;
  const char* word;
  const char* xml;
};
constexpr Outcome kOk{0, "ok", "accepted"}, kWrong{1, "wrong answer", "wrong-answer"}, kFail{3, "fail", "fail"},
    kPoints{7, "points", "points"};

const char* resultPath;  // nullptr: standard error
bool appes;

std::string xmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Hands the outcome to the judge and ends with its exit status; `points` is empty but for points.
[[noreturn]] void finish(const Outcome& o, const std::string& message, const std::string& points = "") {
  std::string text = std::string(o.word) + (points.empty() ? "" : " " + points) + " " + message + "\n";
  if (resultPath == nullptr) {
    std::fputs(text.c_str(), stderr);
    std::exit(o.status);
  }
  if (appes)
    text = std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome=\"") + o.xml + "\"" +
           (points.empty() ? "" : " points=\"" + points + "\"") + ">" + xmlText(message) + "</result>\n";
  std::FILE* f = std::fopen(resultPath, "w");
  bool ok = f != nullptr && std::fputs(text.c_str(), f) >= 0;
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s cannot write the result file %s\n", kFail.word, resultPath);
    std::exit(kFail.status);
  }
  std::exit(o.status);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 4) resultPath = argv[4];
  appes = argc > 5 && std::strcmp(argv[5], "-appes") == 0;
  if (argc < 4) finish(kFail, "usage: checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]");
  std::string failed = openSources(argv[1], argv[2], argv[3]);
  if (!failed.empty()) finish(kFail, failed);
  checkSources();
  if (vres == kCorrect) finish(kOk, vmsg);
  if (vres == kPartiallyCorrect) finish(kPoints, vmsg, vscore);
  finish(kWrong, vmsg);
}

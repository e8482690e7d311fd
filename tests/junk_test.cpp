// Hostile files, end to end: whatever the output holds and whatever readable input and answer files
// hold, the judged program exits with status 0, prints nothing, writes a well-formed two-line verdict
// and stays within a fixed memory bound; a judge's file that cannot be read gives no verdict at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "checker/reader.h"
#include "tests/harness.h"

namespace {
constexpr long kMemoryBoundKiB = 64 * 1024;

const std::string kInput = "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n";  // the worked example
const std::string kAnswer = "1\n";
std::string validRun() { return sig() + "\n1 1\n3\n1 1 2\n" + sig(); }

std::string randomBytes(unsigned seed, std::size_t size) {
  std::mt19937 r(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(r() & 0xff);
  return s;
}

// One of the five messages, then a score printed by "%f": digits, a point, six digits.
bool wellFormed(const std::string& v) {
  std::size_t cut = v.find('\n');
  if (cut == std::string::npos) return false;
  const std::string message = v.substr(0, cut), score = v.substr(cut + 1);
  bool known = false;
  for (const char* m : {"Correct", "Partially correct", "Wrong answer", "Invalid operation", "Invalid signature"})
    known = known || message == m;
  std::size_t point = score.find('.');
  if (!known || point == 0 || point == std::string::npos || score.size() != point + 8 || score.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < score.size(); i++)
    if (i != point && !isdigit(static_cast<unsigned char>(score[i]))) return false;
  return true;
}

// Runs the program and checks what must hold for every file; returns the verdict's message.
std::string judged(const std::vector<std::string>& args, const std::string& what) {
  Outcome o = runProgram(CHECKER_E2E, args, E2E_VERDICT);
  EXPECT_EQ(o.status, 0) << what;
  EXPECT_EQ(o.out, "") << what;
  EXPECT_EQ(o.err, "") << what;
  EXPECT_LT(o.peakKiB, kMemoryBoundKiB) << what;
  EXPECT_TRUE(wellFormed(o.verdict)) << what << ": '" << o.verdict << "'";
  return o.verdict;
}

std::string judgedTexts(const std::string& in, const std::string& out, const std::string& ans, const std::string& what) {
  return judged({scratch("in", in), scratch("out", out), scratch("ans", ans)}, what);
}

struct Junk {
  const char* name;
  std::string output;
  const char* verdict;  // the expected verdict file, or nullptr where any well-formed one will do
};

std::vector<Junk> junkOutputs() {
  const std::string s = sig() + "\n";
  const std::string nul(1, '\0');
  return {
      {"empty", "", "Invalid signature\n0.000000\n"},
      {"random bytes 1", randomBytes(1, 4096), "Invalid signature\n0.000000\n"},
      {"random bytes 2", randomBytes(2, 100000), "Invalid signature\n0.000000\n"},
      {"lone minus", s + "-\n", "Wrong answer\n0.000000\n"},
      {"lone plus", s + "+", "Wrong answer\n0.000000\n"},
      {"just past int max", s + "2147483648 1\n", "Invalid operation\n0.000000\n"},
      {"just past int min", s + "1 -2147483649\n", "Invalid operation\n0.000000\n"},
      {"past 64 bits", s + "9223372036854775808 1\n", "Invalid operation\n0.000000\n"},
      {"NaN", s + "NaN\n", "Wrong answer\n0.000000\n"},
      {"inf", s + "inf inf\n", "Wrong answer\n0.000000\n"},
      {"exponent", s + "1e5\n", "Invalid operation\n0.000000\n"},
      {"hexadecimal", s + "0x10\n", "Wrong answer\n0.000000\n"},
      {"NUL inside a number", s + "1 1\n3\n1 1" + nul + "2\n" + sig(), "Invalid operation\n0.000000\n"},
      {"NUL between numbers", s + "1 1\n3\n1 1 " + nul + " 2\n" + sig(), "Invalid operation\n0.000000\n"},
      {"high byte inside a number", s + "1 1\n3\n1 1\x80" "2\n" + sig(), "Invalid operation\n0.000000\n"},
      {"high byte between numbers", s + "1 1\n3\n1\x80 1 2\n" + sig(), "Invalid operation\n0.000000\n"},
      {"signature then random bytes", s + randomBytes(3, 4096), nullptr},
      {"signature glued to random bytes", sig() + randomBytes(4, 4096), "Invalid signature\n0.000000\n"},
  };
}

TEST(Junk, OutputsEndInAWellFormedVerdict) {
  for (const Junk& j : junkOutputs()) {
    std::string v = judgedTexts(kInput, j.output, kAnswer, j.name);
    if (j.verdict != nullptr) {
      EXPECT_EQ(v, j.verdict) << j.name;
    }
  }
}

TEST(Junk, EveryProperPrefixOfAValidRunScoresZero) {
  const std::string run = validRun();
  ASSERT_EQ(judgedTexts(kInput, run, kAnswer, "whole run"), "Correct\n10.000000\n");
  for (std::size_t len = 0; len < run.size(); len++) {
    std::string v = judgedTexts(kInput, run.substr(0, len), kAnswer, "prefix " + std::to_string(len));
    EXPECT_EQ(v.substr(v.find('\n') + 1), "0.000000\n") << "prefix of " << len << " bytes";
  }
}

TEST(Junk, BrokenInputAndAnswerFiles) {
  const std::string run = validRun();
  std::string wide = "x 5 1\n300\n";
  std::mt19937 r(5);
  const int odd[] = {0, -5, 205, 300, 100000, 2147483647, -2147483647 - 1};
  for (int j = 0; j < 2 * 299; j++) wide += std::to_string(odd[r() % 7]) + " " + std::to_string(1 + r() % 300) + "\n";
  judgedTexts(wide, run, kAnswer, "input with n = 300 and nodes outside the tables");
  std::string dense = "x 1 1\n2000\n";  // far more pairs among the tables' nodes than a tree has
  for (int a = 1; a <= 204; a++)
    for (int b = a + 1; b <= 204 && dense.size() < 60000; b++) dense += std::to_string(a) + " " + std::to_string(b) + "\n";
  judgedTexts(dense, run, kAnswer, "input whose pairs are no tree");
  judgedTexts("x 1 2147483647\n", run, kAnswer, "input announcing more test cases than it has");
  judgedTexts("x 1 1\n2147483647\n1 2\n", run, kAnswer, "input announcing more nodes than it has");
  judgedTexts(randomBytes(6, 4096), run, kAnswer, "random input");
  judgedTexts(kInput, run, randomBytes(7, 64), "random answer");
  judgedTexts(kInput, run, "", "empty answer");
  EXPECT_EQ(judgedTexts("x 3 1\n3\n1 2\n2 3\n1 2\n1 3\n", run, "-2147483648\n", "reference of int min"),
            "Partially correct\n0.000000\n");
}

// A judge's run that gives no verdict: status 1, a line on standard error naming what could not be
// read, and no verdict file, the stale one included; returns that line.
std::string unjudged(const std::vector<std::string>& args, const std::string& what) {
  Outcome o = runProgram(CHECKER_E2E, args, E2E_VERDICT);
  EXPECT_EQ(o.status, 1) << what;
  EXPECT_EQ(o.out, "") << what;
  EXPECT_FALSE(std::filesystem::exists(E2E_VERDICT)) << what << ": '" << o.verdict << "'";
  EXPECT_EQ(o.err.rfind("checker: cannot read the ", 0), 0u) << what << ": '" << o.err << "'";
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << what << ": '" << o.err << "'";
  return o.err;
}

// Whether text holds part.
bool says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The judge's own files must be read whole; the contestant's output that cannot be read, or is no
// file, reads as empty. A pipe that nobody writes reads as empty, and nothing is waited for.
TEST(Junk, TheJudgesFilesMustBeReadableTheOutputReadsAsEmptyWhenItIsNot) {
  const std::string in = scratch("in", kInput), out = scratch("out", validRun()), ans = scratch("ans", kAnswer);
  const std::string fifo = scratch("fifo-anchor", "") + "-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(judged({in, out, ans, "extra", "arguments"}, "extra arguments"), "Correct\n10.000000\n");
  for (const char* output : {"/nonexistent/output", "/tmp", "/dev/zero", "/dev/null"})
    EXPECT_EQ(judged({in, output, ans}, output), "Invalid signature\n0.000000\n") << output;
  EXPECT_EQ(judged({in, fifo, ans}, "output a pipe nobody writes"), "Invalid signature\n0.000000\n");
  // A pipe is read as any file: nobody writes it, so the answer is empty and the reference 0.
  EXPECT_EQ(judged({in, out, fifo}, "answer a pipe nobody writes"), "Correct\n10.000000\n");
  EXPECT_EQ(judged({scratch("empty", ""), scratch("sigs", sig() + " " + sig()), ans},
                   "an empty input holds no test case"),
            "Correct\n10.000000\n");
  // Without any argument it says its usage instead (tests/help_test.cpp).
  EXPECT_TRUE(says(unjudged({in}, "input only"), "answer file (not given)"));
  EXPECT_TRUE(says(unjudged({in, out}, "no answer"), "answer file (not given)"));
  EXPECT_TRUE(says(unjudged({"/nonexistent/input", out, ans}, "input missing"), "/nonexistent/input: No such file"));
  EXPECT_TRUE(says(unjudged({"/tmp", out, ans}, "input a folder"), "input file /tmp: Is a directory"));
  EXPECT_TRUE(says(unjudged({in, out, "/tmp"}, "answer a folder"), "answer file /tmp: Is a directory"));
  EXPECT_TRUE(says(unjudged({"/dev/zero", out, ans}, "input a device"), "neither a regular file nor a pipe"));
  EXPECT_TRUE(says(unjudged({in, out, "/dev/zero"}, "answer a device"), "neither a regular file nor a pipe"));
}

// A file of `bytes` bytes that starts with head, the rest NUL bytes, made sparse: it takes no room.
std::string sparse(const std::string& name, const std::string& head, long long bytes) {
  const std::string path = scratch(name, head);
  EXPECT_EQ(truncate(path.c_str(), bytes), 0) << path;
  return path;
}

// No file is read past the bound: an output of one endless token, a sparse file just past 1 GiB,
// fails there and is never accepted. A judge's file that long gives no verdict, even where the
// check would have stopped reading it early: a short valid answer or input followed by NUL bytes.
// Its size is known, so it is refused before anything is read; one of just 1 GiB is read.
TEST(Junk, NoFileIsReadPastTheBound) {
  const std::string in = scratch("in", kInput), out = scratch("out", validRun()), ans = scratch("ans", kAnswer);
  EXPECT_EQ(judged({in, sparse("long-output", "", kReadLimit + 1), ans}, "output past the bound"),
            "Invalid signature\n0.000000\n");
  EXPECT_EQ(judged({sparse("in-at-bound", kInput, kReadLimit), out, sparse("ans-at-bound", kAnswer, kReadLimit)},
                   "input and answer of just 1 GiB"),
            "Correct\n10.000000\n");
  const std::string refused = "is longer than 1 GiB, the most the checker reads of a file\n";
  struct Case {
    const char* what;
    std::string input, answer, said;
  };
  const std::string longIn = sparse("long-in", kInput, kReadLimit + 1), longAns = sparse("long-ans", kAnswer, kReadLimit + 1),
                    hugeAns = sparse("huge-ans", kAnswer, kReadLimit * 3 / 2);
  const Case cases[] = {
      {"input past the bound", longIn, ans, "input file " + longIn + ": " + refused},
      {"answer past the bound", in, longAns, "answer file " + longAns + ": " + refused},
      {"answer of 1.5 GiB", in, hugeAns, "answer file " + hugeAns + ": " + refused},
  };
  for (const Case& c : cases) EXPECT_EQ(unjudged({c.input, out, c.answer}, c.what), "checker: cannot read the " + c.said);
}

// A judge's file that breaks off while it is read gives no verdict: memory the process does not map
// fails its read, in a file the size check lets through (it says 0 bytes).
TEST(Junk, AJudgesFileThatFailsWhileReadGivesNoVerdict) {
  const std::string in = scratch("in", kInput), out = scratch("out", validRun()), ans = scratch("ans", kAnswer);
  EXPECT_EQ(unjudged({"/proc/self/mem", out, ans}, "input a read error"),
            "checker: cannot read the input file /proc/self/mem: it cannot be read to its end\n");
  EXPECT_EQ(unjudged({in, out, "/proc/self/mem"}, "answer a read error"),
            "checker: cannot read the answer file /proc/self/mem: it cannot be read to its end\n");
}

// Through the front ends too, a judge's file longer than the bound on what the checker reads is the
// judge's error before a byte of it is read, even where the check would have stopped early (a short answer, then NUL bytes, in
// a sparse file); one that breaks off while read (memory the process does not map) is one too.
TEST(Junk, FrontEndsRefuseJudgesFilesPastTheBoundOrBrokenWhileRead) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", kAnswer), out = scratch("out", validRun());
  const std::string longIn = sparse("long-in", kInput, kReadLimit + 1), hugeAns = sparse("huge-ans", kAnswer, kReadLimit * 3 / 2);
  const std::string refused = ": is longer than 1 GiB, the most the checker reads of a file";
  struct Case {
    const char* what;
    std::string input, answer, said;
  };
  const Case cases[] = {
      {"input past the bound", longIn, ans, "cannot read the input file " + longIn + refused},
      {"answer of 1.5 GiB", in, hugeAns, "cannot read the answer file " + hugeAns + refused},
      {"answer a read error", in, "/proc/self/mem", "cannot read the answer file /proc/self/mem"},
      {"input a read error", "/proc/self/mem", ans, "cannot read the input file /proc/self/mem"},
  };
  const std::string dir = freshFolder("feedback"), result = scratch("result", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome kattis = spawnProgram(CHECKER_KATTIS, {c.input, c.answer, dir}, out);
    EXPECT_TRUE(kattis.status > 0 && kattis.status != 42 && kattis.status != 43) << kattis.status;
    EXPECT_NE(kattis.err.find(c.said), std::string::npos) << kattis.err;
    const Outcome cms = spawnProgram(CHECKER_CMS, {c.input, c.answer, out});
    EXPECT_EQ(cms.status, 1);
    EXPECT_EQ(cms.out, "");
    EXPECT_EQ(cms.err.rfind("checker-cms: " + c.said, 0), 0u) << cms.err;
    const Outcome testlib = runProgram(CHECKER_TESTLIB, {c.input, out, c.answer}, result);
    EXPECT_EQ(testlib.status, 3);
    EXPECT_EQ(testlib.err.rfind("FAIL " + c.said, 0), 0u) << testlib.err;
  }
}

// The same files through checker-kattis, as a package's output validator gets them: the output on
// standard input, a feedback folder. Returns its exit status, which must be 42 or 43.
int kattis(const std::string& in, const std::string& out, const std::string& ans, const std::string& what) {
  const std::string dir = scratch("feedback", "") + ".d";  // beside the scratch files, gone with them
  std::filesystem::create_directories(dir);
  Outcome o = spawnProgram(CHECKER_KATTIS, {scratch("in", in), scratch("ans", ans), dir, "score_multiplier"},
                           scratch("out", out));
  EXPECT_TRUE(o.status == 42 || o.status == 43) << what << ": exit " << o.status;
  EXPECT_EQ(o.out + o.err, "") << what;
  EXPECT_LT(o.peakKiB, kMemoryBoundKiB) << what;
  return o.status;
}

TEST(Junk, KattisRejectsEveryJunkOutput) {
  for (const Junk& j : junkOutputs()) EXPECT_EQ(kattis(kInput, j.output, kAnswer, j.name), 43) << j.name;
  const std::string run = validRun();
  ASSERT_EQ(kattis(kInput, run, kAnswer, "whole run"), 42);
  for (std::size_t len = 0; len < run.size(); len++)
    EXPECT_EQ(kattis(kInput, run.substr(0, len), kAnswer, "prefix"), 43) << "prefix of " << len << " bytes";
  kattis(randomBytes(6, 4096), run, kAnswer, "random input");
  kattis(kInput, run, randomBytes(7, 64), "random answer");
  kattis(kInput, run, sig() + randomBytes(8, 4096), "random reference output");
  kattis(kInput, run, sig() + "\n2147483647 2147483647\n", "reference output announcing more than it has");
}

// A verdict that cannot be put at its path is no verdict: the checker says so and exits 1.
TEST(Junk, AVerdictFileThatCannotBeMadeIsReported) {
  Outcome o = runProgram(CHECKER_NOWHERE, {scratch("in", kInput), scratch("out", validRun()), scratch("ans", kAnswer)},
                         scratch("unused", ""));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "checker: cannot put the verdict (Correct, 10.000000) at /nonexistent-folder/verdict.score\n");
}
}  // namespace

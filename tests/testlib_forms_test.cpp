// The testlib program speaks exactly as a checker built on testlib does, in each of testlib's
// builds (plain, EJUDGE, CMS) and on Windows: for each outcome, its exit status, what it writes to
// standard output and standard error, and its result file plain and as XML. The forms are those a
// checker built on testlib 0.9.21 writes for the same outcome and message, held here as fixed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"

namespace {
const std::string kXml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

std::string fixture(const std::string& name, const char* file) { return fixtureDir(name) + "/" + file; }

// One outcome: the fixture that gives it (its answer replaced by a missing file for the failure)
// and testlib's forms of it.
struct Form {
  const char* outcome;
  std::string fixture;
  bool fail;
  int status, ejudgeStatus;
  std::string stderrText, resultText, xmlText;
  std::string cmsOut, cmsErr;
  int cmsStatus;
};

std::vector<Form> forms(const std::string& missing) {
  const std::string failed = "cannot read the answer file " + missing + " as a regular file";
  // The messages carry the reason after the verdict's message, as testlib checkers' own messages
  // say what they found.
  const std::string output = slurp(fixture("opening-signature-wrong", "output"));
  const std::string wrong = "Invalid signature: the output's first token is " + output.substr(0, output.find('\n')) +
                            " instead of the signature";
  const std::string partial = "Partially correct: test case 1: 3 pens, 1 beyond the reference's 2: factor 0.97^1 = 0.970000";
  return {
      {"ok", "worked-example", false, 0, 0, "ok Correct\n", "Correct",
       kXml + "<result outcome = \"accepted\">Correct</result>\n", "1.0\n", "translate:success\n", 0},
      {"wrong answer", "opening-signature-wrong", false, 1, 5, "wrong answer " + wrong + "\n", wrong,
       kXml + "<result outcome = \"wrong-answer\">" + wrong + "</result>\n", "0.0\n", "translate:wrong\n", 0},
      {"points", "subtask-3-one-pen-over", false, 7, 7, "points 9.70 " + partial + "\n", "9.70 " + partial,
       kXml + "<result outcome = \"points\" points = \"9.70\">9.70 " + partial + "</result>\n", "0.970\n",
       "translate:partial\n", 0},
      {"fail", "worked-example", true, 3, 6, "FAIL " + failed + "\n", failed,
       kXml + "<result outcome = \"fail\">" + failed + "</result>\n", "", "FAIL " + failed + "\n", 1},
  };
}

// Checks one build in testlib's plain or EJUDGE convention: standard error alone, then a result
// file plain and as XML, after which standard error only points to the file.
void checkPlain(const std::string& exe, bool ejudge, const std::string& what) {
  const std::string missing = scratch("anchor", "") + "-missing", result = scratch("result", "");
  for (const Form& f : forms(missing)) {
    SCOPED_TRACE(what + ", " + f.outcome);
    const std::string input = fixture(f.fixture, "input"), output = fixture(f.fixture, "output");
    const std::string answer = f.fail ? missing : fixture(f.fixture, "answer");
    const int status = ejudge ? f.ejudgeStatus : f.status;
    Outcome o = spawnProgram(exe, {input, output, answer});
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, f.stderrText);
    o = runProgram(exe, {input, output, answer, result}, result);
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.err, "\nSee file to check exit message\n");
    EXPECT_EQ(o.verdict, f.resultText);
    o = runProgram(exe, {input, output, answer, result, "-appes"}, result);
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.err, "\nSee file to check exit message\n");
    EXPECT_EQ(o.verdict, f.xmlText);
  }
}

TEST(TestlibForms, Plain) { checkPlain(CHECKER_TESTLIB, false, "as built"); }
TEST(TestlibForms, OneFileSource) { checkPlain(TESTLIB_SINGLE, false, "one-file source"); }
TEST(TestlibForms, Ejudge) { checkPlain(TESTLIB_EJUDGE, true, "-DEJUDGE"); }

TEST(TestlibForms, Windows) {
  if (std::string(TESTLIB_WINDOWS).empty()) GTEST_SKIP() << "MinGW-w64 or wine is missing";
  checkPlain(TESTLIB_WINDOWS, false, "windows");
  checkPlain(TESTLIB_EJUDGE_WINDOWS, true, "windows, -DEJUDGE");
}

// CMS runs its checkers as `checker INPUT CORRECT_OUTPUT USER_OUTPUT`.
TEST(TestlibForms, Cms) {
  const std::string missing = scratch("anchor", "") + "-missing";
  for (const Form& f : forms(missing)) {
    SCOPED_TRACE(f.outcome);
    Outcome o = spawnProgram(TESTLIB_CMS, {fixture(f.fixture, "input"), f.fail ? missing : fixture(f.fixture, "answer"),
                                           fixture(f.fixture, "output")});
    EXPECT_EQ(o.status, f.cmsStatus);
    EXPECT_EQ(o.out, f.cmsOut);
    EXPECT_EQ(o.err, f.cmsErr);
  }
}
}  // namespace

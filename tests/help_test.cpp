// What every program says to a person who asks it how it is used, or uses it wrongly: `--help`
// gives the usage on standard output and exit status 0; a wrong argument is named on standard error
// with a status that is no success. The judged programs answer --help only when it stands alone,
// since a judge always passes files, and never leave a verdict behind for a call that is no run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {
struct Program {
  const char* what;     // the build, for the failure messages
  std::string exe;
  const char* name;     // as the usage names it
  bool judged;          // run by a judge, with files only
  int usageStatus;      // a judged program's status for too few arguments: its judge's error
  std::string verdict;  // the verdict file it writes, if any
  const char* refusal;  // what it says of `--svg`; a judged program, of the file `--help`
};

const char kNoFile[] = "cannot read the input file --help";

std::vector<Program> programs() {
  return {
      {"checker", CHECKER_E2E, "checker", true, 1, E2E_VERDICT, kNoFile},
      {"checker, one-file source", SINGLE_E2E, "checker", true, 1, E2E_VERDICT, kNoFile},
      {"checker-kattis", CHECKER_KATTIS, "checker-kattis", true, 1, "", kNoFile},
      {"checker-kattis, one-file source", KATTIS_SINGLE, "checker-kattis", true, 1, "", kNoFile},
      {"checker-cms", CHECKER_CMS, "checker-cms", true, 1, "", kNoFile},
      {"checker-cms, one-file source", CMS_SINGLE, "checker-cms", true, 1, "", kNoFile},
      {"checker-testlib", CHECKER_TESTLIB, "checker-testlib", true, 3, "", kNoFile},
      {"checker-testlib, one-file source", TESTLIB_SINGLE, "checker-testlib", true, 3, "", kNoFile},
      {"checker-testlib for ejudge", TESTLIB_EJUDGE, "checker-testlib", true, 6, "", kNoFile},
      {"checker-testlib for CMS", TESTLIB_CMS, "checker", true, 1, "", kNoFile},
      {"explain", EXPLAIN, "explain", false, 2, "", "explain: unknown option --svg\n"},
      {"gen", GEN, "gen", false, 2, "", "gen: unknown option --svg\n"},
      {"validate", VALIDATE_EXE, "validate", false, 2, "", "validate: unexpected argument '--svg'"},
      {"mkpackages", MKPACKAGES, "mkpackages", false, 2, "", "mkpackages: unknown job --svg\n"},
  };
}

bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }
}  // namespace

TEST(Help, IsTheUsageOnStandardOutputWithStatusZero) {
  for (const Program& p : programs()) {
    if (!p.verdict.empty()) std::remove(p.verdict.c_str());
    const Outcome o = spawnProgram(p.exe, {"--help"});
    EXPECT_EQ(o.status, 0) << p.what << ": " << o.err;
    EXPECT_TRUE(startsWith(o.out, std::string("usage: ") + p.name + " ")) << p.what << ": " << o.out;
    // More than the one line of a usage error: what the program is for.
    EXPECT_GT(std::count(o.out.begin(), o.out.end(), '\n'), 1) << p.what << ": " << o.out;
    EXPECT_EQ(o.err, "") << p.what;
    if (!p.verdict.empty()) {
      EXPECT_EQ(slurp(p.verdict), "") << p.what << ": --help is no run";
    }
  }
}

// Called with no arguments, a judged program says how it is used, as its judge's error; a stale
// verdict does not stay behind to be taken for this call's.
TEST(Help, AJudgedProgramWithoutFilesSaysItsUsageAndFails) {
  for (const Program& p : programs()) {
    if (!p.judged) continue;
    const Outcome o = p.verdict.empty() ? spawnProgram(p.exe, {}) : runProgram(p.exe, {}, p.verdict);
    EXPECT_EQ(o.status, p.usageStatus) << p.what << ": " << o.err;
    EXPECT_NE(o.err.find(std::string("usage: ") + p.name + " "), std::string::npos) << p.what << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << p.what << ": " << o.err;
    EXPECT_EQ(o.out, "") << p.what;
    EXPECT_EQ(o.verdict, "") << p.what;
  }
}

// Beside other arguments --help is a file name to a judged program, and a judge's file that cannot
// be read is the judge's failure, named; the other programs name the option they do not know.
TEST(Help, AWrongArgumentIsNamed) {
  for (const Program& p : programs()) {
    const std::vector<std::string> args = p.judged ? std::vector<std::string>{"--help", "x", "y"} : std::vector<std::string>{"--svg"};
    const Outcome o = p.verdict.empty() ? spawnProgram(p.exe, args) : runProgram(p.exe, args, p.verdict);
    EXPECT_NE(o.status, 0) << p.what;
    EXPECT_EQ(o.status, p.judged ? p.usageStatus : 2) << p.what << ": " << o.err;
    EXPECT_NE(o.err.find(p.refusal), std::string::npos) << p.what << ": " << o.err;
    EXPECT_EQ(o.out, "") << p.what;
    EXPECT_EQ(o.verdict, "") << p.what;
  }
}

// An option without its value, or with one it cannot take, is named with what is wrong with it.
TEST(Help, AWrongValueIsNamed) {
  const struct Case {
    std::string exe;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {EXPLAIN, {"a", "b", "c", "--dot"}, "explain: --dot needs a file\n"},
      {EXPLAIN, {"--html"}, "explain: --html needs a file\n"},
      {EXPLAIN, {"a", "b"}, "explain: 2 files given, three needed\n"},
      {GEN, {"--n"}, "gen: --n needs a value\n"},
      {GEN, {"--n", "zero", "dir"}, "gen: bad value for --n: zero\n"},
      {GEN, {"--fault", "smudge", "dir"}, "gen: bad value for --fault: smudge\n"},
      {MKPACKAGES, {"statement", "--example"}, "mkpackages: --example needs a value\n"},
      {MKPACKAGES, {"statement", "out.html"}, "mkpackages statement: missing --example, --signature, --tell-signature\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = spawnProgram(c.exe, c.args);
    EXPECT_EQ(o.status, 2) << c.said;
    EXPECT_TRUE(startsWith(o.err, c.said)) << c.said << o.err;
    EXPECT_EQ(o.out, "") << c.said;
  }
}

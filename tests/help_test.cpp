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
};

std::vector<Program> programs() {
  return {
      {"checker", CHECKER_E2E, "checker", true, 1, E2E_VERDICT},
      {"checker, one-file source", SINGLE_E2E, "checker", true, 1, E2E_VERDICT},
      {"checker-kattis", CHECKER_KATTIS, "checker-kattis", true, 1, ""},
      {"checker-kattis, one-file source", KATTIS_SINGLE, "checker-kattis", true, 1, ""},
      {"checker-cms", CHECKER_CMS, "checker-cms", true, 1, ""},
      {"checker-cms, one-file source", CMS_SINGLE, "checker-cms", true, 1, ""},
      {"checker-testlib", CHECKER_TESTLIB, "checker-testlib", true, 3, ""},
      {"checker-testlib, one-file source", TESTLIB_SINGLE, "checker-testlib", true, 3, ""},
      {"checker-testlib for ejudge", TESTLIB_EJUDGE, "checker-testlib", true, 6, ""},
      {"checker-testlib for CMS", TESTLIB_CMS, "checker", true, 1, ""},
      {"explain", EXPLAIN, "explain", false, 2, ""},
      {"gen", GEN, "gen", false, 2, ""},
      {"validate", VALIDATE_EXE, "validate", false, 2, ""},
      {"mkpackages", MKPACKAGES, "mkpackages", false, 2, ""},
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
    EXPECT_NE(o.err.find(args[0]), std::string::npos) << p.what << ": " << o.err;
    EXPECT_EQ(o.out, "") << p.what;
    EXPECT_EQ(o.verdict, "") << p.what;
    if (!p.judged) {
      EXPECT_TRUE(startsWith(o.err, std::string(p.name) + ": ")) << p.what << ": " << o.err;
    }
  }
}

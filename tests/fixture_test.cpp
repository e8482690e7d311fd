// The fixture table, end to end: each folder of tests/fixtures is one run of the judged program.
#include <gtest/gtest.h>

#include "tests/harness.h"

// Runs each fixture through two programs and once in process, holding all three to the same
// expected file.
class FixtureTable : public testing::TestWithParam<Fixture> {};

TEST_P(FixtureTable, ProgramWritesExpectedVerdictSilently) {
  const Fixture& f = GetParam();
  Outcome o = runProgram(CHECKER_E2E, {f.dir + "/input", f.dir + "/output", f.dir + "/answer"},
                         E2E_VERDICT);
  // Zero also where the fixture expects a rejection: the verdict travels in the file, not in the
  // status.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.verdict, slurp(f.dir + "/expected"));
}

TEST_P(FixtureTable, OneFileSourceAgrees) {
  const Fixture& f = GetParam();
  Outcome o = runProgram(SINGLE_E2E, {f.dir + "/input", f.dir + "/output", f.dir + "/answer"}, E2E_VERDICT);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "");
  EXPECT_EQ(o.verdict, slurp(f.dir + "/expected"));
}

TEST_P(FixtureTable, InProcessRunAgrees) {
  const Fixture& f = GetParam();
  Lines v = checkFiles(f.dir + "/input", f.dir + "/output", f.dir + "/answer");
  // The fields carry no newlines, so both are added to match the file's two lines.
  EXPECT_EQ(v.message + "\n" + v.score + "\n", slurp(f.dir + "/expected"));
}

// GoogleTest allows no hyphens in these names, and folders such as worked-example have them.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTable, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& i) { return testName(i.param.name); });

// Scoring of subtask 4 by step count, on runs too long for fixture folders: every step moves the
// one pen's ends together along the tree 1-2, which changes nothing and still counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"

namespace {
struct TestCase {
  int m;
  bool reached;
};

struct ScoreCase {
  const char* name;
  std::vector<TestCase> cases;
  const char* message;
  const char* score;
};

// Each test has the tree 1-2 on two nodes. Its target is 2-1 when it is to be reached, otherwise
// 1-1, a loop that no tree holds.
Lines runSubtask4(const std::vector<TestCase>& cases) {
  std::string in = "x 4 " + std::to_string(cases.size()) + "\n", out = sig() + "\n", ans;
  for (const TestCase& c : cases) {
    in += c.reached ? "2\n1 2\n2 1\n" : "2\n1 2\n1 1\n";
    out += "1 " + std::to_string(c.m) + "\n1\n";
    // The pen starts at 1, so an even s takes both ends to 2 and an odd s takes them back to 1.
    for (int s = 0; s < c.m; s++) out += s % 2 == 0 ? "1 2 2\n" : "1 1 1\n";
    ans += "1\n";
  }
  return checkTexts(in, out + sig() + "\n", ans);
}

// The scores follow 1.081081 + 8.918919 * 0.99^b, where b counts the started blocks of 2000 steps
// beyond 10000: 12001 steps give b = 2, and 8.918919 * 0.9801 + 1.081081 = 9.822514. With several
// tests the largest b decides, and one missed target leaves the first term alone.
const ScoreCase kScores[] = {
    {"at the allowance", {{10000, true}}, "Correct", "10.000000"},
    {"one step beyond", {{10001, true}}, "Partially correct", "9.910811"},
    {"end of the first block", {{12000, true}}, "Partially correct", "9.910811"},
    {"start of the second block", {{12001, true}}, "Partially correct", "9.822514"},
    {"end of the second block", {{14000, true}}, "Partially correct", "9.822514"},
    {"ten blocks", {{30000, true}}, "Partially correct", "9.147191"},
    {"most steps", {{100004, true}}, "Partially correct", "6.698427"},
    {"lowest factor decides", {{10001, true}, {30000, true}, {5, true}}, "Partially correct", "9.147191"},
    {"missed target scores the pens alone", {{30000, false}}, "Partially correct", "1.081081"},
    {"missed target does not stop the run", {{3, false}, {10001, true}}, "Partially correct", "1.081081"},
};

class Subtask4Steps : public testing::TestWithParam<ScoreCase> {};

TEST_P(Subtask4Steps, ScoreFollowsTheStepCount) {
  Lines v = runSubtask4(GetParam().cases);
  // Both are compared as text, so a score must agree in all six decimals.
  EXPECT_EQ(v.message, GetParam().message);
  EXPECT_EQ(v.score, GetParam().score);
}

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, Subtask4Steps, testing::ValuesIn(kScores),
                         [](const testing::TestParamInfo<ScoreCase>& i) { return testName(i.param.name); });
}  // namespace

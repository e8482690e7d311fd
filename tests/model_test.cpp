// The checker against the independent model on generated runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "tests/harness.h"
#include "tests/model.h"
#include "timeline/timeline.h"
#include "gen/gen.h"

namespace {
TEST(Model, AgreesOnThousandsOfGeneratedRuns) {
  std::map<std::string, int> seen;
  for (std::uint64_t seed = 1; seed <= 4000; seed++) {
    GenPlan plan = drawPlan(seed);
    Triple t = generate(plan);
    Expected want = model(t);
    Lines got = checkTexts(t.input, t.output, t.answer);
    ASSERT_EQ(got.message + "\n" + got.score + "\n", want.lines) << describe(plan) << ", " << want.why;
    seen[want.why]++;
  }
  // The runs must have reached every kind of verdict, cycles that heal again among them.
  for (const char* why : {"opening signature", "counts", "start node", "step range", "drawing rule",
                          "erasing rule", "missed target", "cycle", "cycle, then a tree", "pen count",
                          "closing signature", "correct", "partial"})
    EXPECT_GE(seen[why], 5) << why;
}

TEST(Model, GeneratedValidRunsPassAtEveryTableLimit) {
  for (int n : {1, 2, 3, 204})
    for (int k : {1, 404}) {
      GenPlan plan;
      plan.n = n;
      plan.k = k;
      plan.m = 500;
      plan.T = 2;
      plan.seed = static_cast<std::uint64_t>(n * 1000 + k);
      Triple t = generate(plan);
      Lines got = checkTexts(t.input, t.output, t.answer);
      EXPECT_EQ(got.message, "Correct") << describe(plan);
      EXPECT_EQ(model(t).lines, got.message + "\n" + got.score + "\n") << describe(plan);
    }
}

// The run that files the most records: n = 204, the most steps, and every lifetime about as long as
// the average can be (n-1 moments), starting at every moment. The path turns like a conveyor: in a
// phase of n steps over the path l0..l(n-1), with both pen ends starting on l0, step 1 draws l0-l(n-1)
// and erases l0-l1, step j draws l(j-2)-l(j-1) and erases l(j-1)-l(j), and step n draws l(n-2)-l0 and
// erases l(n-1)-l0, leaving the path l0, l(n-2), ..., l1, l(n-1) with both ends on l0 again.
TEST(Capacity, LongestRunWithTheMostRecordsIsAccepted) {
  const int n = 204, m = kMaxSteps;
  std::vector<int> path(static_cast<std::size_t>(n));
  std::iota(path.begin(), path.end(), 1);
  std::set<Pair> g;
  std::ostringstream in, out;
  in << "pens 1 1\n" << n << "\n";
  for (int j = 0; j + 1 < n; j++) {
    in << path[static_cast<std::size_t>(j)] << " " << path[static_cast<std::size_t>(j + 1)] << "\n";
    g.insert(norm(path[static_cast<std::size_t>(j)], path[static_cast<std::size_t>(j + 1)]));
  }
  out << sig() << "\n1 " << m << "\n" << path[0] << "\n";
  int p = path[0], q = path[0];
  for (int s = 0; s < m; s++) {
    auto l = [&](int j) { return path[static_cast<std::size_t>(j)]; };
    int j = s % n + 1, x, y;
    if (j == 1)
      x = l(n - 1), y = l(1);
    else if (j < n)
      x = l(j - 1), y = l(j);
    else
      x = y = l(0);
    ASSERT_EQ(g.count(norm(p, x)), 0u);
    ASSERT_EQ(g.count(norm(q, y)), 1u);
    g.insert(norm(p, x));
    g.erase(norm(q, y));
    p = x;
    q = y;
    out << "1 " << x << " " << y << "\n";
    if (j == n) std::reverse(path.begin() + 1, path.end() - 1);
  }
  for (auto [u, v] : g) in << v << " " << u << "\n";
  out << sig() << "\n";
  Lines got = checkTexts(in.str(), out.str(), "1\n");
  EXPECT_EQ(got.message, "Correct");
  EXPECT_FALSE(full);
  EXPECT_LT(num, kRecords - 1);
  RecordProperty("records", num);
}
}  // namespace

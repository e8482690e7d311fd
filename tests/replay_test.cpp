// The step rule, one row per case: the graph and the pen before, the step, and what it leaves.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "replay/replay.h"
#include "tests/harness.h"
#include "timeline/timeline.h"

namespace {
using Edge = std::tuple<int, int, int>;  // a < b, birth

// Rows are filled by position, so the order of these fields must stay the one in which kSteps
// writes them.
struct StepCase {
  const char* name;
  std::vector<Edge> before;
  int p, q;           // pen 1's drawing and erasing end
  int s, i, x, y;     // the step
  bool passes;
  int pAfter, qAfter;
  std::vector<Edge> after;
};

// Scans the pairs up to kMaxNodes rather than just the five nodes in use, so a stray edge shows as
// well. The result is ordered by a, then b, and vectors compare in order, so a row must list its
// edges the same way.
std::vector<Edge> edges() {
  std::vector<Edge> all;
  for (int a = 1; a <= kMaxNodes; a++)
    for (int b = a + 1; b <= kMaxNodes; b++)
      if (vis[a][b] != 0) all.emplace_back(a, b, vis[a][b]);
  return all;
}

// Moments at which each edge was filed in the timeline, collected by walking the whole tree.
void collect(int j, int l, int r, std::map<std::pair<int, int>, std::vector<int>>& out) {
  // Index 0 ends a node's list. An entry holds for the node's whole range l to r, so it counts for
  // each moment in it; an edge filed twice would show its moments twice.
  for (int k = hd[j]; k != 0; k = e[k].next)
    for (int t = l; t <= r; t++) out[{e[k].u, e[k].v}].push_back(t);
  if (l == r) return;
  int mid = (l + r) / 2;
  collect(2 * j, l, mid, out);
  collect(2 * j + 1, mid + 1, r, out);
}

// An edge drawn by step s is born at s + 1: step 4 leaves {1, 3, 5}. Drawing comes before erasing,
// so a step that fails at its erasing end keeps the moved drawing end and the new edge, while one
// refused for its indices or its drawing changes nothing.
const StepCase kSteps[] = {
    {"ends together travel", {{1, 2, 1}}, 3, 3, 1, 1, 5, 5, true, 5, 5, {{1, 2, 1}}},
    {"ends together stay", {{1, 2, 1}}, 3, 3, 1, 1, 3, 3, true, 3, 3, {{1, 2, 1}}},
    {"ends swap", {{1, 2, 1}}, 2, 4, 1, 1, 4, 2, true, 4, 2, {{1, 2, 1}}},
    {"separate ends stay", {{2, 4, 1}}, 2, 4, 1, 1, 2, 4, false, 2, 4, {{2, 4, 1}}},
    {"drawing end stays", {{1, 2, 1}}, 1, 1, 1, 1, 1, 2, false, 1, 1, {{1, 2, 1}}},
    {"draws an existing edge before erasing is examined", {{1, 2, 1}, {1, 3, 1}}, 1, 1, 1, 1, 2, 3,
     false, 1, 1, {{1, 2, 1}, {1, 3, 1}}},
    {"erasing end stays", {{1, 2, 1}}, 1, 1, 1, 1, 3, 1, false, 3, 1, {{1, 2, 1}, {1, 3, 2}}},
    {"erases a pair that is no edge", {{1, 2, 1}}, 1, 1, 1, 1, 3, 4, false, 3, 1,
     {{1, 2, 1}, {1, 3, 2}}},
    {"draws and erases", {{1, 2, 1}}, 1, 1, 4, 1, 3, 2, true, 3, 2, {{1, 3, 5}}},
    {"erases an edge drawn by an earlier step", {{1, 2, 1}, {2, 3, 3}}, 2, 2, 5, 1, 4, 3, true, 4,
     3, {{1, 2, 1}, {2, 4, 6}}},
    {"pen index zero", {{1, 2, 1}}, 1, 1, 1, 0, 3, 2, false, 1, 1, {{1, 2, 1}}},
    {"pen index beyond k", {{1, 2, 1}}, 1, 1, 1, 2, 3, 3, false, 1, 1, {{1, 2, 1}}},
    {"drawing node zero", {{1, 2, 1}}, 1, 1, 1, 1, 0, 2, false, 1, 1, {{1, 2, 1}}},
    {"erasing node beyond n", {{1, 2, 1}}, 1, 1, 1, 1, 3, 6, false, 1, 1, {{1, 2, 1}}},
    {"shortcut to a node beyond n", {{1, 2, 1}}, 3, 3, 1, 1, 6, 6, false, 3, 3, {{1, 2, 1}}},
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepRule : public testing::TestWithParam<StepCase> {};

TEST_P(StepRule, PassesOrFailsAndLeavesTheState) {
  const StepCase& c = GetParam();
  clearEdges();
  m = 9;
  begin(5);
  pens(1);
  init(5);
  // Fills only the half with a < b, which is the half edges() reads.
  for (auto [a, b, t] : c.before) vis[a][b] = t;
  pen[1] = c.p;
  era[1] = c.q;
  EXPECT_EQ(step(c.s, c.i, c.x, c.y), c.passes ? 1 : 0);
  EXPECT_EQ(pen[1], c.pAfter);
  EXPECT_EQ(era[1], c.qAfter);
  EXPECT_EQ(edges(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepRule, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<StepCase>& i) { return testName(i.param.name); });

TEST(StepRule, ErasedEdgeIsFiledUpToTheMomentBeforeItsStep) {
  clearEdges();
  m = 9;
  begin(5);
  pens(1);
  init(5);
  vis[1][2] = 1;
  vis[2][3] = 3;
  pen[1] = era[1] = 2;
  // Draws 2-4 and erases 2-3, which was born at 3 and so is filed for moments 3 to 5. The edges
  // still alive, 1-2 and 2-4, are not filed yet.
  ASSERT_EQ(step(5, 1, 4, 3), 1);
  std::map<std::pair<int, int>, std::vector<int>> filed;
  collect(1, 1, m + 1, filed);
  EXPECT_EQ(filed, (std::map<std::pair<int, int>, std::vector<int>>{{{2, 3}, {3, 4, 5}}}));
}

TEST(TargetMatch, FilesMatchedEdgesToTheFinalMomentAndMissesClearReached) {
  clearEdges();
  m = 3;
  begin(4);
  init(4);
  vis[1][2] = 1;
  vis[2][3] = 2;
  vis[3][4] = 4;
  reached = true;
  // The ends may come in either order: this call takes 1-2, so the same pair finds no edge the
  // next time.
  matchTarget(2, 1);
  EXPECT_TRUE(reached);
  matchTarget(2, 1);  // listed twice
  EXPECT_FALSE(reached);
  reached = true;
  matchTarget(3, 3);
  EXPECT_FALSE(reached);
  reached = true;
  matchTarget(0, 3);
  matchTarget(3, 205);
  EXPECT_FALSE(reached);
  flushEdges();
  EXPECT_TRUE(edges().empty());
  std::map<std::pair<int, int>, std::vector<int>> filed;
  collect(1, 1, m + 1, filed);
  // With m = 3 the final moment is 4. The edge 1-2 is filed once despite the second call; 3-4 was
  // born at 4 and so is there for that moment alone.
  EXPECT_EQ(filed, (std::map<std::pair<int, int>, std::vector<int>>{
                       {{1, 2}, {1, 2, 3, 4}}, {{2, 3}, {2, 3, 4}}, {{3, 4}, {4}}}));
}
}  // namespace

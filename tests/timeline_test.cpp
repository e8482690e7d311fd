// The segment tree of lifetimes, the rollback union-find and the walk that joins them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "timeline/timeline.h"

namespace {
std::vector<std::pair<int, int>> list(int j) {
  std::vector<std::pair<int, int>> all;
  for (int k = hd[j]; k != 0; k = e[k].next) all.emplace_back(e[k].u, e[k].v);
  return all;
}

using Nodes = std::vector<int>;

// Nodes in which one lifetime of the timeline [1, 5] is filed, in filing order.
Nodes filedIn(int ql, int qr) {
  m = 4;
  init(5);
  insert(1, 1, m + 1, ql, qr, 1, 2);
  Nodes at(static_cast<std::size_t>(num) + 1);
  for (int j = 1; j < 16; j++)
    for (int k = hd[j]; k != 0; k = e[k].next) at[static_cast<std::size_t>(k)] = j;
  return Nodes(at.begin() + 1, at.end());
}

TEST(Timeline, SplitsLifetimesOverTheCoveringNodes) {
  EXPECT_EQ(filedIn(1, 5), Nodes{1});
  EXPECT_EQ(filedIn(1, 3), Nodes{2});
  EXPECT_EQ(filedIn(4, 4), Nodes{6});
  EXPECT_EQ(filedIn(2, 3), (Nodes{9, 5}));
  EXPECT_EQ(filedIn(1, 2), Nodes{4});
  EXPECT_EQ(filedIn(2, 5), (Nodes{9, 5, 3}));
  for (int t = 1; t <= 5; t++) EXPECT_EQ(filedIn(t, t).size(), 1u) << t;
}

// The filing rule written as the plain recursion, to hold the walk in `insert` to it.
void fileRecursively(int j, int l, int r, int ql, int qr, std::vector<int>& nodes) {
  if (ql <= l && r <= qr) {
    nodes.push_back(j);
    return;
  }
  int mid = (l + r) >> 1;
  if (ql <= mid) fileRecursively(2 * j, l, mid, ql, qr, nodes);
  if (qr > mid) fileRecursively(2 * j + 1, mid + 1, r, ql, qr, nodes);
}

std::vector<int> treeNodes(int j, int l, int r) {
  std::vector<int> all{j};
  if (l == r) return all;
  int mid = (l + r) >> 1;
  for (int c : treeNodes(2 * j, l, mid)) all.push_back(c);
  for (int c : treeNodes(2 * j + 1, mid + 1, r)) all.push_back(c);
  return all;
}

TEST(Timeline, FilesEveryLifetimeInTheNodesAndOrderOfTheRecursion) {
  for (int moments : {1, 2, 3, 5, 8, 13, 31, 32, 33, 64, 100}) {
    m = moments - 1;
    for (int ql = 1; ql <= moments; ql++)
      for (int qr = ql; qr <= moments; qr++) {
        init(1);
        insert(1, 1, moments, ql, qr, 1, 2);
        std::vector<int> want, got(static_cast<std::size_t>(num));
        fileRecursively(1, 1, moments, ql, qr, want);
        for (int j : treeNodes(1, 1, moments))
          for (int k = hd[j]; k != 0; k = e[k].next) got[static_cast<std::size_t>(k - 1)] = j;
        ASSERT_EQ(got, want) << "moments " << moments << " lifetime [" << ql << ", " << qr << "]";
      }
  }
}

TEST(Timeline, ListsAreNewestFirstAndResetByInit) {
  m = 4;
  init(5);
  insert(1, 1, 5, 1, 5, 1, 2);
  insert(1, 1, 5, 1, 5, 3, 4);
  EXPECT_EQ(list(1), (std::vector<std::pair<int, int>>{{3, 4}, {1, 2}}));
  init(5);
  EXPECT_EQ(num, 0);
  EXPECT_TRUE(list(1).empty());
}

TEST(Timeline, SingleMomentTimelineHasOnlyTheRoot) {
  m = 0;
  init(3);
  insert(1, 1, 1, 1, 1, 1, 2);
  insert(1, 1, 1, 1, 1, 2, 3);
  EXPECT_EQ(num, 2);
  EXPECT_EQ(list(1).size(), 2u);
  EXPECT_EQ(check(1, 1, 1), 1);
  insert(1, 1, 1, 1, 1, 1, 3);
  EXPECT_EQ(check(1, 1, 1), 0);
}

TEST(Timeline, NodeNumbersOfTheLongestTimelineFitTheHeads) {
  std::vector<int> all = treeNodes(1, 1, kMaxSteps + 1);
  EXPECT_LT(*std::max_element(all.begin(), all.end()), kHeads);
}

TEST(Timeline, FullPoolRefusesInsteadOfWritingPastItsEnd) {
  m = 9;
  init(3);
  num = kRecords - 2;  // as if the pool had been filled
  insert(1, 1, 10, 1, 10, 1, 2);
  EXPECT_FALSE(full);
  EXPECT_EQ(num, kRecords - 1);
  insert(1, 1, 10, 1, 10, 2, 3);
  EXPECT_TRUE(full);
  EXPECT_EQ(num, kRecords - 1);
  EXPECT_EQ(check(1, 1, 10), 0);
  init(3);
  EXPECT_FALSE(full);
}

TEST(UnionFind, TieGoesBelowTheSecondAndSizesDecide) {
  initdisjoint(8);
  EXPECT_EQ(link(1, 1), 0);
  EXPECT_EQ(tp, 0);
  EXPECT_EQ(link(1, 2), 1);
  EXPECT_EQ(pa[1], 2);
  EXPECT_EQ(st[1], 1);
  EXPECT_EQ(sz[2], 2);
  EXPECT_EQ(link(1, 2), 0);

  initdisjoint(8);
  link(4, 5);
  link(6, 5);  // root 5 holds 4, 5, 6
  ASSERT_EQ(sz[5], 3);
  EXPECT_EQ(link(5, 7), 1);
  EXPECT_EQ(pa[7], 5);
  initdisjoint(8);
  link(4, 5);
  link(6, 5);
  EXPECT_EQ(link(7, 5), 1);
  EXPECT_EQ(pa[7], 5);
  EXPECT_EQ(sz[5], 4);
}

TEST(UnionFind, UniteNamesTheAttachedRootAndLinkIsUniteOfTheRoots) {
  initdisjoint(8);
  ASSERT_EQ(link(1, 2), 1);
  ASSERT_EQ(link(3, 2), 1);  // root 2 holds 1, 2, 3
  ASSERT_EQ(link(4, 5), 1);  // root 5 holds 4, 5
  ASSERT_EQ(link(4, 1), 1);  // root 5 goes below root 2: 4 is two hops from 2
  EXPECT_EQ(root(4), 2);
  EXPECT_EQ(root(2), 2);
  EXPECT_EQ(root(6), 6);
  EXPECT_EQ(unite(2, 2), 0);
  EXPECT_EQ(tp, 4);
  EXPECT_EQ(unite(6, 7), 6);  // a tie: the first goes below
  EXPECT_EQ(pa[6], 7);
  EXPECT_EQ(unite(7, 2), 7);  // the smaller set goes below, whichever argument it is
  EXPECT_EQ(pa[7], 2);
  EXPECT_EQ(sz[2], 7);
  EXPECT_EQ(st[tp], 7);
  // Deeper than the hops taken untested: ties between equal halves put 1 four hops below 16.
  initdisjoint(16);
  for (int half = 1; half < 16; half *= 2)
    for (int b = 0; b < 16; b += 2 * half) ASSERT_EQ(link(b + half, b + 2 * half), 1);
  EXPECT_EQ(pa[1], 2);
  EXPECT_EQ(pa[2], 4);
  EXPECT_EQ(pa[4], 8);
  EXPECT_EQ(pa[8], 16);
  for (int x = 1; x <= 16; x++) EXPECT_EQ(root(x), 16) << x;
}

TEST(UnionFind, RollbackUndoesNewestJoinsFirst) {
  initdisjoint(6);
  link(1, 2);
  link(3, 4);
  link(2, 4);  // joins root 2 below root 4: sizes 2 and 2
  ASSERT_EQ(tp, 3);
  ASSERT_EQ(sz[4], 4);
  rollback(3);
  EXPECT_EQ(tp, 3);
  rollback(1);
  EXPECT_EQ(tp, 1);
  EXPECT_EQ(pa[2], 2);
  EXPECT_EQ(pa[3], 3);
  EXPECT_EQ(sz[4], 1);
  EXPECT_EQ(sz[2], 2);
  EXPECT_EQ(pa[1], 2);
  EXPECT_EQ(link(2, 4), 1);
  rollback(0);
  for (int x = 1; x <= 6; x++) EXPECT_EQ(pa[x], x);
}

// The walk written as the plain recursion with one link per record, to hold `check` to it.
int recurse(int j, int l, int r, int& at) {
  int saved = tp;
  for (int k = hd[j]; k != 0; k = e[k].next)
    if (!link(e[k].u, e[k].v)) {
      at = l;
      return 0;
    }
  if (l < r) {
    int mid = (l + r) >> 1;
    if (!recurse(2 * j, l, mid, at) || !recurse(2 * j + 1, mid + 1, r, at)) return 0;
  }
  rollback(saved);
  return 1;
}

// What a walk leaves behind: its result, the moment of the cycle, and the whole union-find, whose
// outstanding joins after a cycle show which joins were made and in which order.
std::vector<int> after(int result, int at, int nodes) {
  std::vector<int> all{result, at, tp};
  for (int h = 1; h <= tp; h++) all.push_back(st[h]);
  for (int x = 1; x <= nodes; x++) {
    all.push_back(pa[x]);
    all.push_back(sz[x]);
  }
  return all;
}

TEST(TreeCheck, JoinsUndoesAndStopsAsTheRecursionWithLink) {
  std::mt19937 rnd(5);
  int passed = 0, failed = 0;
  for (int run = 0; run < 3000; run++) {
    int nodes = 2 + static_cast<int>(rnd() % 14), moments = 1 + static_cast<int>(rnd() % 120);
    // Few lifetimes leave most runs a forest throughout; many close cycles at varying depths.
    const unsigned spread = static_cast<unsigned>(run % 2 == 0 ? nodes : 4 * nodes);
    int lifetimes = static_cast<int>(rnd() % spread);
    struct Life {
      int ql, qr, u, v;
    };
    std::vector<Life> all;
    for (int i = 0; i < lifetimes; i++) {
      int a = 1 + static_cast<int>(rnd() % static_cast<unsigned>(moments));
      int b = 1 + static_cast<int>(rnd() % static_cast<unsigned>(moments));
      int u = 1 + static_cast<int>(rnd() % static_cast<unsigned>(nodes));
      int v = 1 + static_cast<int>(rnd() % static_cast<unsigned>(nodes - 1));
      if (v >= u) v++;
      // Long lifetimes fill the upper nodes' lists, where one list holds many records.
      if (rnd() % 3 == 0) a = 1, b = moments;
      all.push_back({std::min(a, b), std::max(a, b), std::min(u, v), std::max(u, v)});
    }
    m = moments - 1;
    auto file = [&] {
      init(nodes);
      for (const Life& t : all) insert(1, 1, moments, t.ql, t.qr, t.u, t.v);
    };
    file();
    int at = 0;
    int want = recurse(1, 1, moments, at);
    std::vector<int> expected = after(want, at, nodes);
    file();
    cyc = 0;
    int got = check(1, 1, moments);
    ASSERT_EQ(after(got, got ? 0 : cyc, nodes), expected) << "run " << run;
    (want ? passed : failed)++;
  }
  EXPECT_GT(passed, 500);
  EXPECT_GT(failed, 500);
}

TEST(TreeCheck, FindsACycleAtOneIntermediateMomentOnly) {
  // Moments 1..4 over the path 1-2-3-4: at moment 3 the edge 1-3 closes the cycle 1-2-3.
  m = 3;
  init(4);
  insert(1, 1, 4, 1, 4, 1, 2);
  insert(1, 1, 4, 1, 4, 2, 3);
  insert(1, 1, 4, 1, 2, 3, 4);
  insert(1, 1, 4, 3, 3, 1, 3);
  EXPECT_EQ(check(1, 1, 4), 0);

  init(4);
  insert(1, 1, 4, 1, 4, 1, 2);
  insert(1, 1, 4, 1, 4, 2, 3);
  insert(1, 1, 4, 1, 2, 3, 4);
  insert(1, 1, 4, 3, 4, 1, 4);
  EXPECT_EQ(check(1, 1, 4), 1);
  EXPECT_EQ(tp, 0);
}

TEST(TreeCheck, SingleNodeWithoutEdgesPasses) {
  m = 0;
  init(1);
  EXPECT_EQ(check(1, 1, 1), 1);
}
}  // namespace

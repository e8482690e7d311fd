// The segment tree of lifetimes, the rollback union-find and the walk that joins them.
#include <gtest/gtest.h>

#include <algorithm>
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

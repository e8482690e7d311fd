// The tree check over time: every edge lifetime is filed in a segment tree over the moments of the
// test case, and a depth-first walk with a rollback union-find proves that no moment's graph holds
// a cycle.
#pragma once

#include "checker/checker.h"

// Segment tree over the moments 1..m+1 in heap numbering: node j covering [l, r] has the children
// 2j over [l, mid] and 2j+1 over [mid+1, r]. Node numbers stay below 4 (m+1).
constexpr int kHeads = 4 * (kMaxSteps + 1);
// Records for the lifetimes of one test case; see timeline/segtree.cpp for why this suffices.
constexpr int kRecords = 2000100;

struct Rec {
  int u, v;  // the edge, u < v
  int next;  // next record of the same node's list, 0 at the end
};
extern int hd[kHeads];   // first record of each node's list, newest first; 0 when empty
extern Rec e[kRecords];  // record pool; index 0 stays unused, since 0 means none
extern int num;          // records in use: e[1..num]
extern bool full;        // a lifetime did not fit in the pool; the check then refuses the run

// Empties the lists of node j, covering [l, r], and of every node below it.
void initseg(int j, int l, int r);
// Pushes the edge u-v onto the front of node j's list.
void qwq(int j, int u, int v);
// Files the lifetime [ql, qr] of the edge u-v below node j, which covers [l, r]; callers start at
// the root: insert(1, 1, m+1, ...). Requires 1 <= ql <= qr <= m+1.
void insert(int j, int l, int r, int ql, int qr, int u, int v);

// Rollback union-find over the nodes 1..204: pa is the parent (a root is its own), sz the size of
// a root's set, or for an attached root the size it had when attached; st[1..tp] are the attached
// roots, oldest first, so that joins can be undone in reverse order.
extern int pa[kMaxNodes + 1], sz[kMaxNodes + 1], st[kMaxNodes + 1];
extern int tp;

// Makes every node 1..n a set of its own and empties the undo stack.
void initdisjoint(int n);
// Joins the sets of u and v: 1, or 0 when they are already one set (nothing changes). On a tie
// the set of u goes below the set of v. The same as unite(root(u), root(v)).
int link(int u, int v);
// The root of x's set, found without shortening the path.
int root(int x);
// The join of link for two roots ru and rv of the forest as it is: the root that went below the
// other (which then is ru ^ rv ^ it), or 0 when ru = rv (nothing changes).
int unite(int ru, int rv);
// Undoes joins until the stack height is t.
void rollback(int t);

// Resets the timeline for the moments 1..m+1 and the union-find for the nodes 1..n; m must be set.
void init(int n);
// 1 when every moment in [l, r] holds a forest, given the edges of node j's ancestors already
// joined; 0 at the first cycle. The run calls check(1, 1, m+1).
int check(int j, int l, int r);
// The moment at which check found a cycle: the first moment whose graph holds one.
extern int cyc;

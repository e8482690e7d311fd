#include "timeline/timeline.h"

// Why kRecords records suffice for every run with n <= 204. A lifetime of length L is filed in at
// most 2 log2(L) + 1 nodes (measured over every position of every L up to 600 in the timeline of
// 100,005 moments, and at L = 600 x 2^j beyond; the excess only shrinks as L grows). Every moment
// holds at most n-1 = 203 edges, so the lifetimes' lengths add up to at most 203 x 100,005; there
// are at most 203 + 100,004 lifetimes (the initial edges and one per drawn edge). The bound is
// concave, so the records are most when all lifetimes are equally long:
// 100,207 x (2 log2(203 x 100,005 / 100,207) + 1) < 1,636,000 < kRecords - 1.
// Only an input with more than 204 nodes can offer more edges; `full` then refuses the run.

int hd[kHeads];
Rec e[kRecords];
int num;
bool full;

void initseg(int j, int l, int r) {
  hd[j] = 0;
  if (l == r) return;
  int mid = (l + r) >> 1;
  initseg(2 * j, l, mid);
  initseg(2 * j + 1, mid + 1, r);
}

void qwq(int j, int u, int v) {
  if (num == kRecords - 1) {
    full = true;
    return;
  }
  num++;
  e[num] = {u, v, hd[j]};
  hd[j] = num;
}

// c ? a : b for c in {0, 1}, by arithmetic, which the compiler keeps free of branches.
static inline int pick(int c, int a, int b) { return b ^ ((a ^ b) & -c); }

// The same filing as the plain recursion (file the node when the lifetime covers it, else the left
// child's part, then the right child's), walked without calls: down to the node where the lifetime
// splits, then along its two borders. Records come out in the recursion's order, earliest moments
// first. The way down and the right border follow qr, which the run moves on by about one step
// from one lifetime to the next, so their turns repeat and are well predicted; the left border
// follows the birth moment ql, whose turns are as good as random, so it turns by selection.
void insert(int j, int l, int r, int ql, int qr, int u, int v) {
  for (;;) {
    if (ql <= l && r <= qr) {
      qwq(j, u, v);
      return;
    }
    int mid = (l + r) >> 1;
    if (qr <= mid) {
      j = 2 * j;
      r = mid;
    } else if (ql > mid) {
      j = 2 * j + 1;
      l = mid + 1;
    } else {
      break;
    }
  }
  int mid = (l + r) >> 1;
  // Left border: every right child passed on the way down lies inside the lifetime; the recursion
  // files them after the deeper parts, so on the way back up.
  int later[32], nl = 0;
  int a = 2 * j, lo = l, hi = mid;
  while (ql > lo) {
    int m2 = (lo + hi) >> 1, down = ql <= m2;
    later[nl] = 2 * a + 1;
    nl += down;
    a = 2 * a + 1 - down;
    lo = pick(down, lo, m2 + 1);
    hi = pick(down, m2, hi);
  }
  qwq(a, u, v);
  while (nl > 0) qwq(later[--nl], u, v);
  // Right border: every left child passed on the way down lies inside the lifetime.
  for (a = 2 * j + 1, lo = mid + 1, hi = r; hi > qr;) {
    int m2 = (lo + hi) >> 1;
    if (qr > m2) {
      qwq(2 * a, u, v);
      a = 2 * a + 1;
      lo = m2 + 1;
    } else {
      a = 2 * a;
      hi = m2;
    }
  }
  qwq(a, u, v);
}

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

void insert(int j, int l, int r, int ql, int qr, int u, int v) {
  for (;;) {
    if (ql <= l && r <= qr) {
      qwq(j, u, v);
      return;
    }
    int mid = (l + r) >> 1;
    if (ql <= mid) insert(2 * j, l, mid, ql, qr, u, v);
    if (qr <= mid) return;
    j = 2 * j + 1;
    l = mid + 1;
  }
}

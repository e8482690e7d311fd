#include "timeline/timeline.h"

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

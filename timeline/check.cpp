#include "timeline/timeline.h"

void init(int n) {
  num = 0;
  full = false;
  initseg(1, 1, m + 1);
  initdisjoint(n);
}

int check(int j, int l, int r) {
  // A lifetime the pool could not hold leaves some moment unproven.
  if (full) return 0;
  int saved = tp;
  for (int k = hd[j]; k != 0; k = e[k].next)
    if (!link(e[k].u, e[k].v)) return 0;
  if (l < r) {
    int mid = (l + r) >> 1;
    if (!check(2 * j, l, mid)) return 0;
    if (!check(2 * j + 1, mid + 1, r)) return 0;
  }
  rollback(saved);
  return 1;
}

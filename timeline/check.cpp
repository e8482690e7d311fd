#include "timeline/timeline.h"

int cyc;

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
  // Every moment before l has been proven, and every edge joined so far lives at moment l.
  for (int rec = hd[j]; rec != 0; rec = e[rec].next)
    if (!link(e[rec].u, e[rec].v)) {
      cyc = l;
      return 0;
    }
  if (l < r) {
    int mid = (l + r) >> 1;
    if (!check(2 * j, l, mid)) return 0;
    if (!check(2 * j + 1, mid + 1, r)) return 0;
  }
  rollback(saved);
  return 1;
}

#include "timeline/timeline.h"

int pa[kMaxNodes + 1], sz[kMaxNodes + 1], st[kMaxNodes + 1];
int tp;

void initdisjoint(int n) {
  tp = 0;
  for (int x = 1; x <= n && x <= kMaxNodes; x++) {
    sz[x] = 1;
    pa[x] = x;
  }
}

// No path compression: every join changes one parent and one size, which is what makes it
// undoable; union by size keeps the trees shallow instead.
static int root(int x) {
  while (pa[x] != x) x = pa[x];
  return x;
}

int link(int u, int v) {
  int ru = root(u), rv = root(v);
  if (ru == rv) return 0;
  if (sz[ru] > sz[rv]) {
    pa[rv] = ru;
    sz[ru] += sz[rv];
    st[++tp] = rv;
  } else {
    pa[ru] = rv;
    sz[rv] += sz[ru];
    st[++tp] = ru;
  }
  return 1;
}

void rollback(int t) {
  for (; tp > t; tp--) {
    int x = st[tp], y = pa[x];
    pa[x] = x;
    sz[y] -= sz[x];
  }
}

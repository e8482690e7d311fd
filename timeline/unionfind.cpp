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
// undoable; union by size keeps the trees shallow instead. Nine finds in ten end within two hops
// and almost all within three, so three are taken without a test (a hop from a root stays on it,
// a root being its own parent), and the loop's exit test is then nearly always taken at once.
int root(int x) {
  x = pa[pa[pa[x]]];
  while (pa[x] != x) x = pa[x];
  return x;
}

int unite(int ru, int rv) {
  if (ru == rv) return 0;
  // The smaller set goes below, the set of ru on a tie. Which one that is follows no pattern, so
  // it is chosen by arithmetic rather than by a branch.
  int mask = -static_cast<int>(sz[ru] > sz[rv]);  // all ones when rv's set is the smaller
  int low = (rv & mask) | (ru & ~mask), high = ru ^ rv ^ low;
  pa[low] = high;
  sz[high] += sz[low];
  st[++tp] = low;
  return low;
}

int link(int u, int v) { return unite(root(u), root(v)) != 0; }

void rollback(int t) {
  for (; tp > t; tp--) {
    int x = st[tp], y = pa[x];
    pa[x] = x;
    sz[y] -= sz[x];
  }
}

#include "replay/replay.h"
#include "timeline/timeline.h"

int vis[kMaxNodes + 1][kMaxNodes + 1];
int lim;

void clearEdges() {
  for (auto& row : vis)
    for (int& birth : row) birth = 0;
  lim = 0;
}

int addEdge(int u, int v, int t) {
  if (u == v || !valid(u) || !valid(v)) return 0;
  int a = u < v ? u : v, b = u < v ? v : u;
  if (vis[a][b] != 0) return 0;
  vis[a][b] = t;
  return 1;
}

int delEdge(int u, int v, int t) {
  if (u == v || !valid(u) || !valid(v)) return 0;
  int a = u < v ? u : v, b = u < v ? v : u;
  int birth = vis[a][b];
  if (birth == 0) return 0;
  insert(1, 1, m + 1, birth, t - 1, a, b);
  vis[a][b] = 0;
  return 1;
}

void flushEdges() {
  for (int a = 1; a <= lim; a++)
    for (int b = a + 1; b <= lim; b++)
      if (vis[a][b] != 0) delEdge(a, b, m + 2);
}

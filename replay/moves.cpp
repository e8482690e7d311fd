#include "replay/replay.h"

int pen[kMaxPens + 1], era[kMaxPens + 1];
int npen;

void begin(int n) { lim = n < 0 ? 0 : n > kMaxNodes ? kMaxNodes : n; }

void pens(int k) { npen = k; }

int startPen(int i, int w) {
  if (!valid(w)) return 0;
  pen[i] = era[i] = w;
  return 1;
}

int step(int s, int i, int x, int y) {
  // Numbers outside the tables are refused before anything moves.
  if (i < 1 || i > npen || !valid(x) || !valid(y)) return 0;
  int p = pen[i], q = era[i];
  // The pair to draw is the pair to erase: the graph stays as it is and only the ends move. This
  // is a pen travelling with both ends together, or its two ends swapping places.
  if ((p == q && x == y) || (p == y && q == x)) {
    era[i] = y;
    pen[i] = x;
    return 1;
  }
  if (!addEdge(p, x, s + 1)) return 0;
  pen[i] = x;
  if (!delEdge(q, y, s + 1)) return 0;
  era[i] = y;
  return 1;
}

void matchTarget(int u, int v) {
  if (!delEdge(u, v, m + 2)) reached = false;
}

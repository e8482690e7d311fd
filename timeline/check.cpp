#include <algorithm>

#include "timeline/timeline.h"

int cyc;

namespace {
// A hint that the line at p is wanted soon; nothing where the compiler offers no such hint.
inline void soon(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}
}  // namespace

void init(int n) {
  num = 0;
  full = false;
  initseg(1, 1, m + 1);
  initdisjoint(n);
}

// The depth-first walk of the recursion (a node's list, then its left child, then its right child,
// and on leaving a node the undoing of what was joined below its parent's list), as a loop: the
// left child is entered at once, the right child waits on a stack together with the undo mark it
// needs. Undoing to a lower mark in one go undoes the same joins in the same order as the nested
// returns would.
int check(int j, int l, int r) {
  // A lifetime the pool could not hold leaves some moment unproven.
  if (full) return 0;
  int saved = tp;
  // One pending right child per level; a range of 2^31 moments has 32 levels at most.
  struct Pending {
    int j, l, r, mark;
  } wait[32];
  int nw = 0;
  for (;;) {
    // Every moment before l has been proven, and every edge joined so far lives at moment l.
    if (int rec = hd[j]) {
      // link for each record, with the roots of the next record found before the current join:
      // a join only puts the root low below high, so a root found before it is still right unless
      // it is low, which becomes high. Those finds read no memory that the join writes, so they
      // need not wait for it, and the joins of a list overlap instead of queueing.
      int ru = root(e[rec].u), rv = root(e[rec].v);
      for (;;) {
        int next = e[rec].next, nu = 0, nv = 0;
        if (next != 0) {
          nu = root(e[next].u);
          nv = root(e[next].v);
        }
        int low = unite(ru, rv);
        if (low == 0) {
          cyc = l;
          return 0;
        }
        if (next == 0) break;
        int high = ru ^ rv ^ low;
        ru = nu == low ? high : nu;
        rv = nv == low ? high : nv;
        rec = next;
      }
    }
    if (l < r) {
      // The children's first records lie anywhere in the pool, and the grandchildren's heads are
      // the next ones along their level: ask for both while this node's subtree is walked. (When
      // the children are leaves, 4j may lie past the table; the hint then names its last entry.)
      soon(&e[hd[2 * j]]);
      soon(&e[hd[2 * j + 1]]);
      soon(&hd[std::min(4 * j, kHeads - 1)]);
      int mid = (l + r) >> 1;
      wait[nw++] = {2 * j + 1, mid + 1, r, tp};
      j = 2 * j;
      r = mid;
      continue;
    }
    if (nw == 0) break;
    const Pending& p = wait[--nw];
    rollback(p.mark);
    j = p.j;
    l = p.l;
    r = p.r;
  }
  rollback(saved);
  return 1;
}

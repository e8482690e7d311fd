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

// link for every record of the list that starts at rec, newest first: 1, or 0 at the first record
// whose ends are already in one set (the joins before it stay). The roots of the next record are
// found before the current join: a join only puts the root low below high, so a root found before
// it is still right unless it is low, which becomes high. Those finds read nothing that the join
// writes, so they need not wait for it, and the joins of a list overlap instead of queueing.
int joinList(int rec) {
  int ru = root(e[rec].u), rv = root(e[rec].v);
  for (;;) {
    int next = e[rec].next, nu = 0, nv = 0;
    if (next != 0) {
      nu = root(e[next].u);
      nv = root(e[next].v);
    }
    int low = unite(ru, rv);
    if (low == 0) return 0;
    if (next == 0) return 1;
    int high = ru ^ rv ^ low;
    ru = nu == low ? high : nu;
    rv = nv == low ? high : nv;
    rec = next;
  }
}

// How far the walk's hints run ahead in the pool, in records (about 94 KiB).
constexpr long long kLead = 8000;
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
  // Records are filed as lifetimes end, so the pool runs forward in time as the walk does, but
  // loosely: all records of a lifetime are filed at its end, and those of its left border are read
  // when the walk reaches its birth. The lines first read at a moment lie in a wide band around
  // the part of the pool filed near that moment. A sweep of hints moves through the pool at the
  // walk's pace, a leaf at a time, ahead of that band, so that the band comes from the cache and
  // not from memory. Positions are in records with 16 fractional bits.
  long long pace = (static_cast<long long>(num) << 16) / (static_cast<long long>(r) - l + 1);
  long long swept = kLead << 16;
  for (;;) {
    // Every moment before l has been proven, and every edge joined so far lives at moment l.
    if (hd[j] != 0 && !joinList(hd[j])) {
      cyc = l;
      return 0;
    }
    if (l < r) {
      int mid = (l + r) >> 1;
      wait[nw++] = {2 * j + 1, mid + 1, r, tp};
      j = 2 * j;
      r = mid;
      continue;
    }
    // A leaf: one moment further. Two hints a line apart cover the pace of the usual run, a line
    // or so of records per moment.
    int at = static_cast<int>(std::min<long long>(swept >> 16, num));
    soon(&e[at]);
    soon(&e[std::min(at + 5, num)]);
    swept += pace;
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

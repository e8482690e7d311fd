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

// Records are filed as lifetimes end, so the pool runs forward in time as the walk does, but
// loosely: all records of a lifetime are filed at its end, and those of its left border are read
// when the walk reaches its birth. The lines first read at a moment lie in a wide band around the
// part of the pool filed near that moment. At every leaf, that is once per moment, the walk hints
// at the pool a fixed distance (8,000 records, about 94 KiB) beyond the records filed up to that
// moment, taken as an even share of the pool per moment, so that the band comes from the cache and
// not from memory. Two hints a line apart keep up with the usual pace of a line or so per moment.
// (The hints are given by check itself: a function that only hints has no effect that the
// compiler would keep a call to it for.)
long long ahead(int moment) {
  long long filed = static_cast<long long>(num) * moment / std::max(m + 1, 1);
  return std::min(filed + 8000, static_cast<long long>(num));
}
}  // namespace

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
  if (hd[j] != 0 && !joinList(hd[j])) {
    cyc = l;
    return 0;
  }
  if (l < r) {
    int mid = (l + r) >> 1;
    if (!check(2 * j, l, mid)) return 0;
    if (!check(2 * j + 1, mid + 1, r)) return 0;
  } else {
    long long at = ahead(l);
    soon(&e[at]);
    soon(&e[std::min(at + 5, static_cast<long long>(num))]);
  }
  rollback(saved);
  return 1;
}

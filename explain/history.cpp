#include "explain/history.h"

#include <algorithm>
#include <tuple>

#include "replay/replay.h"
#include "timeline/timeline.h"

namespace {
History* kept;
// The passing test cases kept in order so far, their steps, and whether one has not fitted.
int keptPassing;
long long keptSteps;
bool filled;
bool missKept;  // the first passing test case that missed its target is kept

struct Span {
  int a, b, from, to;
};

// Every lifetime of the current test case: the pieces the timeline filed, joined again. Two
// pieces of one edge that touch belong to one lifetime, since an erased edge can only be drawn
// again by a later step and so misses at least one moment.
void filed(int j, int l, int r, std::vector<Span>& out) {
  for (int rec = hd[j]; rec != 0; rec = e[rec].next) out.push_back({e[rec].u, e[rec].v, l, r});
  if (l == r) return;
  int mid = (l + r) >> 1;
  filed(2 * j, l, mid, out);
  filed(2 * j + 1, mid + 1, r, out);
}

// Fills c's initial graph and the edges of its moves from the lifetimes; edges still in the edge
// table live from their birth to the last moment shown.
void fromLifetimes(CaseHistory& c, bool timeline) {
  std::vector<Span> pieces;
  if (timeline) filed(1, 1, m + 1, pieces);
  for (int a = 1; a <= lim; a++)
    for (int b = a + 1; b <= lim; b++)
      if (vis[a][b] != 0 && vis[a][b] <= c.last) pieces.push_back({a, b, vis[a][b], c.last});
  std::sort(pieces.begin(), pieces.end(),
            [](const Span& x, const Span& y) { return std::tie(x.a, x.b, x.from) < std::tie(y.a, y.b, y.from); });
  const auto steps = static_cast<long long>(c.moves.size());
  for (std::size_t i = 0; i < pieces.size();) {
    Span life = pieces[i++];
    while (i < pieces.size() && pieces[i].a == life.a && pieces[i].b == life.b && pieces[i].from == life.to + 1)
      life.to = pieces[i++].to;
    const NodePair edge{life.a, life.b};
    if (life.from == 1)
      c.initial.push_back(edge);
    else if (life.from - 1 <= steps)
      c.moves[static_cast<std::size_t>(life.from - 2)].drawn = edge;
    if (life.to < c.last && life.to <= steps) c.moves[static_cast<std::size_t>(life.to - 1)].erased = edge;
  }
}

void placed() {
  if (sn == 0) {
    CaseHistory c;
    c.tc = tc;
    c.nodes = lim;
    c.pens = k;
    c.steps = m;
    c.starts.assign(pen + 1, pen + 1 + k);
    kept->cases.push_back(c);
    kept->cases.back().moves.reserve(static_cast<std::size_t>(m));
    return;
  }
  kept->cases.back().moves.push_back({si, pen[si], era[si], {0, 0}, {0, 0}});
}

void passed() {
  CaseHistory& c = kept->cases.back();
  const auto steps = static_cast<long long>(c.moves.size());
  const bool fits = !filled && keptPassing < kKeptCases && keptSteps + steps <= kKeptSteps;
  filled = !fits;
  const bool firstMiss = !reached && !missKept;
  missKept = missKept || !reached;
  if (!fits && !firstMiss) {
    if (kept->dropped++ == 0) kept->firstDropped = tc;
    kept->cases.pop_back();
    return;
  }
  if (fits) {
    keptPassing++;
    keptSteps += steps;
  }
  c.last = m + 1;
  c.whole = !full;
  fromLifetimes(c, true);
}

std::vector<int> shownCases() {
  std::vector<int> all;
  for (const CaseHistory& c : kept->cases) all.push_back(c.tc);
  return all;
}
}  // namespace

RunHooks keepHistory(History& h) {
  kept = &h;
  h = History{};
  keptPassing = 0;
  keptSteps = 0;
  filled = missKept = false;
  RunHooks hooks;
  hooks.caseDone = passed;
  hooks.pensMoved = placed;
  hooks.shown = shownCases;
  return hooks;
}

void finishHistory(History& h, const Diagnosis& d) {
  // A test case that ended before its pens were placed has no entry yet: it shows its initial
  // graph only, with the pens placed so far.
  if (d.stage == kCounts || d.stage == kStarts) {
    CaseHistory c;
    c.tc = tc;
    c.nodes = lim;
    if (d.stage == kStarts) {
      c.pens = k;
      c.steps = m;
      c.starts.assign(static_cast<std::size_t>(k), 0);
      for (int i = 1; i < si; i++) c.starts[static_cast<std::size_t>(i - 1)] = pen[i];
    }
    h.cases.push_back(c);
    fromLifetimes(h.cases.back(), false);
  } else if (d.stage == kSteps || d.stage == kTarget || d.stage == kTree || d.stage == kScoring) {
    CaseHistory& c = h.cases.back();
    c.last = d.stage == kSteps ? sn : m + 1;
    c.whole = !full;
    fromLifetimes(c, true);
  }
}

/*
 * Works out the verdict for one triple by reading its three texts in step, test case by test case.
 * The drawn edges live in one set keyed through norm, which the steps change and hasCycle reads
 * afresh after each one. A broken rule returns at once, save a cycle, which waits for the end of
 * its case, so the order of the checks decides which verdict wins. Otherwise the lowest ratio over
 * the cases gives the score.
 */
#include "tests/model.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

#include "tests/harness.h"

Pair norm(int u, int v) { return u < v ? Pair{u, v} : Pair{v, u}; }

namespace {

// An edge whose ends already share a root closes a cycle. Nodes must lie in 1 to n, as they index
// the table directly.
bool hasCycle(const std::set<Pair>& edges, int n) {
  std::vector<int> up(static_cast<std::size_t>(n + 1));
  std::iota(up.begin(), up.end(), 0);
  auto root = [&](int x) {
    while (up[static_cast<std::size_t>(x)] != x)
      x = up[static_cast<std::size_t>(x)] = up[static_cast<std::size_t>(up[static_cast<std::size_t>(x)])];
    return x;
  };
  for (auto [u, v] : edges) {
    int a = root(u), b = root(v);
    if (a == b) return true;
    up[static_cast<std::size_t>(a)] = b;
  }
  return false;
}

// The score is a fraction of 10: 0.9409 prints as 9.409000.
Expected verdict(const char* message, double score, const char* why, long long tc = 0, int step = -1) {
  char line[64];
  std::snprintf(line, sizeof line, "%f", score * 10.0);
  return {std::string(message) + "\n" + line + "\n", why, tc, step};
}

}  // namespace

Expected model(const Triple& t) {
  std::istringstream in(t.input), out(t.output), ans(t.answer);
  std::string tok;
  if (!(out >> tok) || tok != sig()) return verdict("Invalid signature", 0, "opening signature");
  in >> tok;
  int subtask = 0, T = 0, n = 0, k = 0, m = 0, ref = 0;
  in >> subtask >> T;
  double ratio = 1.0;
  bool cycleThenTree = false;
  long long done = 0;
  for (long long c = 1; c <= T; c++, done++) {
    // good() is also false when the last number ran up to the very end of the text, so such an
    // output counts as stopped early.
    if (c > 1 && !out.good()) break;
    if (!(in >> n)) break;  // a test case the input does not hold is not run
    const int top = std::max(0, std::min(n, 204));
    auto node = [&](int u) { return u >= 1 && u <= top; };
    std::set<Pair> g;
    int u = 0, v = 0;
    for (long long j = 1; j < n; j++) {
      in >> u >> v;
      if (u != v && node(u) && node(v)) g.insert(norm(u, v));
    }
    out >> k >> m;
    if (k < 0 || k > 404 || m < 0 || m > 100004) return verdict("Invalid operation", 0, "counts");
    std::vector<int> P(static_cast<std::size_t>(k + 1)), Q(static_cast<std::size_t>(k + 1));
    // A read at the end of the output leaves w as it was: the 0 makes a missing first node
    // invalid.
    int w = 0;
    for (int i = 1; i <= k; i++) {
      out >> w;
      if (!node(w)) return verdict("Invalid operation", 0, "start node");
      P[static_cast<std::size_t>(i)] = Q[static_cast<std::size_t>(i)] = w;
    }
    bool cycle = hasCycle(g, top);
    int firstCycle = cycle ? 0 : -1;
    int i = 0, x = 0, y = 0;
    for (int s = 1; s <= m; s++) {
      out >> i >> x >> y;
      if (i < 1 || i > k || !node(x) || !node(y)) return verdict("Invalid operation", 0, "step range", c, s);
      int& p = P[static_cast<std::size_t>(i)];
      int& q = Q[static_cast<std::size_t>(i)];
      // In these two cases the edge drawn is the edge erased, so the graph stays as it is and
      // neither rule is checked. With p = q = 1 and x = y = 3 the pen just moves to 3.
      if (!((p == q && x == y) || (p == y && q == x))) {
        if (x == p || g.count(norm(p, x))) return verdict("Invalid operation", 0, "drawing rule", c, s);
        g.insert(norm(p, x));
        if (y == q || !g.count(norm(q, y))) return verdict("Invalid operation", 0, "erasing rule", c, s);
        g.erase(norm(q, y));
      }
      p = x;
      q = y;
      bool now = hasCycle(g, top);
      if (cycle && !now && s == m) cycleThenTree = true;
      if (now && firstCycle < 0) firstCycle = s;
      cycle = cycle || now;
    }
    bool hit = true;
    u = v = 0;
    for (long long j = 1; j < n; j++) {
      in >> u >> v;
      // Erasing each hit makes a pair listed twice miss the second time.
      if (u != v && node(u) && node(v) && g.count(norm(u, v)))
        g.erase(norm(u, v));
      else
        hit = false;
    }
    if (subtask <= 3 && !hit) return verdict("Wrong answer", 0, "missed target");
    // Tested after the target, so in subtasks up to 3 a missed target hides a cycle.
    if (cycle) return verdict("Invalid operation", 0, cycleThenTree ? "cycle, then a tree" : "cycle", c, firstCycle);
    ans >> ref;
    if (subtask == 3) {
      double f = 1.0;
      // Three pens against a reference of 1 give 0.97 * 0.97 = 0.9409; the wide type keeps k - ref
      // from overflowing.
      for (long long j = 0; j < static_cast<long long>(k) - ref; j++) f *= 0.97;
      ratio = std::min(ratio, f);
    } else if (subtask == 4) {
      if (k != ref) return verdict("Wrong answer", 0, "pen count");
      double base = 33.0;
      // Each started 2000 steps past 10000 costs one factor: m = 12001 takes two, so base is
      // 32.3433.
      for (int over = m - 10000; over > 0; over -= 2000) base *= 0.99;
      ratio = std::min(ratio, ((hit ? base : 0.0) + 4.0) / 37.0);
    }
  }
  tok.clear();
  if (done < T) return verdict("Invalid signature", 0, "stopped early");
  if (!(out >> tok) || tok != sig()) return verdict("Invalid signature", 0, "closing signature");
  if (ratio >= 1.0) return verdict("Correct", 1, "correct");
  return verdict("Partially correct", ratio, "partial");
}


// A spread of runs drawn from one seed: mostly small, some up to the table limits.
GenPlan drawPlan(std::uint64_t seed) {
  // All draws share r, so reordering them changes the plan a seed gives.
  std::mt19937_64 r(seed);
  auto in = [&](int lo, int hi) { return lo + static_cast<int>(r() % static_cast<unsigned>(hi - lo + 1)); };
  GenPlan s;
  s.seed = seed;
  int size = in(0, 9);
  s.n = size < 4 ? in(1, 8) : size < 8 ? in(9, 40) : in(41, 204);
  s.k = in(0, 19) == 0 ? 0 : in(0, 29) == 0 ? in(5, 404) : in(1, 4);
  s.m = in(0, 19) == 0 ? in(300, 3000) : in(0, 40);
  s.T = in(1, 3);
  s.subtask = in(0, 6);
  s.shortcutPercent = in(0, 50);
  s.spareRef = in(0, 3);
  s.fault = in(0, 2) == 0 ? Fault::none : static_cast<Fault>(in(1, 9));
  return s;
}

std::string describe(const GenPlan& s) {
  std::ostringstream o;
  o << "seed " << s.seed << ": n " << s.n << " k " << s.k << " m " << s.m << " T " << s.T
    << " subtask " << s.subtask << " fault " << faultName(s.fault);
  return o.str();
}


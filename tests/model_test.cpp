// The checker against an independent model on generated runs. The model replays the output with
// plain sets and rebuilds a union-find over each moment's whole edge set; it shares no code with the
// checker but the generator that writes the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "tests/harness.h"
#include "timeline/timeline.h"
#include "tools/gen.h"

namespace {
using Pair = std::pair<int, int>;

Pair norm(int u, int v) { return u < v ? Pair{u, v} : Pair{v, u}; }

bool hasCycle(const std::set<Pair>& edges, int n) {
  std::vector<int> up(static_cast<std::size_t>(n + 1));
  std::iota(up.begin(), up.end(), 0);
  auto root = [&](int x) {
    while (up[static_cast<std::size_t>(x)] != x) x = up[static_cast<std::size_t>(x)];
    return x;
  };
  for (auto [u, v] : edges) {
    int a = root(u), b = root(v);
    if (a == b) return true;
    up[static_cast<std::size_t>(a)] = b;
  }
  return false;
}

struct Expected {
  std::string lines;
  std::string why;  // what decided it, for the tally of what the runs covered
};

Expected verdict(const char* message, double score, const char* why) {
  char line[64];
  std::snprintf(line, sizeof line, "%f", score * 10.0);
  return {std::string(message) + "\n" + line + "\n", why};
}

Expected model(const Triple& t) {
  std::istringstream in(t.input), out(t.output), ans(t.answer);
  std::string tok;
  if (!(out >> tok) || tok != sig()) return verdict("Invalid signature", 0, "opening signature");
  in >> tok;
  int subtask = 0, T = 0, n = 0, k = 0, m = 0, ref = 0;
  in >> subtask >> T;
  double ratio = 1.0;
  bool cycleThenTree = false;
  for (long long c = 1; c <= T; c++) {
    if (c > 1 && (!in.good() || !out.good())) break;
    in >> n;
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
    int w = 0;
    for (int i = 1; i <= k; i++) {
      out >> w;
      if (!node(w)) return verdict("Invalid operation", 0, "start node");
      P[static_cast<std::size_t>(i)] = Q[static_cast<std::size_t>(i)] = w;
    }
    bool cycle = hasCycle(g, top);
    int i = 0, x = 0, y = 0;
    for (int s = 1; s <= m; s++) {
      out >> i >> x >> y;
      if (i < 1 || i > k || !node(x) || !node(y)) return verdict("Invalid operation", 0, "step range");
      int& p = P[static_cast<std::size_t>(i)];
      int& q = Q[static_cast<std::size_t>(i)];
      if (!((p == q && x == y) || (p == y && q == x))) {
        if (x == p || g.count(norm(p, x))) return verdict("Invalid operation", 0, "drawing rule");
        g.insert(norm(p, x));
        if (y == q || !g.count(norm(q, y))) return verdict("Invalid operation", 0, "erasing rule");
        g.erase(norm(q, y));
      }
      p = x;
      q = y;
      bool now = hasCycle(g, top);
      if (cycle && !now && s == m) cycleThenTree = true;
      cycle = cycle || now;
    }
    bool hit = true;
    u = v = 0;
    for (long long j = 1; j < n; j++) {
      in >> u >> v;
      if (u != v && node(u) && node(v) && g.count(norm(u, v)))
        g.erase(norm(u, v));
      else
        hit = false;
    }
    if (subtask <= 3 && !hit) return verdict("Wrong answer", 0, "missed target");
    if (cycle) return verdict("Invalid operation", 0, cycleThenTree ? "cycle, then a tree" : "cycle");
    ans >> ref;
    if (subtask == 3) {
      double f = 1.0;
      for (long long j = 0; j < static_cast<long long>(k) - ref; j++) f *= 0.97;
      ratio = std::min(ratio, f);
    } else if (subtask == 4) {
      if (k != ref) return verdict("Wrong answer", 0, "pen count");
      double base = 33.0;
      for (int over = m - 10000; over > 0; over -= 2000) base *= 0.99;
      ratio = std::min(ratio, ((hit ? base : 0.0) + 4.0) / 37.0);
    }
  }
  tok.clear();
  if (!(out >> tok) || tok != sig()) return verdict("Invalid signature", 0, "closing signature");
  if (ratio >= 1.0) return verdict("Correct", 1, "correct");
  return verdict("Partially correct", ratio, "partial");
}

// A spread of runs drawn from one seed: mostly small, some up to the table limits.
GenSpec drawSpec(std::uint64_t seed) {
  std::mt19937_64 r(seed);
  auto in = [&](int lo, int hi) { return lo + static_cast<int>(r() % static_cast<unsigned>(hi - lo + 1)); };
  GenSpec s;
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

std::string describe(const GenSpec& s) {
  std::ostringstream o;
  o << "seed " << s.seed << ": n " << s.n << " k " << s.k << " m " << s.m << " T " << s.T
    << " subtask " << s.subtask << " fault " << faultName(s.fault);
  return o.str();
}

TEST(Model, AgreesOnThousandsOfGeneratedRuns) {
  std::map<std::string, int> seen;
  for (std::uint64_t seed = 1; seed <= 4000; seed++) {
    GenSpec spec = drawSpec(seed);
    Triple t = generate(spec);
    Expected want = model(t);
    Verdict got = checkTexts(t.input, t.output, t.answer);
    ASSERT_EQ(got.message + "\n" + got.score + "\n", want.lines) << describe(spec) << ", " << want.why;
    seen[want.why]++;
  }
  // The runs must have reached every kind of verdict, cycles that heal again among them.
  for (const char* why : {"opening signature", "counts", "start node", "step range", "drawing rule",
                          "erasing rule", "missed target", "cycle", "cycle, then a tree", "pen count",
                          "closing signature", "correct", "partial"})
    EXPECT_GE(seen[why], 5) << why;
}

TEST(Model, GeneratedValidRunsPassAtEveryTableLimit) {
  for (int n : {1, 2, 3, 204})
    for (int k : {1, 404}) {
      GenSpec spec;
      spec.n = n;
      spec.k = k;
      spec.m = 500;
      spec.T = 2;
      spec.seed = static_cast<std::uint64_t>(n * 1000 + k);
      Triple t = generate(spec);
      Verdict got = checkTexts(t.input, t.output, t.answer);
      EXPECT_EQ(got.message, "Correct") << describe(spec);
      EXPECT_EQ(model(t).lines, got.message + "\n" + got.score + "\n") << describe(spec);
    }
}

// The run that files the most records: n = 204, the most steps, and every lifetime about as long as
// the average can be (n-1 moments), starting at every moment. The path turns like a conveyor: in a
// phase of n steps over the path l0..l(n-1), with both pen ends starting on l0, step 1 draws l0-l(n-1)
// and erases l0-l1, step j draws l(j-2)-l(j-1) and erases l(j-1)-l(j), and step n draws l(n-2)-l0 and
// erases l(n-1)-l0, leaving the path l0, l(n-2), ..., l1, l(n-1) with both ends on l0 again.
TEST(Capacity, LongestRunWithTheMostRecordsIsAccepted) {
  const int n = 204, m = kMaxSteps;
  std::vector<int> path(static_cast<std::size_t>(n));
  std::iota(path.begin(), path.end(), 1);
  std::set<Pair> g;
  std::ostringstream in, out;
  in << "pens 1 1\n" << n << "\n";
  for (int j = 0; j + 1 < n; j++) {
    in << path[static_cast<std::size_t>(j)] << " " << path[static_cast<std::size_t>(j + 1)] << "\n";
    g.insert(norm(path[static_cast<std::size_t>(j)], path[static_cast<std::size_t>(j + 1)]));
  }
  out << sig() << "\n1 " << m << "\n" << path[0] << "\n";
  int p = path[0], q = path[0];
  for (int s = 0; s < m; s++) {
    auto l = [&](int j) { return path[static_cast<std::size_t>(j)]; };
    int j = s % n + 1, x, y;
    if (j == 1)
      x = l(n - 1), y = l(1);
    else if (j < n)
      x = l(j - 1), y = l(j);
    else
      x = y = l(0);
    ASSERT_EQ(g.count(norm(p, x)), 0u);
    ASSERT_EQ(g.count(norm(q, y)), 1u);
    g.insert(norm(p, x));
    g.erase(norm(q, y));
    p = x;
    q = y;
    out << "1 " << x << " " << y << "\n";
    if (j == n) std::reverse(path.begin() + 1, path.end() - 1);
  }
  for (auto [u, v] : g) in << v << " " << u << "\n";
  out << sig() << "\n";
  Verdict got = checkTexts(in.str(), out.str(), "1\n");
  EXPECT_EQ(got.message, "Correct");
  EXPECT_FALSE(full);
  EXPECT_LT(num, kRecords - 1);
  RecordProperty("records", num);
}
}  // namespace

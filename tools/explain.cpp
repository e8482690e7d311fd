/*
 * Runs the checker on an input, output and answer file, then turns the state it leaves behind into
 * a report in words and, on request, a Graphviz picture. The run goes first, because nearly
 * everything after it reads the checker's globals: the stage it stopped in, the step and pen it
 * was on, the edge table and the timeline. The stage picks the branch that words the failure and
 * fills the Picture. The input file is then read a second time on its own for warnings, and the
 * first or second line of the finished report becomes the picture's title.
 */
#include "tools/explain.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "replay/replay.h"
#include "timeline/timeline.h"

namespace {
using Edge = std::pair<int, int>;  // a < b

// Thrown by the endRun hook to unwind out of run. It carries nothing, since the results stay in
// the checker's globals.
struct Ended {};

// A copy of one test case's figures, taken when caseDone is called, because the next test case
// reuses the same globals.
struct Row {
  int t, n, k, ref, m;
  double factor;
};

// At namespace scope because the caseDone hook is a lambda without captures and could not reach a
// local of explain.
std::vector<Row> rows;

// The smaller node goes first, the form in which vis is indexed and edges are compared, so 5-2 and
// 2-5 are both found as 2-5.
Edge norm(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

std::string pair(int a, int b) { return std::to_string(a) + "-" + std::to_string(b); }

// A token as a person can read it: printable ASCII as it is, anything else as \xNN, cut short.
std::string printable(const char* s, int len, bool longer) {
  std::ostringstream o;
  for (int i = 0; i < len && i < 32; i++) {
    // Through unsigned char, so that a byte such as 0xff prints as \xff; where char is signed, it
    // would widen to a negative int and print as ffffffff.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The space, 32, is left out of the plain range, so that blanks in a token show up as \x20.
    if (c >= 33 && c < 127)
      o << static_cast<char>(c);
    else
      o << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c) << std::dec;
  }
  if (longer) o << "...";
  return o.str();
}

// The edges alive at moment t of the test case whose timeline is still in place: every such edge
// is filed in exactly one node on the way from the root to the leaf of t.
std::vector<Edge> edgesAt(int t) {
  std::vector<Edge> all;
  // Goes down the segment tree over the moments 1..m+1, where moment 1 is before the first step
  // and moment s+1 is after step s. With m = 3 and t = 3 it visits node 1 (1..4), node 3 (3..4)
  // and node 6 (3..3), gathering the records of each.
  for (int j = 1, l = 1, r = m + 1;;) {
    for (int rec = hd[j]; rec != 0; rec = e[rec].next) all.emplace_back(e[rec].u, e[rec].v);
    if (l == r) break;
    int mid = (l + r) >> 1;
    if (t <= mid)
      j = 2 * j, r = mid;
    else
      j = 2 * j + 1, l = mid + 1;
  }
  // Records come in the order of the tree's nodes; sorting makes the order depend on the edges
  // alone.
  std::sort(all.begin(), all.end());
  return all;
}

// The edges the checker's table holds where the run stopped, in ascending order. An entry of vis
// is the moment its edge was born, and 0 means no edge. Unlike edgesAt, this does not need the
// timeline.
std::vector<Edge> edgeTable() {
  std::vector<Edge> all;
  for (int a = 1; a <= lim; a++)
    for (int b = a + 1; b <= lim; b++)
      if (vis[a][b] != 0) all.emplace_back(a, b);
  return all;
}

// The nodes of one cycle, in order, in a graph that holds one, found by a walk that remembers
// parents.
std::vector<int> cycleIn(const std::vector<Edge>& edges) {
  std::vector<std::vector<int>> nb(kMaxNodes + 1);
  for (auto [a, b] : edges) {
    nb[static_cast<std::size_t>(a)].push_back(b);
    nb[static_cast<std::size_t>(b)].push_back(a);
  }
  // -1 marks a node not reached yet, 0 the start of a walk, and anything else is the parent. Nodes
  // count from 1, so 0 can't be mistaken for one.
  std::vector<int> up(kMaxNodes + 1, -1);
  for (int s = 1; s <= kMaxNodes; s++) {
    if (up[static_cast<std::size_t>(s)] != -1) continue;
    up[static_cast<std::size_t>(s)] = 0;
    std::vector<int> todo{s};
    while (!todo.empty()) {
      int u = todo.back();
      todo.pop_back();
      for (int v : nb[static_cast<std::size_t>(u)]) {
        // The edge back to the parent is the one the walk came by, not a cycle.
        if (v == up[static_cast<std::size_t>(u)]) continue;
        if (up[static_cast<std::size_t>(v)] == -1) {
          up[static_cast<std::size_t>(v)] = u;
          todo.push_back(v);
          continue;
        }
        // u-v closes a cycle: climb from both ends to where their ways to the root meet.
        std::vector<int> fromU{u}, fromV{v};
        std::set<int> seen{u};
        for (int x = u; up[static_cast<std::size_t>(x)] > 0;) fromU.push_back(x = up[static_cast<std::size_t>(x)]), seen.insert(x);
        // Ends at the latest at the start of the walk, which is in seen because both ends were
        // reached from it.
        for (int x = v; !seen.count(x);) fromV.push_back(x = up[static_cast<std::size_t>(x)]);
        int meet = fromV.back();
        std::vector<int> ring;
        for (int x : fromU) {
          ring.push_back(x);
          if (x == meet) break;
        }
        // The meeting node is already in the ring from u's side, hence the + 1. For edges 1-2, 1-3
        // and 2-3 the walk from 1 takes 3 first and finds 2 already reached: fromU is 3, 1 and
        // fromV is 2, 1, so the ring is 3, 1, 2.
        for (auto it = fromV.rbegin() + 1; it != fromV.rend(); ++it) ring.push_back(*it);
        return ring;
      }
    }
  }
  return {};
}

// Names at most `most` edges and then the full count: 13 edges give the first 12 and "... (13 in
// all)".
std::string list(const std::vector<Edge>& edges, std::size_t most = 12) {
  std::string s;
  for (std::size_t i = 0; i < edges.size() && i < most; i++) s += (i ? ", " : "") + pair(edges[i].first, edges[i].second);
  if (edges.size() > most) s += ", ... (" + std::to_string(edges.size()) + " in all)";
  return s;
}

std::string where() {
  return "test case " + std::to_string(tc) + (sn > 0 ? ", step " + std::to_string(sn) : "") + ": ";
}

// The picture of the failing moment: the graph, with what went wrong drawn in red.
struct Picture {
  std::vector<Edge> edges;
  std::set<Edge> red;         // edges of the graph to draw in red
  std::vector<Edge> missing;  // pairs that are no edge but matter, drawn dashed
  std::set<int> marked;       // nodes to ring

  void write(std::ostream& o, const std::string& title) const {
    std::string label;
    // A quote or backslash would otherwise end or alter the DOT string; the \xNN of printable
    // brings backslashes into titles.
    for (char c : title) label += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    o << "graph checker {\n  label=\"" << label << "\";\n  labelloc=t;\n  node [shape=circle];\n";
    std::set<int> nodes(marked.begin(), marked.end());
    for (int v = 1; v <= lim; v++) nodes.insert(v);
    for (int v : nodes) o << "  " << v << (marked.count(v) ? " [color=red, penwidth=2]" : "") << ";\n";
    for (const Edge& a : edges)
      o << "  " << a.first << " -- " << a.second << (red.count(a) ? " [color=red, penwidth=3]" : "") << ";\n";
    for (const Edge& a : missing) o << "  " << a.first << " -- " << a.second << " [color=red, style=dashed];\n";
    o << "}\n";
  }
};

// Why the failing step broke a rule. The step has already moved what it moved: if its drawing end
// drew an edge, that edge is the only one born at the step's moment.
std::string stepReason(Picture& pic) {
  std::ostringstream o;
  // The pen number is tested before anything else, since pen[si] and era[si] are read further
  // down.
  if (si < 1 || si > npen) {
    o << "pen " << si << " does not exist (pens 1.." << npen << ")";
    return o.str();
  }
  if (!valid(sx) || !valid(sy)) {
    o << "pen " << si << " moves to " << sx << " and " << sy << ", but node " << (valid(sx) ? sy : sx)
      << " does not exist (nodes 1.." << lim << ")";
    return o.str();
  }
  int drawnFrom = 0;
  // Looks for the edge at sx born at this step's moment, sn + 1: after step 3 that is an entry of
  // 4. Its other end is where the drawing end stood before the step, which pen[si] may no longer
  // tell. If there is none, the step failed at drawing and pen[si] is used.
  for (int a = 1; a <= lim; a++)
    if (a != sx && vis[std::min(a, sx)][std::max(a, sx)] == sn + 1) drawnFrom = a;
  pic.edges = edgeTable();
  int p = drawnFrom != 0 ? drawnFrom : pen[si], q = era[si];
  pic.marked = {p, q};
  o << "pen " << si << " (drawing end on " << p << ", erasing end on " << q << ") moves to " << sx << " and " << sy
    << ": ";
  if (drawnFrom == 0) {
    if (sx == p)
      o << "its drawing end stays on " << p << ", so it draws nothing";
    else {
      o << "draws " << pair(p, sx) << ", which is already an edge";
      pic.red.insert(norm(p, sx));
    }
    return o.str();
  }
  // The picture shows the graph as the step found it.
  pic.edges.erase(std::find(pic.edges.begin(), pic.edges.end(), norm(p, sx)));
  o << "it draws " << pair(p, sx) << ", then ";
  if (sy == q)
    o << "its erasing end stays on " << q << ", so it erases nothing";
  else {
    o << "erases " << pair(q, sy) << ", which is not an edge";
    pic.missing.push_back(norm(q, sy));
  }
  return o.str();
}

// The column widths 9, 7, 7, 11, 9 and 10 are those of the headings, so the two must change
// together.
void table(std::ostream& out) {
  out << "test case      n      k  reference        m    factor\n";
  for (const Row& r : rows)
    out << std::setw(9) << r.t << std::setw(7) << r.n << std::setw(7) << r.k << std::setw(11) << r.ref
        << std::setw(9) << r.m << std::setw(10) << std::fixed << std::setprecision(6) << r.factor << "\n";
}

// Warnings about the input file, which the checker trusts: its trees should be trees that fit.
void inputWarnings(const char* path, std::ostream& out) {
  static Src in;
  openFile(in, path);
  char skip[1];
  readToken(in, skip, 0);
  int sub = 0, cases = 0;
  readInt(in, sub);
  readInt(in, cases);
  int shown = 0;
  // Stops printing after 20 warnings, so that a badly broken input does not bury the verdict.
  auto warn = [&](const std::string& w) {
    if (shown++ < 20) out << "warning: " << w << "\n";
  };
  for (int t = 1; t <= cases && !spent(in); t++) {
    int nodes = 0;
    readInt(in, nodes);
    if (nodes > kMaxNodes) warn("test case " + std::to_string(t) + " has " + std::to_string(nodes) + " nodes; the tables hold 204, so the checker ignores every pair that names a larger one");
    if (nodes < 1) warn("test case " + std::to_string(t) + " has " + std::to_string(nodes) + " nodes");
    for (const char* which : {"initial", "target"}) {
      // Past the tables the pairs are only read; the warning above has said what matters.
      const int top = std::min(std::max(nodes, 0), kMaxNodes);
      std::vector<int> up(static_cast<std::size_t>(top + 1));
      for (std::size_t v = 0; v < up.size(); v++) up[v] = static_cast<int>(v);
      // A union-find of its own, apart from the checker's. Nothing is undone here, so it may
      // shorten paths as it searches.
      std::function<int(int)> root = [&](int x) { return up[static_cast<std::size_t>(x)] == x ? x : up[static_cast<std::size_t>(x)] = root(up[static_cast<std::size_t>(x)]); };
      std::string bad;
      for (long long j = 1; j < nodes && !spent(in); j++) {
        int u = 0, v = 0;
        readInt(in, u);
        readInt(in, v);
        // After the first bad pair the rest are still read, to leave the reader at the start of
        // the next tree.
        if (!bad.empty() || nodes > kMaxNodes) continue;
        if (u < 1 || v < 1 || u > nodes || v > nodes)
          bad = "pair " + pair(u, v) + " names a node outside 1.." + std::to_string(nodes);
        else if (u == v)
          bad = "pair " + pair(u, v) + " is a loop";
        else if (root(u) == root(v))
          bad = "pair " + pair(u, v) + " repeats an edge or closes a cycle";
        else
          up[static_cast<std::size_t>(root(u))] = root(v);
      }
      if (!bad.empty()) warn("test case " + std::to_string(t) + ": the " + which + " tree is not a tree: " + bad);
    }
  }
  if (spent(in) && in.fail) warn("the input file ends or stops being numbers before its test cases end");
  closeSrc(in);
}
}  // namespace

int explain(int argc, char** argv, std::ostream& screen, std::ostream& err) {
  // Keeps argv[0] in front, so that the list has the shape of the argument vector run expects: the
  // program and three paths, four in all.
  std::vector<char*> files{argv[0]};
  const char* dot = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--dot") == 0 && i + 1 < argc)
      dot = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1] != '\0')
      files.clear();
    else
      files.push_back(argv[i]);
    if (files.empty()) break;
  }
  if (files.size() != 4) {
    err << "usage: explain INPUT OUTPUT ANSWER [--dot FILE]\n";
    return 2;
  }

  // One process may call explain many times, as the web module does, so rows of an earlier call
  // must go.
  rows.clear();
  vpath = nullptr;
  endRun = [] { throw Ended{}; };
  caseDone = [] { rows.push_back({tc, n, k, ref, m, factor}); };
  try {
    run(4, files.data());
  } catch (const Ended&) {
  }
  // Cleared so that a later run in the same process does not call them: webCheck sets its own
  // endRun but leaves caseDone as it finds it.
  endRun = nullptr;
  caseDone = nullptr;
  const std::string message = vmsg;
  // The :: is needed because the new variable hides the function of the same name within its own
  // initializer.
  const bool accepted = ::accepted(vres);
  std::ostringstream out;  // the report, whose failure line is also the picture's title
  out << "verdict: " << message << " (" << vscore << ")\n";

  Picture pic;
  if (accepted) {
    table(out);
    // Moment m + 1 is the graph after the last step. With no test case begun there is no timeline
    // to read.
    if (tc > 0) pic.edges = edgesAt(m + 1);
  } else if (stage == kOpening || stage == kClosing) {
    std::string what = stage == kOpening ? "the output's first token" : "after the last test case, the output";
    // Tested before the token, because running out of test cases explains more than whatever token
    // came last.
    if (stage == kClosing && tc < T)
      out << "only " << tc << " of " << T << " test cases could be checked: the output or the input ran out\n";
    else if (toklen == 0)
      out << what << (stage == kOpening ? " is missing: the output is empty" : " ends, or has stopped being numbers, before the closing signature") << "\n";
    else
      out << what << (stage == kOpening ? " is " : " holds ") << printable(tok, toklen, toklen > 32) << " instead of the signature\n";
  } else if (stage == kCounts) {
    out << where() << "the output declares " << k << " pens and " << m << " steps: ";
    if (k == -2 || m == -2)
      out << "-2 marks a test case the solution gave up on\n";
    else
      out << "a count must lie in 0..404 for pens and 0..100004 for steps\n";
  } else if (stage == kStarts) {
    out << where() << "pen " << si << " starts on node " << sx << ", which does not exist (nodes 1.." << lim << ")\n";
  } else if (stage == kSteps) {
    out << where() << stepReason(pic) << "\n";
  } else if (stage == kTarget) {
    std::vector<Edge> left = edgeTable();
    out << where() << "the final graph is not the target tree";
    if (!left.empty()) out << ": it keeps " << list(left) << ", which the target does not list";
    out << "\n";
    pic.edges = edgesAt(m + 1);
    // The edges left in the table are added to those filed for the last moment, and drawn red.
    for (const Edge& a : left) pic.edges.push_back(a), pic.red.insert(a);
  } else if (stage == kTree) {
    if (full) {
      out << where() << "the lifetimes of the edges do not fit the timeline's records; only an input with more than 204 nodes can do that\n";
    } else {
      pic.edges = edgesAt(cyc);
      std::vector<int> ring = cycleIn(pic.edges);
      std::string path;
      for (std::size_t i = 0; i < ring.size(); i++) {
        path += std::to_string(ring[i]) + "-";
        // The remainder joins the last node to the first: ring 3, 1, 2 marks 1-3, 1-2 and 2-3, and
        // the text reads 3-1-2-3.
        pic.red.insert(norm(ring[i], ring[(i + 1) % ring.size()]));
      }
      out << "test case " << tc << (cyc == 1 ? ", before the first step" : ", after step " + std::to_string(cyc - 1))
          << ": the graph holds the cycle " << path << (ring.empty() ? 0 : ring[0]) << "\n";
    }
  } else if (stage == kScoring) {
    out << where() << "the output uses " << k << " pens; subtask 4 needs exactly the reference's " << ref << "\n";
  }
  inputWarnings(files[1], out);
  screen << out.str();
  if (dot != nullptr) {
    std::string title = out.str();
    // Just past the first line break. In "verdict: X (0)\nWHY\n" the break is at 14, so second is
    // 15; an accepted run takes the 14 characters before the break, a failed one the 3 of WHY.
    std::size_t second = title.find('\n') + 1;
    title = accepted ? title.substr(0, second - 1) : title.substr(second, title.find('\n', second) - second);
    std::ofstream f(dot, std::ios::trunc);
    pic.write(f, title);
    if (!f) err << "explain: cannot write " << dot << "\n";
  }
  // A picture that cannot be written is reported on err but does not change the status, which
  // tells the verdict alone.
  return accepted ? 0 : 1;
}

#include "explain/diagnosis.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "replay/replay.h"
#include "timeline/timeline.h"

namespace {
struct DiagnosisEnded {};

// What the run's hooks write into while the run goes on.
Diagnosis* current;
RunHooks chained;
std::vector<std::string> answerNotes;
bool answerSpent;  // a read of the answer file has failed; later references repeat that value
// The note about the answer file's failed read, made once the run is over and the file can be
// read again to find the place: its index among the notes (-1: none), the test case and the
// value the read left.
long long answerNoteAt;
int answerStopCase, answerStopRef;
std::string answerStop;  // what stopped a reference output the front end took the references from

// The passing test cases so far: how many, how many missed their target or scored below full
// credit, the lowest factor, and the rows kept beyond the first kListedRows.
long long passedRows, missedRows, belowRows;
double lowestFactor;
CaseRow lowRow, missRow;  // tc 0: none

constexpr std::size_t kMostWarnings = 20;

NodePair ordered(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

std::string num2s(long long v) { return std::to_string(v); }

// The edges alive at moment t of the test case whose timeline is still in place: every such edge
// is filed in exactly one node on the way from the root to the leaf of t.
std::vector<NodePair> edgesAt(int t) {
  std::vector<NodePair> all;
  for (int j = 1, l = 1, r = m + 1;;) {
    for (int rec = hd[j]; rec != 0; rec = e[rec].next) all.emplace_back(e[rec].u, e[rec].v);
    if (l == r) break;
    int mid = (l + r) >> 1;
    if (t <= mid)
      j = 2 * j, r = mid;
    else
      j = 2 * j + 1, l = mid + 1;
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<NodePair> edgeTable() {
  std::vector<NodePair> all;
  for (int a = 1; a <= lim; a++)
    for (int b = a + 1; b <= lim; b++)
      if (vis[a][b] != 0) all.emplace_back(a, b);
  return all;
}

// The nodes of one cycle, in order, in a graph that holds one, found by a walk that remembers
// parents.
std::vector<int> cycleIn(const std::vector<NodePair>& edges) {
  auto at = [](int v) { return static_cast<std::size_t>(v); };
  std::vector<std::vector<int>> nb(kMaxNodes + 1);
  for (auto [a, b] : edges) {
    nb[at(a)].push_back(b);
    nb[at(b)].push_back(a);
  }
  std::vector<int> up(kMaxNodes + 1, -1);
  for (int s = 1; s <= kMaxNodes; s++) {
    if (up[at(s)] != -1) continue;
    up[at(s)] = 0;
    std::vector<int> todo{s};
    while (!todo.empty()) {
      int u = todo.back();
      todo.pop_back();
      for (int v : nb[at(u)]) {
        if (v == up[at(u)]) continue;
        if (up[at(v)] == -1) {
          up[at(v)] = u;
          todo.push_back(v);
          continue;
        }
        // u-v closes a cycle: climb from both ends to where their ways to the root meet.
        std::vector<int> fromU{u}, fromV{v};
        std::set<int> seen{u};
        for (int x = u; up[at(x)] > 0;) fromU.push_back(x = up[at(x)]), seen.insert(x);
        for (int x = v; !seen.count(x);) fromV.push_back(x = up[at(x)]);
        int meet = fromV.back();
        std::vector<int> ring;
        for (int x : fromU) {
          ring.push_back(x);
          if (x == meet) break;
        }
        for (auto it = fromV.rbegin() + 1; it != fromV.rend(); ++it) ring.push_back(*it);
        return ring;
      }
    }
  }
  return {};
}

void noteAnswer() {
  auto note = [](const std::string& w) {
    if (answerNotes.size() < kMostWarnings) answerNotes.push_back(w);
  };
  if (ans.fail && !answerSpent) {
    answerSpent = true;
    answerNoteAt = answerNotes.size() < kMostWarnings ? static_cast<long long>(answerNotes.size()) : -1;
    answerStopCase = tc;
    answerStopRef = ref;
    note("");
  } else if (!ans.fail && (ref < 0 || ref > kMaxPens) && answerNotes.size() < kMostWarnings) {
    // Called once per test case, so the words are made only for a note.
    note("test case " + num2s(tc) + ": the answer file's reference pen count " + num2s(ref) + " lies outside 0..404");
  }
}

// The words of the answer file's failed read. Pen counts a front end took from a reference output
// are a text that only ever ends: what stopped them is told by the front end instead.
std::string answerStopNote() {
  const std::string at = "test case " + num2s(answerStopCase);
  std::string what;
  if (ans.f == nullptr && !answerStop.empty()) {
    what = "the answer file, a reference output, " + answerStop + ", so it gives no reference pen count for " + at;
  } else if (ans.f == nullptr) {
    what = "the answer file ends before the reference pen count of " + at;
  } else {
    const ReadStop r = findStop(ans);
    what = stopText(r, "the answer file") +
           (r.kind != ReadStop::ended ? ", where the reference pen count of " + at + " should be"
            : r.line > 0              ? ", before the reference pen count of " + at
                                      : " before the reference pen count of " + at);
  }
  return what + "; the checker uses " + num2s(answerStopRef) + " there and at every later test case";
}

// What the run was reading when the output's first read failed.
void outputFailed(const Src& s, const int* into) {
  if (&s != &ouf) return;
  Diagnosis& d = *current;
  d.stopStage = stage;
  d.stopCase = tc;
  d.stopStep = stage == kSteps ? sn : 0;
  d.stopPen = si;
  d.stopItem = into == &k                        ? Item::penCount
               : into == &m                      ? Item::stepCount
               : into == &sx && stage == kStarts ? Item::startNode
               : into == &si                     ? Item::pen
               : into == &sx                     ? Item::x
               : into == &sy                     ? Item::y
                                                 : Item::signature;
}

void rowDone() {
  passedRows++;
  const bool missed = !reached, below = reached && factor < 1.0;
  missedRows += missed;
  belowRows += below;
  const bool first = passedRows <= kListedRows, lowest = factor < lowestFactor, firstMiss = missed && missedRows == 1;
  if (lowest) lowestFactor = factor;
  if (first || lowest || firstMiss) {
    CaseRow row{tc, n, k, ref, m, factor, reached, 0, {}, {}};
    // What the factor's rule counted, for the words that say why it is below 1.
    if (subtask == 3 && k > ref) row.beyond = static_cast<long long>(k) - ref;
    if (subtask == 4)
      for (int limit = 10000; m > limit; limit += 2000) row.beyond++;
    // The final graph, held here until the input's target tree tells the extra from the missing.
    if (!reached) row.extra = edgesAt(m + 1);
    if (first)
      current->rows.push_back(row);
    else if (firstMiss)
      missRow = row;
    if (!first && lowest) lowRow = row;
  }
  noteAnswer();
  if (chained.caseDone != nullptr) chained.caseDone();
}

// The warnings about the input file, which the checker trusts: its trees should be trees that
// fit. Keeps the target pairs of the test cases in `wanted` (in increasing order).
void readInput(const char* path, const std::vector<int>& wanted, Diagnosis& d) {
  static Src in;
  openFile(in, path);
  char skip[1];
  readToken(in, skip, 0);
  int sub = 0, count = 0;
  readInt(in, sub);
  readInt(in, count);
  // Called for every test case of a file that can declare 2^31-1: the words are made only for a
  // warning that is kept.
  auto room = [&] { return d.warnings.size() < kMostWarnings; };
  auto at = [](int v) { return static_cast<std::size_t>(v); };
  std::vector<int> up(at(kMaxNodes + 1));
  auto next = wanted.begin();
  int reading = 0;  // the test case read last
  for (int t = 1; t <= count && !spent(in); t++) {
    reading = t;
    int nodes = 0;
    readInt(in, nodes);
    if (in.fail) break;  // the checker does not run a test case the input does not hold
    const auto name = [t] { return "test case " + num2s(t); };
    if (nodes > kMaxNodes && room()) d.warnings.push_back(name() + " has " + num2s(nodes) + " nodes; the tables hold 204, so the checker ignores every pair that names a larger one");
    if (nodes < 1 && room()) d.warnings.push_back(name() + " has " + num2s(nodes) + " nodes");
    // Past the tables the pairs are only read; the warning above has said what matters.
    const int top = std::min(std::max(nodes, 0), kMaxNodes);
    while (next != wanted.end() && *next < t) ++next;
    const bool keep = next != wanted.end() && *next == t;
    for (const char* which : {"initial", "target"}) {
      for (int v = 0; v <= top; v++) up[at(v)] = v;
      auto root = [&](int x) {
        while (up[at(x)] != x) {
          up[at(x)] = up[at(up[at(x)])];
          x = up[at(x)];
        }
        return x;
      };
      std::vector<NodePair>* target = keep && which[0] == 't' ? &d.targets[t] : nullptr;
      std::string bad;
      for (long long j = 1; j < nodes && !spent(in); j++) {
        int u = 0, v = 0;
        readInt(in, u);
        readInt(in, v);
        const bool held = u != v && u >= 1 && v >= 1 && u <= top && v <= top;
        if (target != nullptr && held && target->size() < at(kMaxNodes)) target->push_back(ordered(u, v));
        if (!bad.empty() || nodes > kMaxNodes || !room()) continue;
        if (u < 1 || v < 1 || u > nodes || v > nodes)
          bad = "pair " + num2s(u) + "-" + num2s(v) + " names a node outside 1.." + num2s(nodes);
        else if (u == v)
          bad = "pair " + num2s(u) + "-" + num2s(v) + " is a loop";
        else if (root(u) == root(v))
          bad = "pair " + num2s(u) + "-" + num2s(v) + " repeats an edge or closes a cycle";
        else
          up[at(root(u))] = root(v);
      }
      if (!bad.empty() && room()) d.warnings.push_back(name() + ": the " + which + " tree is not a tree: " + bad);
    }
  }
  if (spent(in) && in.fail && room())
    d.warnings.push_back(stopText(findStop(in), "the input file") +
                         (reading == 0 ? ", before its test cases" : ", in test case " + num2s(reading) + " of " + num2s(count)));
  closeSrc(in);
}

// Splits a final graph into the edges the target does not list and the target pairs it lacks.
void compare(const std::vector<NodePair>& last, const std::vector<NodePair>& target, std::vector<NodePair>& extra,
             std::vector<NodePair>& missing) {
  std::set<NodePair> inFinal(last.begin(), last.end()), inTarget(target.begin(), target.end());
  extra.clear();
  missing.clear();
  for (const NodePair& a : last)
    if (!inTarget.count(a)) extra.push_back(a);
  std::set<NodePair> told;
  for (const NodePair& a : target)
    if (!inFinal.count(a) && told.insert(a).second) missing.push_back(a);
}

// Why the failing step broke a rule. The step has already moved what it moved: if its drawing end
// drew an edge, that edge is the only one born at the step's moment.
void stepFailure(Diagnosis& d) {
  d.pen = si;
  d.drawTo = sx;
  d.eraseTo = sy;
  if (si < 1 || si > npen) {
    d.rule = Rule::noSuchPen;
    return;
  }
  if (!valid(sx) || !valid(sy)) {
    d.rule = Rule::noSuchNode;
    d.badNode = valid(sx) ? sy : sx;
    return;
  }
  int drawnFrom = 0;
  for (int a = 1; a <= lim; a++)
    if (a != sx && vis[std::min(a, sx)][std::max(a, sx)] == sn + 1) drawnFrom = a;
  d.drawEnd = drawnFrom != 0 ? drawnFrom : pen[si];
  d.eraseEnd = era[si];
  d.moment = sn;
  // The pictures show the graph as the step found it.
  d.graph = edgeTable();
  if (drawnFrom != 0) d.graph.erase(std::find(d.graph.begin(), d.graph.end(), ordered(drawnFrom, sx)));
  if (drawnFrom == 0)
    d.rule = sx == d.drawEnd ? Rule::drawStays : Rule::drawExisting;
  else
    d.rule = sy == d.eraseEnd ? Rule::eraseStays : Rule::eraseMissing;
}

void failure(Diagnosis& d) {
  switch (d.stage) {
    case kOpening:
    case kClosing:
      d.rule = d.stage == kClosing && tc < T ? Rule::casesShort
               : toklen == 0                 ? Rule::signatureMissing
                                             : Rule::signatureWrong;
      break;
    case kCounts:
      d.rule = k == -2 || m == -2 ? Rule::givenUp : Rule::countOutside;
      break;
    case kStarts:
      d.rule = Rule::startOutside;
      d.pen = si;
      d.drawTo = sx;
      break;
    case kSteps:
      stepFailure(d);
      break;
    case kTarget:
      d.rule = Rule::targetMissed;
      d.moment = m + 1;
      d.extra = edgeTable();
      d.graph = edgesAt(m + 1);
      d.graph.insert(d.graph.end(), d.extra.begin(), d.extra.end());
      std::sort(d.graph.begin(), d.graph.end());
      break;
    case kTree:
      if (full) {
        d.rule = Rule::recordsFull;
      } else {
        d.rule = Rule::cycle;
        d.moment = cyc;
        d.graph = edgesAt(cyc);
        d.cycle = cycleIn(d.graph);
      }
      break;
    case kScoring:
      d.rule = Rule::penMismatch;
      noteAnswer();
      break;
  }
}
}  // namespace

Diagnosis diagnose(const char* inputPath, RunHooks hooks, const std::string& referenceStop) {
  Diagnosis d;
  current = &d;
  answerStop = referenceStop;
  chained = hooks;
  answerNotes.clear();
  answerSpent = false;
  answerNoteAt = -1;
  passedRows = missedRows = belowRows = 0;
  lowestFactor = 2.0;  // above every factor, so that the first row is the lowest so far
  lowRow = missRow = CaseRow{};
  const char* wasPath = vpath;
  void (*wasEnd)() = endRun;
  vpath = nullptr;
  endRun = [] { throw DiagnosisEnded{}; };
  caseDone = rowDone;
  pensMoved = hooks.pensMoved;
  void (*wasFailure)(const Src&, const int*) = firstFailure;
  firstFailure = outputFailed;
  try {
    judge();
  } catch (const DiagnosisEnded&) {
  }
  firstFailure = wasFailure;
  vpath = wasPath;
  endRun = wasEnd;
  caseDone = nullptr;
  pensMoved = nullptr;
  current = nullptr;

  d.verdict = vres;
  d.ratio = vratio;
  d.message = vmsg;
  d.score = vscore;
  d.subtask = subtask;
  d.T = T;
  d.stage = stage;
  d.tc = tc;
  d.step = sn;
  d.nodes = lim;
  d.pens = k;
  d.steps = m;
  d.ref = ref;
  d.token.assign(tok, static_cast<std::size_t>(std::min(toklen, static_cast<int>(sizeof tok))));
  d.tokenLonger = toklen > static_cast<int>(sizeof tok);
  if (accepted(d.verdict)) {
    if (tc > 0) {
      d.moment = m + 1;
      d.graph = edgesAt(m + 1);
    }
  } else {
    failure(d);
  }

  // The rows kept beyond the first ones, in order, and what the list leaves out.
  std::vector<CaseRow> later;
  for (const CaseRow& extra : {missRow, lowRow})
    if (extra.tc != 0 && (later.empty() || later.back().tc != extra.tc)) later.push_back(extra);
  std::sort(later.begin(), later.end(), [](const CaseRow& a, const CaseRow& b) { return a.tc < b.tc; });
  d.rows.insert(d.rows.end(), later.begin(), later.end());
  d.unlisted = passedRows;
  d.unlistedMissed = missedRows;
  d.unlistedBelow = belowRows;
  for (const CaseRow& row : d.rows) {
    d.unlisted--;
    d.unlistedMissed -= !row.reached;
    d.unlistedBelow -= row.reached && row.factor < 1.0;
  }

  std::vector<int> wanted;
  for (const CaseRow& row : d.rows)
    if (!row.reached) wanted.push_back(row.tc);
  if (!accepted(d.verdict) && tc > 0) wanted.push_back(tc);
  if (hooks.shown != nullptr) {
    const std::vector<int> more = hooks.shown();
    wanted.insert(wanted.end(), more.begin(), more.end());
  }
  std::sort(wanted.begin(), wanted.end());
  readInput(inputPath, wanted, d);
  if (answerNoteAt >= 0) answerNotes[static_cast<std::size_t>(answerNoteAt)] = answerStopNote();
  d.warnings.insert(d.warnings.end(), answerNotes.begin(), answerNotes.end());
  d.stop = findStop(ouf);
  if (d.rule == Rule::casesShort && d.stop.kind == ReadStop::none && ouf.eof) {
    // The output ended at its last number, so the run stopped without reading on.
    d.stop = findStop(ouf, stopOffset(ouf));
    d.stopStage = kClosing;
    d.stopCase = tc;
  }
  d.outputCut = ouf.broken && ouf.left == 0;
  d.outputUnreadable = ouf.broken && !d.outputCut;
  if (d.outputCut) d.warnings.push_back("the output goes on past 1 GiB, the most the checker reads of a file; every read from there on fails");
  if (d.outputUnreadable) d.warnings.push_back("the output cannot be read to its end (a read error); every read from there on fails");
  for (CaseRow& row : d.rows)
    if (!row.reached) {
      std::vector<NodePair> last = row.extra;
      compare(last, d.targets[row.tc], row.extra, row.missing);
    }
  if (d.rule == Rule::targetMissed) {
    std::vector<NodePair> all;
    compare(d.graph, d.targets[tc], all, d.missing);
  }
  return d;
}

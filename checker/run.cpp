#include <cstring>

#include "checker/checker.h"
#include "replay/replay.h"
#include "timeline/timeline.h"

#ifndef CHECKER_SIGNATURE
#error "CHECKER_SIGNATURE must be defined by the build"
#endif

const char secret_out[] = CHECKER_SIGNATURE;
static_assert(sizeof secret_out == 33, "the signature is 32 characters");

int subtask, m, tc, sn;
bool reached;
double ratio;

Src inf, ouf, ans;
static int T, n, k, ref;

static bool signatureNext() {
  constexpr int len = sizeof secret_out - 1;
  char tok[len];
  return readToken(ouf, tok, len) == len && std::memcmp(tok, secret_out, len) == 0;
}

// The n-1 pairs of the initial tree. Once the input has run out every further read would leave
// the same pair behind, which is then already present or refused, so the loop may stop.
static void readInitialTree() {
  int u = 0, v = 0;
  for (long long j = 1; j < n; j++) {
    readInt(inf, u);
    readInt(inf, v);
    addEdge(u, v, 1);
    if (spent(inf)) break;
  }
}

// The counts of the output: the -2 marks, then the table capacities, before anything else of the
// test case is read.
static void readCounts() {
  readInt(ouf, k);
  readInt(ouf, m);
  // -2 is the solution's own mark of failure; other counts must fit the tables.
  if (k < 0 || k > kMaxPens || m < 0 || m > kMaxSteps) report(0, "Invalid operation");
}

static void startPens() {
  int w = 0;
  for (int i = 1; i <= k; i++) {
    readInt(ouf, w);
    if (!startPen(i, w)) report(0, "Invalid operation");
  }
}

static void replaySteps() {
  int i = 0, x = 0, y = 0;
  for (sn = 1; sn <= m; sn++) {
    readInt(ouf, i);
    readInt(ouf, x);
    readInt(ouf, y);
    if (!step(sn, i, x, y)) report(0, "Invalid operation");
  }
  sn = 0;
}

// All n-1 target pairs are read and matched, even after a miss. Once the input has run out, every
// further read would repeat the last pair, which has just been removed or was no edge: a further
// pair can only miss.
static void readTarget() {
  reached = true;
  int u = 0, v = 0;
  for (long long j = 1; j < n; j++) {
    readInt(inf, u);
    readInt(inf, v);
    matchTarget(u, v);
    if (spent(inf) && j + 1 < n) {
      reached = false;
      break;
    }
  }
}

static void resetRun() {
  subtask = m = tc = sn = T = n = k = ref = 0;
  reached = false;
  ratio = 1.0;
  clearEdges();
}

void run(int argc, char** argv) {
  Src* files[] = {&inf, &ouf, &ans};
  for (int i = 0; i < 3; i++) openFile(*files[i], i + 1 < argc ? argv[i + 1] : nullptr);
  judge();
}

void judge() {
  resetRun();
  if (!signatureNext()) report(0, "Invalid signature");
  char ignored[1];
  readToken(inf, ignored, 0);
  readInt(inf, subtask);
  readInt(inf, T);
  ratio = 1.0;
  while (tc < T) {
    tc++;
    // Once the input or the output has run out, a further test case could only repeat what the
    // failed reads leave behind; the run goes on to the closing signature, which cannot be read.
    if (tc > 1 && (spent(inf) || spent(ouf))) break;
    readInt(inf, n);
    begin(n);
    readInitialTree();
    readCounts();
    pens(k);
    init(n);
    startPens();
    replaySteps();
    readTarget();
    if (subtask <= 3 && !reached) report(0, "Wrong answer");
    flushEdges();
    if (!check(1, 1, m + 1)) report(0, "Invalid operation");
    readInt(ans, ref);
    score(k, ref);
  }
  if (!signatureNext()) report(0, "Invalid signature");
  if (ratio >= 1.0) report(1, "Correct");
  report(ratio, "Partially correct");
}

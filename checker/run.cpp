#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "checker/checker.h"
#include "replay/replay.h"
#include "timeline/timeline.h"

#ifndef CHECKER_SIGNATURE
#error "CHECKER_SIGNATURE must be defined by the build"
#endif

const char secret_out[] = CHECKER_SIGNATURE;
static_assert(sizeof secret_out == 33, "the signature is 32 characters");

int subtask, m, T, n, k, ref;
int stage, tc, sn, si, sx, sy;
bool reached;
double ratio;
char tok[32];
int toklen;
void (*caseDone)();
void (*pensMoved)();

Src inf, ouf, ans;

bool isSignature(const char* token, int len) {
  return len == sizeof tok && std::memcmp(token, secret_out, sizeof tok) == 0;
}

static bool signatureNext() {
  toklen = readToken(ouf, tok, sizeof tok);
  return isSignature(tok, toklen);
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
  stage = kCounts;
  readInt(ouf, k);
  readInt(ouf, m);
  // -2 is the solution's own mark of failure; other counts must fit the tables.
  if (k < 0 || k > kMaxPens || m < 0 || m > kMaxSteps) report(0, kInvalidOperation);
}

static void startPens() {
  stage = kStarts;
  sx = 0;
  for (si = 1; si <= k; si++) {
    readInt(ouf, sx);
    if (!startPen(si, sx)) report(0, kInvalidOperation);
  }
  if (pensMoved != nullptr) pensMoved();
}

static void replaySteps() {
  stage = kSteps;
  si = sx = sy = 0;
  for (sn = 1; sn <= m; sn++) {
    readInt(ouf, si);
    readInt(ouf, sx);
    readInt(ouf, sy);
    if (!step(sn, si, sx, sy)) report(0, kInvalidOperation);
    if (pensMoved != nullptr) pensMoved();
  }
  sn = 0;
}

// All n-1 target pairs are read and matched, even after a miss. Once the input has run out, every
// further read would repeat the last pair, which has just been removed or was no edge: a further
// pair can only miss.
static void readTarget() {
  stage = kTarget;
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

static void treeCheck() {
  stage = kTree;
  if (!check(1, 1, m + 1)) report(0, kInvalidOperation);
}

static void scoreCase() {
  stage = kScoring;
  readInt(ans, ref);
  score();
  if (caseDone != nullptr) caseDone();
}

static void resetRun() {
  subtask = m = T = n = k = ref = 0;
  stage = tc = sn = si = sx = sy = toklen = 0;
  factor = 1.0;
  reached = false;
  ratio = 1.0;
  clearEdges();
}

// The judge's own files, the input and the answer, must be read whole: one that cannot be is the
// judge's failure, never a run with no test cases or no references. The contestant's output that
// cannot be read reads as empty.
static const char* judgePath[2];

[[noreturn]] static void unreadable(const char* which, const char* path, const char* why) {
  // Static: a host that goes on after the run reads the words through vmsg once this has left.
  static char words[4200 + 128];
  std::snprintf(words, sizeof words, "cannot read the %s file %s: %s", which, path != nullptr ? path : "(not given)", why);
  noVerdict(words);
}

static void judgeFile(Src& s, const char* which, const char* path) {
  const Opened o = openWhole(s, path);
  if (o != Opened::file && o != Opened::pipe) unreadable(which, path, whyNotRead(o));
}

void openRun(int argc, char** argv) {
  const auto arg = [&](int i) { return i < argc ? argv[i] : nullptr; };
  judgePath[0] = arg(1);
  judgePath[1] = arg(3);
  brokenRead = [](const Src& s) {
    if (&s == &inf) unreadable("input", judgePath[0], "it cannot be read to its end");
    if (&s == &ans) unreadable("answer", judgePath[1], "it cannot be read to its end");
  };
  judgeFile(inf, "input", judgePath[0]);
  openFile(ouf, arg(2));
  judgeFile(ans, "answer", judgePath[1]);
}

void run(int argc, char** argv) {
  openRun(argc, argv);
  judge();
}

void answerHelp(int argc, char** argv, const char* usage) {
  if (argc != 2 || std::strcmp(argv[1], "--help") != 0) return;
  std::fputs(usage, stdout);
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

void judge() {
  resetRun();
  if (!signatureNext()) report(0, kInvalidSignature);
  char ignored[1];
  readToken(inf, ignored, 0);
  readInt(inf, subtask);
  readInt(inf, T);
  ratio = 1.0;
  while (tc < T) {
    // A test case the input does not hold, for want of its node count, is not run: it could only
    // repeat what failed reads leave behind. Nor is one after the output has run out. A run that
    // does not get through its test cases is never accepted: it ends as a missing closing signature.
    if (tc > 0 && spent(ouf)) break;
    readInt(inf, n);
    if (inf.fail) break;
    tc++;
    begin(n);
    readInitialTree();
    readCounts();
    pens(k);
    init(n);
    startPens();
    replaySteps();
    readTarget();
    if (subtask <= 3 && !reached) report(0, kWrongAnswer);
    flushEdges();
    treeCheck();
    scoreCase();
  }
  stage = kClosing;
  if (tc < T || !signatureNext()) report(0, kInvalidSignature);
  if (ratio >= 1.0) report(1, kCorrect);
  report(ratio, kPartiallyCorrect);
}

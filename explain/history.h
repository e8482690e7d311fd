// The run itself, kept for the replay page: per test case the graph's changes as the timeline
// holds them and the pens' positions after each step, as the run reported them.
#pragma once

#include <vector>

#include "explain/diagnosis.h"

// Step s of a test case: the pen it moved, where that pen's ends stand after it, and the edges
// whose lifetimes began at moment s+1 (drawn) and ended at moment s (erased); {0, 0} for none.
struct Move {
  int pen, drawAt, eraseAt;
  NodePair drawn, erased;
};

struct CaseHistory {
  int tc = 0;
  int nodes = 0;  // nodes 1..nodes exist
  int pens = 0;   // pens 1..pens exist
  int steps = 0;  // the declared step count
  int last = 1;   // the last moment shown: m+1, or s for a run refused at step s
  bool whole = true;               // the timeline held every lifetime of the moments shown
  std::vector<NodePair> initial;   // the graph at moment 1
  std::vector<int> starts;         // start node of pens 1..pens, 0 for a pen never placed
  std::vector<Move> moves;         // steps 1..last-1
};

struct History {
  std::vector<CaseHistory> cases;
  long long dropped = 0;  // passing test cases not kept
  int firstDropped = 0;   // the first of them
};
// The page keeps the failing test case, the first passing one that missed its target, and the
// passing test cases in order as long as they fit both limits: at most as many as the report
// lists, and this many of their steps in all. So any input gives a page of a few times the largest
// test case's, however many test cases it declares and however large they are.
constexpr int kKeptCases = kListedRows;
constexpr long long kKeptSteps = 2LL * kMaxSteps;

// The hooks that keep the run in h while diagnose runs the check.
RunHooks keepHistory(History& h);
// Keeps what the failing test case got to before the run ended; call after diagnose.
void finishHistory(History& h, const Diagnosis& d);

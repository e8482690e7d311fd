// The run of one check: the three files, the test-case loop and the scoring, with what it tells
// whoever explains a verdict. The reader and the verdict writer have headers of their own.
#pragma once

#include "checker/reader.h"
#include "checker/verdict.h"

// Run values. They are zero before their first read, so that a run whose reads fail is still
// deterministic; `ratio` starts at 1.0.
extern int subtask;  // selects the scoring rule and whether a missed target stops the run
extern int m;        // step count of the current test case; moments run 1..m+1
extern bool reached; // every target pair matched so far was an edge of the final graph
extern double ratio; // lowest factor of the test cases scored so far

// Values of the current test case: the test-case count, nodes, pens and the reference pen count.
extern int T, n, k, ref;

// Where the run is, for whoever explains a verdict: the stage, the test case (1-based, 0 before
// the first), the step (0 outside the steps) and the numbers being applied: a step's pen i and its
// nodes x y, or a pen's start node in sx.
enum Stage { kOpening, kCounts, kStarts, kSteps, kTarget, kTree, kScoring, kClosing };
extern int stage, tc, sn, si, sx, sy;
// The signature token last read, at most 32 characters kept; toklen is its length, 33 when it was
// longer.
extern char tok[32];
extern int toklen;
// The factor of the test case scored last.
extern double factor;
// Called after each test case that passed, when set.
extern void (*caseDone)();
// Called, when set, once the pens stand on their start nodes (sn = 0) and after every step that
// passes (sn = that step), for whoever shows the pens' way through the run.
extern void (*pensMoved)();

// Table capacities: nodes 1..204, pens 1..404, and 100,005 moments, so at most 100,004 steps.
constexpr int kMaxNodes = 204;
constexpr int kMaxPens = 404;
constexpr int kMaxSteps = 100004;

extern const char secret_out[]; // the signature token, built in
// Whether a token read by readToken into a buffer of 32 (its length len) is the signature: an
// exact, case-sensitive, whole-token match.
bool isSignature(const char* token, int len);

// The three files of a run: input, contestant's output, answer.
extern Src inf, ouf, ans;

// Checks the files argv[1..3] (input, output, answer) and ends through `report`, or through
// `noVerdict` when the input or the answer (the judge's own) cannot be read whole. An output that
// cannot be read reads as empty.
[[noreturn]] void run(int argc, char** argv);
// A person's `--help` as the only argument (a judge always passes files): the usage goes to
// standard output and the process ends, with status 0 when it was written. Other arguments return.
void answerHelp(int argc, char** argv, const char* usage);
// The opening part of `run`, for a host that checks the files its own way: opens the three files,
// ending through `noVerdict` where the input or the answer cannot be opened or is longer than
// kReadLimit, and sets brokenRead so that a read of theirs that breaks off ends the check through
// `noVerdict` too. A host that goes on after the check resets brokenRead.
void openRun(int argc, char** argv);
// Checks the three sources as they have been opened and ends through `report`.
[[noreturn]] void judge();

// Scores one test case that passed the target rule and the tree check, from its declared pen count
// k, its step count m, `reached` and the reference pen count ref. May end the run with "Wrong
// answer".
void score();

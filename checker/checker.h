// The run of one check: the three files, the test-case loop, the scoring and the verdict file.
#pragma once

#include <cstddef>
#include <cstdio>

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

// Table capacities: nodes 1..204, pens 1..404, and 100,005 moments, so at most 100,004 steps.
constexpr int kMaxNodes = 204;
constexpr int kMaxPens = 404;
constexpr int kMaxSteps = 100004;

extern const char secret_out[]; // the signature token, built in

// Checks the files argv[1..3] (input, output, answer; a missing one reads as empty) and ends
// through `report`.
[[noreturn]] void run(int argc, char** argv);
// Checks the three sources as they have been opened and ends through `report`.
[[noreturn]] void judge();

// Writes the message and score x 10 ("%f") as two lines to `vpath` and ends the run.
[[noreturn]] void report(double score, const char* message);

// The verdict file; nullptr writes none. The judged program sets the built-in path.
extern const char* vpath;
// The last verdict given, as its two lines, for hosts that run checks in-process.
extern const char* vmsg;
extern char vscore[400];
// How a finished run leaves: nullptr exits the process with status 0. A host that runs several
// checks in one process (tests, explain, the fuzzer) installs a function that does not return,
// for example by throwing.
extern void (*endRun)();

// Scores one test case that passed the target rule and the tree check, from its declared pen count
// k, its step count m, `reached` and the reference pen count ref. May end the run with "Wrong
// answer".
void score();

// A file read through a fixed buffer, so that memory never grows with the file's size, or a text
// already in memory. Its state mirrors a std::istream's eofbit and failbit.
struct Src {
  std::FILE* f;                    // nullptr for a text in memory or a file that could not be opened
  const char* p;                   // next unread byte
  const char* end;                 // end of the bytes at hand
  bool eof, fail;
  char buf[1 << 18];
};
// The three files of a run: input, contestant's output, answer.
extern Src inf, ouf, ans;

// Opens a file; a null path or a file that cannot be opened reads as an empty file.
void openFile(Src& s, const char* path);
// Reads a text in memory, which must outlive the reads.
void openText(Src& s, const char* data, std::size_t len);
void closeSrc(Src& s);

// Formatted extraction, as `std::istream >> int` does it: optional sign and digits; a value outside
// the 32-bit range stores the nearest limit and fails the stream; no digits stores 0 and fails it;
// once the stream has failed or ended, reads leave the target unchanged.
void readInt(Src& s, int& v);
// Reads one whitespace-delimited token as `>> std::string` would, but keeps at most `cap`
// characters in buf. Returns the token's length, cut at cap + 1 so that a longer token can never
// pass for one of `cap` characters; 0 when no token could be read.
int readToken(Src& s, char* buf, int cap);
// Whether the next read from the stream is bound to fail.
bool spent(const Src& s);

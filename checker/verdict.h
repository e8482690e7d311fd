// The verdict writer: the five verdicts a run can end with, and `report`, through which every run
// ends.
#pragma once

// Which of the five verdicts a run ended with. The accepted ones come first.
enum Verdict { kCorrect, kPartiallyCorrect, kWrongAnswer, kInvalidOperation, kInvalidSignature };
constexpr int kVerdicts = 5;
// The message of each verdict, the verdict file's first line.
extern const char* const verdictText[kVerdicts];
inline bool accepted(Verdict v) { return v == kCorrect || v == kPartiallyCorrect; }

// Gives verdict v with the score ratio `score` (in [0, 1]) and ends the run: writes its message and
// score x 10 ("%f") as two lines to `vpath`, then leaves through `endRun` or exits with status 0.
// A verdict that cannot be put at `vpath` is not given: the run ends as `noVerdict` does.
[[noreturn]] void report(double score, Verdict v);
// Ends a run that gives no verdict, for a failure that is not the contestant's (one of the judge's
// own files cannot be read, the verdict file cannot be written): whatever verdict stands at `vpath`
// is taken away where it can be, "checker: " and the words go to standard error, and the process
// exits with status kNoVerdict; a host that set `endRun` leaves through it with `vnone` set and the
// words in vmsg, which it says itself: nothing is printed then.
[[noreturn]] void noVerdict(const char* words);
constexpr int kNoVerdict = 1;

// The verdict file; nullptr writes none. The judged program sets the built-in path.
extern const char* vpath;
// The last verdict given, for hosts that run checks in-process: which one, its score ratio, its
// message and its score line.
extern Verdict vres;
extern double vratio;
extern const char* vmsg;
extern bool vnone;  // the last run ended through noVerdict
extern char vscore[400];
// The verdict file's bytes, the two lines, as written to `vpath`; vlen of them.
extern char vtext[sizeof vscore + 32];
extern int vlen;
// How a finished run leaves: nullptr exits the process with status 0. A host that runs several
// checks in one process (tests, explain, the fuzzer) installs a function that does not return,
// for example by throwing.
extern void (*endRun)();

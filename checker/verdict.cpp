#include "checker/verdict.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "checker/deliver.h"

const char* const verdictText[kVerdicts] = {"Correct", "Partially correct", "Wrong answer", "Invalid operation",
                                            "Invalid signature"};

const char* vpath;
Verdict vres;
double vratio;
const char* vmsg;
bool vnone;
char vscore[400];  // "%f" of a score in [0, 10] needs 9 characters; this holds any double
char vtext[sizeof vscore + 32];
int vlen;
void (*endRun)();

void report(double score, Verdict v) {
  vres = v;
  vratio = score;
  vmsg = verdictText[v];
  vnone = false;
  std::snprintf(vscore, sizeof vscore, "%f", score * 10.0);
  vlen = std::snprintf(vtext, sizeof vtext, "%s\n%s\n", vmsg, vscore);
  if (vpath != nullptr && !deliver(vpath, vtext, static_cast<std::size_t>(vlen), AtPipe::write)) {
    static char words[sizeof vscore + 4200];  // a path of the longest Linux takes
    std::snprintf(words, sizeof words, "cannot put the verdict (%s, %s) at %s", vmsg, vscore, vpath);
    noVerdict(words);
  }
  if (endRun != nullptr) endRun();
  std::exit(0);
}

void noVerdict(const char* words) {
  vmsg = words;
  vnone = true;
  vscore[0] = vtext[0] = '\0';
  vlen = 0;
#ifdef SIGXFSZ
  // Under a file-size limit that reaches standard error too, the line fails instead of ending the
  // run with a signal: the exit status still tells.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // What is left could be neither replaced, written nor removed: some earlier verdict, or whatever
  // another program put there.
  const bool left = vpath != nullptr && !withdraw(vpath);
  // A host that goes on says the words in its own way, once.
  if (endRun != nullptr) endRun();
  if (left)
    std::fprintf(stderr, "checker: %s; what stands at %s is not this run's verdict\n", words, vpath);
  else
    std::fprintf(stderr, "checker: %s\n", words);
  std::exit(kNoVerdict);
}
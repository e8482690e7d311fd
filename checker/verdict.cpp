#include "checker/verdict.h"

#include <cstdio>
#include <cstdlib>

#include "checker/deliver.h"

const char* const verdictText[kVerdicts] = {"Correct", "Partially correct", "Wrong answer", "Invalid operation",
                                            "Invalid signature"};

const char* vpath;
Verdict vres;
double vratio;
const char* vmsg;
char vscore[400];  // "%f" of a score in [0, 10] needs 9 characters; this holds any double
char vtext[sizeof vscore + 32];
int vlen;
void (*endRun)();

void report(double score, Verdict v) {
  vres = v;
  vratio = score;
  vmsg = verdictText[v];
  std::snprintf(vscore, sizeof vscore, "%f", score * 10.0);
  vlen = std::snprintf(vtext, sizeof vtext, "%s\n%s\n", vmsg, vscore);
  if (vpath != nullptr) deliver(vpath, vtext, static_cast<std::size_t>(vlen), AtPipe::write);
  if (endRun != nullptr) endRun();
  std::exit(0);
}

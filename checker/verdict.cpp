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
void (*endRun)();

void report(double score, Verdict v) {
  vres = v;
  vratio = score;
  vmsg = verdictText[v];
  std::snprintf(vscore, sizeof vscore, "%f", score * 10.0);
  if (vpath != nullptr) {
    char text[sizeof vscore + 32];
    int len = std::snprintf(text, sizeof text, "%s\n%s\n", vmsg, vscore);
    deliver(vpath, text, static_cast<std::size_t>(len), AtPipe::write);
  }
  if (endRun != nullptr) endRun();
  std::exit(0);
}

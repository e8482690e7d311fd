#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "checker/checker.h"

const char* vpath;
const char* vmsg;
char vscore[400];  // "%f" of a score in [0, 10] needs 9 characters; this holds any double
void (*endRun)();

void report(double score, const char* message) {
  vmsg = message;
  std::snprintf(vscore, sizeof vscore, "%f", score * 10.0);
  if (vpath != nullptr) {
    std::ofstream f(vpath, std::ios::out | std::ios::trunc);
    if (f) {
      f << message << '\n' << std::flush;
      f << vscore << '\n' << std::flush;
    }
  }
  if (endRun != nullptr) endRun();
  std::exit(0);
}

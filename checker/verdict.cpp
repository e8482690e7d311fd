#include <cstdio>
#include <cstdlib>

#include "checker/checker.h"

const char* vpath;
const char* vmsg;
double vscore;
void (*endRun)();

void report(double score, const char* message) {
  vmsg = message;
  vscore = score;
  if (vpath != nullptr) {
    std::ofstream f(vpath, std::ios::out | std::ios::trunc);
    if (f) {
      f << message << '\n' << std::flush;
      // "%f" of a score in [0, 10] is at most 9 characters; the buffer holds any double.
      char line[400];
      std::snprintf(line, sizeof line, "%f", score * 10.0);
      f << line << '\n' << std::flush;
    }
  }
  if (endRun != nullptr) endRun();
  std::exit(0);
}

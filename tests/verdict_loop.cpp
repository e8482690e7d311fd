// verdict_loop PATH: gives verdicts to PATH one after another until it is killed, each through the
// judged program's own `report`, so that a test can kill it in the middle of a write.
#include <cstdio>

#include "checker/verdict.h"

namespace {
struct Ended {};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vpath = argv[1];
  endRun = [] { throw Ended{}; };
  const Verdict order[] = {kCorrect, kPartiallyCorrect, kInvalidSignature, kWrongAnswer};
  const double ratios[] = {1.0, 0.97, 0.0, 0.0};
  for (unsigned i = 0;; i = (i + 1) % 4) {
    try {
      report(ratios[i], order[i]);
    } catch (const Ended&) {
    }
  }
}

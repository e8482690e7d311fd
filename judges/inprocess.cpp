#include "judges/judges.h"

namespace {
struct RunEnded {};
}  // namespace

void checkSources() {
  vpath = nullptr;
  endRun = [] { throw RunEnded{}; };
  try {
    judge();
  } catch (const RunEnded&) {
  }
}

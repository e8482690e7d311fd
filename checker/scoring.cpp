#include "checker/checker.h"

double factor;

void score() {
  factor = 1.0;
  if (subtask == 3) {
    // 0.97 per pen beyond the reference, by repeated multiplication. The excess is taken in 64
    // bits because the reference is not checked; once a multiplication leaves the factor as it was
    // (it has sunk to the smallest double), no further one can change it.
    long long excess = static_cast<long long>(k) - ref;
    for (long long j = 1; excess >= j; j++) {
      double next = factor * 0.97;
      if (next == factor) break;
      factor = next;
    }
    if (factor < ratio) ratio = factor;
  } else if (subtask == 4) {
    if (k != ref) report(0, kWrongAnswer);
    // 33 step points, times 0.99 for every started block of 2000 steps beyond 10000; 4 points
    // come with the pen count alone.
    double base = 33.0;
    for (int limit = 10000; m > limit; limit += 2000) base *= 0.99;
    if (!reached) base = 0.0;
    factor = (base + 4.0) / 37.0;
    if (factor < ratio) ratio = factor;
  }
}

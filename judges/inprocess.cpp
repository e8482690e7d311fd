/*
 * Runs judge() inside this process and formats score ratios.
 */
#include <cstdio>

#include "judges/judges.h"

namespace {
struct RunEnded {};
}  // namespace

void checkSources() {
  vpath = nullptr;
  // Throwing unwinds judge() to the catch below, so the caller continues.
  endRun = [] { throw RunEnded{}; };
  try {
    judge();
  } catch (const RunEnded&) {
  }
}

std::string ratioText(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", ratio);
  return text;
}

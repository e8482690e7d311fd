/*
 * Formats a score ratio to seven decimals: 0.25 gives "0.2500000".
 */
#include <cstdio>

#include "judges/judges.h"

std::string ratioText(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", ratio);
  return text;
}

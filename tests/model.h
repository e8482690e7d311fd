// An independent model of the checker: it replays an output with plain sets and rebuilds a
// union-find over each moment's whole edge set. It shares no code with the checker, so that the two
// can be compared on generated runs.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "gen/gen.h"

struct Expected {
  std::string lines;  // the verdict file the checker should write
  std::string why;    // what decided it, for a tally of what the runs covered
  long long tc = 0;   // where: the test case, and the step that broke a rule or after which the
  int step = -1;      // graph first held a cycle (0: before the first step)
};

Expected model(const Triple& t);

using Pair = std::pair<int, int>;
Pair norm(int u, int v);

// A spread of runs drawn from one seed: mostly small, some up to the table limits, a third valid.
GenPlan drawPlan(std::uint64_t seed);
std::string describe(const GenPlan& s);

// Where the replay page puts the nodes of a test case.
#pragma once

#include <vector>

#include "explain/diagnosis.h"

struct Point {
  int x, y;
};

// Radius of a drawn node, and the least distance the layout keeps between two nodes' centres.
constexpr int kNodeRadius = 11;
constexpr int kNodeGap = 3 * kNodeRadius;

// Positions of the nodes 1..nodes (index 0 unused), every two at least kNodeGap apart, all
// coordinates at least 2 kNodeRadius: a force layout of the edges given (the initial and the
// target tree together), the same for the same arguments.
std::vector<Point> layout(int nodes, const std::vector<NodePair>& edges);

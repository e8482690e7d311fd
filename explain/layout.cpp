#include "explain/layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The golden angle's cosine and sine. The layout uses only operations IEEE 754 rounds exactly (no
// libm call, whose last bits differ between C libraries), so that the page explain writes is the
// same byte for byte wherever it is built, WebAssembly included.
constexpr double kGoldenCos = -0.7373688780783197, kGoldenSin = 0.6754902942615238;
// Rounding each coordinate moves a distance by less than 1.5.
constexpr double kApart = kNodeGap + 1.5;

std::size_t at(int v) { return static_cast<std::size_t>(v); }

double length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The directions of 0, 1, 2, ... turns by the golden angle.
std::vector<std::pair<double, double>> turns(std::size_t count) {
  std::vector<std::pair<double, double>> all;
  double c = 1, s = 0;
  for (std::size_t i = 0; i < count; i++) {
    all.emplace_back(c, s);
    const double next = c * kGoldenCos - s * kGoldenSin;
    s = s * kGoldenCos + c * kGoldenSin;
    c = next;
  }
  return all;
}

// Nodes in breadth-first order over the edges, so that neighbours start near one another.
std::vector<int> spreadOrder(int nodes, const std::vector<std::vector<int>>& nb) {
  std::vector<int> order;
  std::vector<bool> seen(at(nodes + 1));
  for (int s = 1; s <= nodes; s++) {
    if (seen[at(s)]) continue;
    seen[at(s)] = true;
    order.push_back(s);
    for (std::size_t i = order.size() - 1; i < order.size(); i++)
      for (int v : nb[at(order[i])])
        if (!seen[at(v)]) seen[at(v)] = true, order.push_back(v);
  }
  return order;
}

// Pushes apart every two nodes closer than kApart; true once none are left.
bool separate(int nodes, std::vector<double>& x, std::vector<double>& y) {
  const auto turn = turns(at(nodes + 1));
  for (int pass = 0; pass < 500; pass++) {
    bool moved = false;
    for (int u = 1; u <= nodes; u++)
      for (int v = u + 1; v <= nodes; v++) {
        double dx = x[at(u)] - x[at(v)], dy = y[at(u)] - y[at(v)], d = length(dx, dy);
        if (d >= kApart) continue;
        if (d < 1e-9) dx = turn[at(u)].first, dy = turn[at(u)].second, d = 1;
        double push = (kApart - d) / 2 + 0.01;
        x[at(u)] += dx / d * push, y[at(u)] += dy / d * push;
        x[at(v)] -= dx / d * push, y[at(v)] -= dy / d * push;
        moved = true;
      }
    if (!moved) return true;
  }
  return false;
}
}  // namespace

std::vector<Point> layout(int nodes, const std::vector<NodePair>& edges) {
  std::vector<Point> out(at(std::max(nodes, 0) + 1), Point{0, 0});
  if (nodes <= 0) return out;
  std::vector<std::vector<int>> nb(at(nodes + 1));
  std::vector<NodePair> links;
  for (const NodePair& a : edges)
    if (a.first >= 1 && a.second <= nodes && a.first < a.second) {
      nb[at(a.first)].push_back(a.second);
      nb[at(a.second)].push_back(a.first);
      links.push_back(a);
    }

  // The nodes start on a spiral, neighbours near one another.
  const double ideal = 1.4 * kNodeGap;
  const double side = std::sqrt(static_cast<double>(nodes)) * ideal;
  std::vector<double> x(at(nodes + 1)), y(at(nodes + 1));
  std::vector<int> order = spreadOrder(nodes, nb);
  const auto turn = turns(order.size());
  for (std::size_t i = 0; i < order.size(); i++) {
    double r = side / 2 * std::sqrt((static_cast<double>(i) + 0.5) / nodes);
    x[at(order[i])] = r * turn[i].first;
    y[at(order[i])] = r * turn[i].second;
  }

  // Fruchterman and Reingold: all nodes repel, edges pull, a weak pull to the middle keeps apart
  // pieces together, and the steps cool down.
  const int rounds = 400;
  std::vector<double> fx(at(nodes + 1)), fy(at(nodes + 1));
  for (int round = 0; round < rounds; round++) {
    double cx = 0, cy = 0;
    for (int v = 1; v <= nodes; v++) cx += x[at(v)], cy += y[at(v)];
    cx /= nodes, cy /= nodes;
    for (int v = 1; v <= nodes; v++) fx[at(v)] = (cx - x[at(v)]) * 0.05, fy[at(v)] = (cy - y[at(v)]) * 0.05;
    for (int u = 1; u <= nodes; u++)
      for (int v = u + 1; v <= nodes; v++) {
        double dx = x[at(u)] - x[at(v)], dy = y[at(u)] - y[at(v)];
        double f = ideal * ideal / std::max(dx * dx + dy * dy, 0.01);
        fx[at(u)] += dx * f, fy[at(u)] += dy * f;
        fx[at(v)] -= dx * f, fy[at(v)] -= dy * f;
      }
    for (const NodePair& a : links) {
      double dx = x[at(a.first)] - x[at(a.second)], dy = y[at(a.first)] - y[at(a.second)];
      double f = length(dx, dy) / ideal;
      fx[at(a.first)] -= dx * f, fy[at(a.first)] -= dy * f;
      fx[at(a.second)] += dx * f, fy[at(a.second)] += dy * f;
    }
    const double heat = side / 6 * (1.0 - static_cast<double>(round) / rounds) + 0.3;
    for (int v = 1; v <= nodes; v++) {
      double len = length(fx[at(v)], fy[at(v)]);
      if (len <= 0) continue;
      double stepLen = std::min(len, heat);
      x[at(v)] += fx[at(v)] / len * stepLen;
      y[at(v)] += fy[at(v)] / len * stepLen;
    }
  }

  // Should the pushing not settle, a grid keeps the promise.
  if (!separate(nodes, x, y)) {
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    for (int v = 1; v <= nodes; v++) {
      x[at(v)] = (v - 1) % cols * 2.0 * kNodeGap;
      y[at(v)] = (v - 1) / cols * 2.0 * kNodeGap;
    }
  }
  const double left = *std::min_element(x.begin() + 1, x.end()), top = *std::min_element(y.begin() + 1, y.end());
  for (int v = 1; v <= nodes; v++)
    out[at(v)] = {static_cast<int>(std::lround(x[at(v)] - left)) + 2 * kNodeRadius,
                  static_cast<int>(std::lround(y[at(v)] - top)) + 2 * kNodeRadius};
  return out;
}

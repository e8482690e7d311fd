// explain's DOT picture of the failing moment.
#include <algorithm>
#include <set>
#include <string>

#include "explain/render.h"

// Sorts what the diagnosis holds into red edges, dashed pairs and ringed nodes, then prints the
// graph in one pass. The sets remove duplicates and keep the output in increasing order.
void writeDot(std::ostream& o, const Diagnosis& d) {
  std::set<NodePair> red;  // edges of the graph drawn in red
  std::set<NodePair> missing;  // pairs that are no edge but matter, drawn dashed
  std::set<int> marked;  // nodes ringed
  for (std::size_t i = 0; i < d.cycle.size(); i++) {
    // The modulo closes the ring: for the cycle 3, 1, 2 the last pair is 2 and 3. Smaller-first
    // order is what lets the lookup against the graph's edges match.
    int a = d.cycle[i], b = d.cycle[(i + 1) % d.cycle.size()];
    red.insert({std::min(a, b), std::max(a, b)});
  }
  red.insert(d.extra.begin(), d.extra.end());
  missing.insert(d.missing.begin(), d.missing.end());
  if (d.stage == kSteps && d.drawEnd != 0) {
    marked = {d.drawEnd, d.eraseEnd};
    // This edge is already in the graph, so it is recoloured; a missing one has no line there and
    // needs its own dashed one.
    if (d.rule == Rule::drawExisting) red.insert({std::min(d.drawEnd, d.drawTo), std::max(d.drawEnd, d.drawTo)});
    if (d.rule == Rule::eraseMissing) missing.insert({std::min(d.eraseEnd, d.eraseTo), std::max(d.eraseEnd, d.eraseTo)});
  }

  const std::string title = accepted(d.verdict) ? verdictLine(d) : failureLine(d);
  std::string label;
  for (char c : title) label += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  o << "graph checker {\n  label=\"" << label << "\";\n  labelloc=t;\n  node [shape=circle];\n";
  std::set<int> nodes(marked.begin(), marked.end());
  for (int v = 1; v <= d.nodes; v++) nodes.insert(v);
  for (int v : nodes) o << "  " << v << (marked.count(v) ? " [color=red, penwidth=2]" : "") << ";\n";
  for (const NodePair& a : d.graph)
    o << "  " << a.first << " -- " << a.second << (red.count(a) ? " [color=red, penwidth=3]" : "") << ";\n";
  for (const NodePair& a : missing) o << "  " << a.first << " -- " << a.second << " [color=red, style=dashed];\n";
  o << "}\n";
}

// The generated test files: the worked example as the sample and a file for every subtask, made
// through gen's canonical mode with fixed seeds.
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "gen/gen.h"
#include "packages/packages.h"
#include "packages/texts.h"

namespace pkg {
namespace {
// The generated test cases: a few per subtask, small enough for the submissions to carry all their
// outputs, with the node and pen counts at the tables' limits among them. A subtask's test cases
// are one file: the checker scores a file by its lowest test case, which is a subtask's rule, and
// DOMjudge leaves a rejected file out of a group's lowest score.
struct Planned {
  int subtask, n, k, m, T;
};
const Planned kPlans[] = {
    {1, 8, 1, 12, 3},   {1, 204, 3, 150, 1}, {2, 20, 2, 40, 3},  {2, 60, 6, 90, 2},
    {3, 15, 3, 30, 3},  {3, 120, 5, 100, 2}, {4, 30, 2, 60, 3},  {4, 204, 404, 60, 1},
    {5, 1, 0, 0, 2},    {5, 40, 4, 80, 2},
};
}  // namespace

std::string betweenSignatures(const std::string& output) {
  const std::size_t from = output.find('\n') + 1, to = output.rfind('\n', output.size() - 2) + 1;
  return output.substr(from, to - from);
}

std::string resigned(const std::string& output, const std::string& signature) {
  return signature + "\n" + betweenSignatures(output) + signature + "\n";
}

namespace {
// The test cases of several canonical runs of one subtask as one run named `name`.
Test joined(const std::string& name, int subtask, const std::vector<Triple>& runs) {
  Test t{name, subtask, "", "", ""};
  std::string cases, steps;
  int T = 0;
  for (const Triple& r : runs) {
    const std::vector<std::string> head = lines(r.input);
    int part = 0;
    std::sscanf(head[1].c_str(), "%*d %d", &part);
    T += part;
    const std::size_t body = r.input.find('\n', r.input.find('\n') + 1) + 1;
    cases += r.input.substr(body);
    steps += betweenSignatures(r.output);
    t.answer += r.answer;
  }
  t.input = name + "\n" + std::to_string(subtask) + " " + std::to_string(T) + "\n" + cases;
  const std::string sig = lines(runs[0].output)[0];
  t.output = sig + "\n" + steps + sig + "\n";
  return t;
}
}  // namespace

Test workedExample(const fs::path& example, const std::string& signature) {
  const std::string in = slurp(example / "input");
  return {"worked", 0, "worked" + in.substr(in.find('\n')), resigned(slurp(example / "output"), signature), slurp(example / "answer")};
}

std::vector<Test> tests(const fs::path& example, const std::string& signature) {
  std::vector<Test> all{workedExample(example, signature)};
  std::uint64_t seed = 1;
  for (int subtask = 1; subtask <= kSubtasks; subtask++) {
    const std::string name = "subtask" + std::to_string(subtask);
    std::vector<Triple> runs;
    for (const Planned& p : kPlans) {
      if (p.subtask != subtask) continue;
      GenPlan g;
      g.subtask = p.subtask;
      g.n = p.n;
      g.k = p.k;
      g.m = p.m;
      g.T = p.T;
      g.seed = seed++;
      g.canonical = true;
      g.token = name;
      runs.push_back(generate(g));
    }
    all.push_back(joined(name, subtask, runs));
    all.back().output = resigned(all.back().output, signature);
  }
  return all;
}
}  // namespace pkg

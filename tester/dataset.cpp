#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "checker/reader.h"
#include "gen/command.h"
#include "tester/tester.h"

namespace fs = std::filesystem;

int inputSubtask(const std::string& path) {
  static Src in;
  openFile(in, path.c_str());
  char ignored[1];
  readToken(in, ignored, 0);
  int subtask = 0;
  readInt(in, subtask);
  closeSrc(in);
  return subtask;
}

namespace {
// The packages' sample, which every judging system scores apart, weighing nothing.
bool inSample(const fs::path& relative) {
  for (const fs::path& part : relative.parent_path())
    if (part == "sample") return true;
  return false;
}
}  // namespace

std::vector<Test> findTests(const std::string& dir, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "the data folder " + dir + (fs::exists(dir, ec) ? " is not a folder" : " does not exist");
    return {};
  }
  std::vector<Test> tests;
  fs::recursive_directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.extension() != ".in" || !it->is_regular_file(ec)) continue;
    Test t;
    const fs::path relative = p.lexically_relative(dir);
    t.name = relative.generic_string();
    t.input = p.string();
    fs::path answer = p;
    answer.replace_extension(".ans");
    t.answer = answer.string();
    t.skipped = !fs::is_regular_file(answer, ec);
    t.sample = inSample(relative);
    t.subtask = inputSubtask(t.input);
    tests.push_back(t);
  }
  if (ec) {
    error = "cannot read the data folder " + dir + ": " + ec.message();
    return {};
  }
  std::sort(tests.begin(), tests.end(), [](const Test& a, const Test& b) { return a.name < b.name; });
  return tests;
}

std::vector<Test> seedTests(const Options& o, const std::string& folder, std::string& error) {
  std::vector<Test> tests;
  for (long long seed = o.firstSeed; seed <= o.lastSeed; seed++) {
    const std::string dir = folder + "/seed-" + std::to_string(seed);
    std::vector<std::string> args{"gen"};
    args.insert(args.end(), o.genArgs.begin(), o.genArgs.end());
    for (const std::string& a : {std::string("--seed"), std::to_string(seed), dir}) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    std::ostringstream out, err;
    if (genCommand(static_cast<int>(argv.size()), argv.data(), out, err) != 0) {
      // gen's first line names the fault; its help is gen's own to give.
      const std::string words = err.str();
      error = words.substr(0, words.find('\n')) + " (gen --help lists gen's options)";
      return {};
    }
    Test t;
    t.name = "seed " + std::to_string(seed);
    t.input = dir + "/input";
    t.answer = dir + "/answer";
    t.subtask = inputSubtask(t.input);
    tests.push_back(t);
    // gen's own output is of no use here: the solution makes its own.
    std::error_code ec;
    fs::remove(dir + "/output", ec);
  }
  return tests;
}

// The packages' data: the limits the statement states are those the validators enforce, and
// packages made from the setter's own data set keep the generated ones' layout, groups and points,
// the setter's files and solution as they are, and refuse, naming it, what they cannot carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gen/gen.h"
#include "tests/packages_harness.h"

namespace {
// The number after `before` in the statement, its digits grouped by commas as the statement writes
// them; -1 where the statement does not say it.
long long statedAfter(const std::string& html, const std::string& before) {
  const std::size_t at = html.find(before);
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at + before.size(); i < html.size() && (std::isdigit(static_cast<unsigned char>(html[i])) || html[i] == ','); i++)
    if (html[i] != ',') digits += html[i];
  return digits.empty() ? -1 : std::stoll(digits);
}

// A canonical input of one subtask: T test cases, each on n nodes whose trees are both the path.
std::string pathInput(long long subtask, long long T, long long n) {
  std::string in = "t\n" + std::to_string(subtask) + " " + std::to_string(T) + "\n";
  for (long long t = 0; t < T; t++) {
    in += std::to_string(n) + "\n";
    for (int tree = 0; tree < 2; tree++)
      for (long long u = 1; u < n; u++) in += std::to_string(u) + " " + std::to_string(u + 1) + "\n";
  }
  return in;
}

// Each limit the statement states is the one the validators enforce, the built one and the one
// file the Kattis package carries, compiled alone as a judge compiles it: a file at the limit is
// valid, one past it is not; the limit on the steps, which only outputs hold, is the checker's.
TEST(Packages, TheValidatorsEnforceTheLimitsTheStatementStates) {
  const std::string html = slurp(writeStatement("limits", sig()));
  const long long tests = statedAfter(html, "&le; <var>T</var> &le; "), nodes = statedAfter(html, "&le; <var>n</var> &le; "),
                  pens = statedAfter(html, "&le; <var>k</var> &le; "), steps = statedAfter(html, "&le; <var>m</var> &le; ");
  long long subtasks = 0;
  while (holds(html, "<tr><td>" + std::to_string(subtasks + 1) + "</td>")) subtasks++;
  ASSERT_GT(tests, 0);
  ASSERT_GT(nodes, 0);
  ASSERT_GE(pens, 0);
  ASSERT_GT(steps, 0);
  ASSERT_GT(subtasks, 0);
  const std::string carried = slurp((packages() / kKattis / "input_validators/validate.cpp").string());
  EXPECT_FALSE(holds(carried, "#include \"validate")) << "the package's validator includes a file it does not carry";
  const fs::path alone = freshFolder("validate-alone");
  put(alone / "validate.cpp", carried);
  const std::string compiledAlone = compiled((alone / "validate.cpp").string(), (alone / "validate").string());
  struct Case {
    const char* what;
    std::string input, answer;  // answer empty: the input is checked
    bool valid;
  };
  const std::string ones = [&] {
    std::string a;
    for (long long t = 0; t < tests; t++) a += "0\n";
    return a;
  }();
  const Case cases[] = {
      {"T at the limit", pathInput(1, tests, 1), "", true},
      {"T past it", pathInput(1, tests + 1, 1), "", false},
      {"n at the limit", pathInput(1, 1, nodes), "", true},
      {"n past it", pathInput(1, 1, nodes + 1), "", false},
      {"the last subtask", pathInput(subtasks, 1, 1), "", true},
      {"a subtask past it", pathInput(subtasks + 1, 1, 1), "", false},
      {"an answer for T test cases", pathInput(1, tests, 1), ones, true},
      {"a reference pen count at the limit", pathInput(1, 1, 2), std::to_string(pens) + "\n", true},
      {"a reference pen count past it", pathInput(1, 1, 2), std::to_string(pens + 1) + "\n", false},
  };
  for (const std::string& exe : {std::string(VALIDATE_EXE), compiledAlone})
    for (const Case& c : cases) {
      const std::string in = scratch("limit.in", c.input);
      Outcome o = c.answer.empty() ? spawnProgram(exe, {}, in) : spawnProgram(exe, {in}, scratch("limit.ans", c.answer));
      EXPECT_EQ(o.status, c.valid ? 42 : 43) << exe << ", " << c.what << ": " << o.err;
    }
  // One pen whose ends travel together along the tree 1-2, as many steps as the statement allows
  // and one more.
  for (const long long m : {steps, steps + 1}) {
    std::string out = sig() + "\n1 " + std::to_string(m) + "\n1\n";
    for (long long s = 0; s < m; s++) out += s % 2 == 0 ? "1 2 2\n" : "1 1 1\n";
    const Lines v = checkTexts("x 5 1\n2\n1 2\n1 2\n", out + sig() + "\n", "1\n");
    EXPECT_EQ(v.message, m == steps ? "Correct" : "Invalid operation") << m << " steps";
  }
}

// A setter's data set: a folder of subtaskN/ folders of NAME.in and NAME.ans, made by gen --canonical
// (each input's first token its name), and the outputs signed with the build's token, by name.
struct SetterFile {
  const char* folder;
  const char* name;
  int subtask, n, k, m, T;
};
const SetterFile kSetterFiles[] = {
    {"subtask1", "alpha", 1, 8, 1, 12, 2}, {"subtask1", "beta", 1, 30, 2, 40, 3}, {"subtask2", "c2", 2, 20, 2, 40, 1},
    {"subtask3", "c3", 3, 15, 3, 30, 2},   {"subtask4", "c4", 4, 30, 2, 60, 1},   {"subtask5", "c5", 5, 6, 1, 10, 1},
};
std::map<std::string, std::string> writeSetterData(const fs::path& dir, const std::vector<SetterFile>& more = {}) {
  std::map<std::string, std::string> outputs;
  std::vector<SetterFile> all(std::begin(kSetterFiles), std::end(kSetterFiles));
  all.insert(all.end(), more.begin(), more.end());
  std::uint64_t seed = 40;
  for (const SetterFile& f : all) {
    GenPlan g;
    g.subtask = f.subtask;
    g.n = f.n;
    g.k = f.k;
    g.m = f.m;
    g.T = f.T;
    g.seed = seed++;
    g.canonical = true;
    g.token = f.name;
    const Triple t = generate(g);
    fs::create_directories(dir / f.folder);
    put(dir / f.folder / (std::string(f.name) + ".in"), t.input);
    put(dir / f.folder / (std::string(f.name) + ".ans"), t.answer);
    outputs[f.name] = sig() + t.output.substr(t.output.find('\n'), t.output.rfind('\n', t.output.size() - 2) - t.output.find('\n') + 1) +
                      sig() + "\n";
  }
  return outputs;
}

// A solution that prints, for the test its input names, the output given for it, or gives up
// (counts of -2) on the tests named in `wrong`.
std::string storedSolution(const std::map<std::string, std::string>& outputs, const std::set<std::string>& wrong = {}) {
  std::string text = "#include <iostream>\n#include <map>\n#include <string>\nint main() {\n  const std::map<std::string, std::string> out = {\n";
  for (const auto& [name, output] : outputs)
    text += "      {\"" + name + "\", R\"out(" + (wrong.count(name) > 0 ? sig() + "\n-2 -2\n" + sig() + "\n" : output) + ")out\"},\n";
  return text + "  };\n  std::string name;\n  std::cin >> name;\n  if (out.count(name)) std::cout << out.at(name);\n}\n";
}

// The points a solution gets from the Kattis package as its groups add them up: within a subtask's
// group the lowest of its files (a rejected one 0), the subtasks summed; the checker judges each.
double kattisTotal(const fs::path& kattisDir, const std::string& exe) {
  std::map<std::string, double> lowest;
  for (const fs::path& in : files(kattisDir / "data/secret", ".in")) {
    const std::string subtask = fs::relative(in, kattisDir / "data/secret").begin()->string();
    Outcome run = spawnProgram(exe, {}, in.string());
    const Judged j = kattis(KATTIS_SINGLE, in, scratch("output", run.out), flagsOf(in));
    EXPECT_TRUE(j.status == 42 || j.status == 43) << in;
    const double got = j.status == 42 ? std::atof(j.score.c_str()) : 0;
    lowest[subtask] = lowest.count(subtask) > 0 ? std::min(lowest[subtask], got) : got;
  }
  double total = 0;
  for (const auto& [subtask, got] : lowest) total += got;
  return total;
}

// Packages from the setter's own data: the same layout, groups and points as from generated data,
// the setter's files as they are, their own groups inside a subtask of several files (DOMjudge
// leaves a rejected file out of a group's lowest score, but scores a rejected group 0); the
// setter's solution as the accepted submission, or no submission at all; the setter's samples in
// place of the worked example when the data set has sample/.
TEST(Packages, FromTheSettersData) {
  for (const bool withSamples : {false, true}) {
    SCOPED_TRACE(withSamples ? "with sample/" : "without sample/");
    const fs::path data = freshFolder("setter-data");
    const std::vector<SetterFile> samples = {{"sample", "first", 1, 4, 1, 4, 1}, {"sample", "second", 3, 5, 2, 6, 1}};
    const std::map<std::string, std::string> outputs = writeSetterData(data, withSamples ? samples : std::vector<SetterFile>{});
    const std::string solution = scratch("solution.cpp", storedSolution(outputs));
    std::vector<std::string> more{"--data", data.string(), "--validate-exe", VALIDATE_EXE};
    if (!withSamples) more.insert(more.end(), {"--solution", solution});
    const fs::path dir = freshFolder("from-setter");
    Outcome o = runPackages(dir, sig(), "pens", more);
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path k = dir / kKattis, c = dir / kCms, p = dir / kPolygon;

    // The Kattis layout: every file of the setter's as it is, each in a group of its own where its
    // subtask has two.
    std::vector<std::string> held;
    for (const fs::path& in : files(k / "data", ".in")) held.push_back(fs::relative(in, k / "data").generic_string());
    // The setter's samples have no reference output, which problemtools wants of a sample's answer:
    // they are CMS's and Polygon's samples, and the Kattis package has none.
    std::vector<std::string> want = withSamples ? std::vector<std::string>{} : std::vector<std::string>{"sample/worked.in"};
    for (const char* f : {"secret/subtask1/alpha/alpha.in", "secret/subtask1/beta/beta.in", "secret/subtask2/c2.in",
                          "secret/subtask3/c3.in", "secret/subtask4/c4.in", "secret/subtask5/c5.in"})
      want.push_back(f);
    EXPECT_EQ(held, want);
    for (const std::string& in : held) {
      if (in == "sample/worked.in") continue;
      const std::string name = fs::path(in).stem().string(), folder = in.rfind("sample/", 0) == 0 ? "sample" : "subtask" + in.substr(14, 1);
      EXPECT_EQ(slurp((k / "data" / in).string()), slurp((data / folder / (name + ".in")).string())) << in;
      EXPECT_EQ(slurp((k / "data" / fs::path(in).replace_extension(".ans")).string()), slurp((data / folder / (name + ".ans")).string()))
          << in;
      EXPECT_EQ(spawnProgram(VALIDATE_EXE, {}, (k / "data" / in).string()).status, 42) << in;
    }
    EXPECT_TRUE(holds(slurp((k / "data/secret/subtask1/testdata.yaml").string()), "grader_flags: min\n"));
    EXPECT_EQ(pointsOf(k / "data/secret/subtask1/beta/beta.in"), 9);
    std::vector<std::string> submissions;
    if (fs::exists(k / "submissions"))
      for (const auto& e : fs::recursive_directory_iterator(k / "submissions"))
        if (e.is_regular_file()) submissions.push_back(fs::relative(e.path(), k).generic_string());
    EXPECT_EQ(submissions, withSamples ? std::vector<std::string>{} : std::vector<std::string>{"submissions/accepted/solution.cpp"});
    if (!withSamples) {
      EXPECT_EQ(slurp((k / "submissions/accepted/solution.cpp").string()), slurp(solution));
    }

    // Judged file by file and added up by groups: the setter's solution full points; one that gives
    // up on one file of the two of subtask 1 loses subtask 1's points alone.
    const std::string right = compiled(solution, (dir / "right").string());
    const std::string wrongOnBeta = compiled(scratch("wrong.cpp", storedSolution(outputs, {"beta"})), (dir / "wrong").string());
    EXPECT_DOUBLE_EQ(kattisTotal(k, right), 100);
    EXPECT_DOUBLE_EQ(kattisTotal(k, wrongOnBeta), 91);

    // CMS and Polygon: the same files in the same order, the samples public, one group per
    // subtask with its files.
    const std::string samplesGroup = withSamples ? "[0, 2]" : "[0, 1]";
    const std::string task = slurp((c / "task.yaml").string());
    EXPECT_TRUE(holds(task, "n_input: 8\n") == withSamples && holds(task, "n_input: 7\n") != withSamples) << task;
    EXPECT_TRUE(holds(task, std::string("public_testcases: \"") + (withSamples ? "0,1" : "0") + "\"\n")) << task;
    EXPECT_TRUE(holds(task, "score_type_parameters: [" + samplesGroup + ", [9, 2], [14, 1], [20, 1], [37, 1], [20, 1]]\n")) << task;
    const std::string problem = slurp((p / "problem.xml").string());
    for (const char* group : {"<group name=\"0\"", "<group name=\"1\"", "<group name=\"5\""}) {
      std::size_t found = 0;
      for (std::size_t at = problem.find(group); at != std::string::npos; at = problem.find(group, at + 1)) found++;
      EXPECT_EQ(found, 1u) << group;
    }
    EXPECT_TRUE(holds(slurp((p / "files/cms_conf.py").string()), withSamples ? "public=i < 2," : "public=i < 1,"));
    std::vector<fs::path> order;  // the setter's inputs as CMS and Polygon number them; empty: the worked example
    if (withSamples) order = {data / "sample/first.in", data / "sample/second.in"};
    else order = {""};
    for (const char* f : {"subtask1/alpha.in", "subtask1/beta.in", "subtask2/c2.in", "subtask3/c3.in", "subtask4/c4.in", "subtask5/c5.in"})
      order.push_back(data / f);
    for (std::size_t i = 0; i < order.size(); i++) {
      const fs::path cmsIn = c / ("input/input" + std::to_string(i) + ".txt"), cmsAns = c / ("output/output" + std::to_string(i) + ".txt");
      EXPECT_EQ(slurp((p / "tests" / ("0" + std::to_string(i + 1))).string()), slurp(cmsIn.string())) << i;
      if (order[i].empty()) continue;  // the worked example, for which the solution stores no output
      EXPECT_EQ(slurp(cmsIn.string()), slurp(order[i].string())) << i;
      EXPECT_EQ(slurp(cmsAns.string()), slurp(fs::path(order[i]).replace_extension(".ans").string())) << i;
      const std::string output = scratch("cms-output", spawnProgram(right, {}, cmsIn.string()).out);
      Outcome judged = spawnProgram((c / "check/checker").string(), {cmsIn.string(), cmsAns.string(), output});
      EXPECT_EQ(judged.out, "1.0000000\n") << i << ": " << judged.err;
    }
  }
}

// A data set that the packages cannot be made from is refused, naming the file and, for a file
// that validate refuses, validate's words; nothing is written.
TEST(Packages, SettersFilesThatFailAreNamed) {
  const struct {
    const char* what;
    void (*spoil)(const fs::path& data);
    const char* says;
  } spoilt[] = {
      {"an input validate refuses", [](const fs::path& d) { put(d / "subtask2/c2.in", "c2\n2 11\n1\n"); },
       "subtask2/c2.in is refused by validate: line 2, column 3: the number of test cases must be within 1..10, found 11"},
      {"an answer validate refuses", [](const fs::path& d) { put(d / "subtask3/c3.ans", "405\n0\n"); },
       "subtask3/c3.ans is refused by validate: line 1, column 1: test case 1 of 2: the reference pen count must be within 0..404"},
      {"an input without its answer", [](const fs::path& d) { fs::remove(d / "subtask4/c4.ans"); }, "subtask4/c4.in has no c4.ans beside it"},
      {"an answer without its input", [](const fs::path& d) { put(d / "subtask5/lone.ans", "0\n"); }, "subtask5/lone.ans has no lone.in beside it"},
      {"a stray file", [](const fs::path& d) { put(d / "subtask5/notes.txt", ""); }, "subtask5/notes.txt is neither a test's NAME.in nor its NAME.ans"},
      {"a subtask missing", [](const fs::path& d) { fs::remove_all(d / "subtask3"); }, "subtask3/ is missing"},
      {"a subtask empty", [](const fs::path& d) { fs::remove_all(d / "subtask3"); fs::create_directory(d / "subtask3"); }, "subtask3/ holds no test"},
      {"a folder of no subtask", [](const fs::path& d) { fs::create_directory(d / "subtask6"); }, "subtask6 is neither sample/ nor a folder subtask1/ to subtask5/"},
      {"a file in another subtask's folder",
       [](const fs::path& d) {
         fs::copy_file(d / "subtask2/c2.in", d / "subtask5/c2.in");
         fs::copy_file(d / "subtask2/c2.ans", d / "subtask5/c2.ans");
       },
       "subtask5/c2.in is in subtask5/ but its input says subtask 2"},
      {"a name no package can carry", [](const fs::path& d) { fs::rename(d / "subtask5/c5.in", d / "subtask5/-c5.in"); },
       "subtask5/-c5.in: a test's name is letters, digits"},
  };
  for (const auto& s : spoilt) {
    SCOPED_TRACE(s.what);
    const fs::path data = freshFolder("spoilt-data");
    writeSetterData(data);
    s.spoil(data);
    const fs::path dir = freshFolder("spoilt");
    Outcome o = runPackages(dir, sig(), "pens", {"--data", data.string(), "--validate-exe", VALIDATE_EXE});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(holds(o.err, s.says)) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_TRUE(fs::is_empty(dir));
  }
  // The setter's solution goes with the setter's data only.
  const fs::path dir = freshFolder("spoilt");
  Outcome o = runPackages(dir, sig(), "pens", {"--solution", scratch("solution.cpp", "int main() {}\n")});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(holds(o.err, "--solution is the setter's reference solution for --data's tests")) << o.err;
}
}  // namespace

// mkpackages: writes a ready problem package per judging system from the shipped example and
// generated test data: kattis/ (the Kattis problem package format, legacy version), cms/ (a CMS task
// folder) and testlib/ (a Polygon-style folder for judges that run testlib checkers). The same
// sources always give the same files.
//   mkpackages --example DIR --validate FILE --kattis FILE --cms FILE --testlib FILE OUT
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gen/gen.h"

namespace fs = std::filesystem;

namespace {
// One test file; its name is also the input's first token, by which the demonstration submissions
// find the output they print.
struct Test {
  std::string name;
  int subtask;
  bool sample;
  std::string input, output, answer;  // output: a reference output, whose pen counts are the answer
};

// The generated test files: a few per subtask, small enough for the submissions to carry all their
// outputs, with the node and pen counts at the tables' limits among them.
struct Planned {
  int subtask, n, k, m, T;
};
const Planned kPlans[] = {
    {1, 8, 1, 12, 3},   {1, 204, 3, 150, 1}, {2, 20, 2, 40, 3},  {2, 60, 6, 90, 2},
    {3, 15, 3, 30, 3},  {3, 120, 5, 100, 2}, {4, 30, 2, 60, 3},  {4, 204, 404, 60, 1},
    {5, 1, 0, 0, 2},    {5, 40, 4, 80, 2},
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::vector<Test> tests(const fs::path& example) {
  std::vector<Test> all;
  // The shipped example is the sample, its first token renamed after its file.
  std::string in = slurp(example / "input");
  all.push_back({"worked", 1, true, "worked" + in.substr(in.find('\n')), slurp(example / "output"), slurp(example / "answer")});
  std::map<int, int> count;
  for (const Planned& p : kPlans) {
    GenPlan g;
    g.subtask = p.subtask;
    g.n = p.n;
    g.k = p.k;
    g.m = p.m;
    g.T = p.T;
    g.seed = static_cast<std::uint64_t>(all.size());
    g.canonical = true;
    g.token = "subtask" + std::to_string(p.subtask) + "-" + std::to_string(++count[p.subtask]);
    Triple t = generate(g);
    all.push_back({g.token, p.subtask, false, t.input, t.output, t.answer});
  }
  return all;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) all.push_back(l);
  return all;
}

// The same run with one more pen in every test case, which starts on node 1 and never moves: under
// subtask 3 that costs a factor of 0.97, so the run is accepted with less than the full score.
// Reads the canonical layout: the signature, per test case "k m", the start nodes (when k > 0) and
// m steps, the signature.
std::string withIdlePen(const std::string& output) {
  std::vector<std::string> l = lines(output);
  std::string out = l[0] + "\n";
  for (std::size_t i = 1; i + 1 < l.size();) {
    int k = 0, m = 0;
    std::sscanf(l[i++].c_str(), "%d %d", &k, &m);
    out += std::to_string(k + 1) + " " + std::to_string(m) + "\n";
    out += (k > 0 ? l[i++] + " " : "") + "1\n";
    for (int s = 0; s < m; s++) out += l[i++] + "\n";
  }
  return out + l.back() + "\n";
}

// Outputs that are rejected: a run that gives up on every test case (the counts -2), or one that
// stops before its closing signature.
std::string rejected(const Test& t, std::size_t index) {
  std::vector<std::string> l = lines(t.output);
  std::string out = l[0] + "\n";
  if (index % 2 == 0) {
    int T = 0;
    std::sscanf(lines(t.input)[1].c_str(), "%*d %d", &T);
    for (int c = 0; c < T; c++) out += "-2 -2\n";
    return out + l.back() + "\n";
  }
  return t.output.substr(0, t.output.size() - l.back().size() - 1);
}

// A program that prints, for the test file its input names, the output stored for it.
std::string submission(const std::string& about, const std::vector<Test>& all,
                       std::string (*outputOf)(const Test&, std::size_t)) {
  std::string s =
      "// Demonstration submission: prints the output stored for the test file that its input names\n"
      "// (the input's first token).\n// " + about + "\n"
      "#include <iostream>\n#include <string>\n\n"
      "struct Stored {\n  const char* name;\n  const char* output;\n};\n\n"
      "const Stored kStored[] = {\n";
  for (std::size_t i = 0; i < all.size(); i++)
    s += "    {\"" + all[i].name + "\", R\"out(" + outputOf(all[i], i) + ")out\"},\n";
  s += "};\n\n"
       "int main() {\n  std::string name;\n  std::cin >> name;\n"
       "  for (const Stored& s : kStored)\n    if (name == s.name) std::cout << s.output;\n  return 0;\n}\n";
  return s;
}

// The statement, for the package to be complete; the checker's rules in brief.
const char kStatement[] = R"tex(\problemname{Pen moves}

Turn a tree on the nodes $1, \ldots, n$ into a given target tree by moving pens. Every pen has a
drawing end and an erasing end, both starting on one node. A step moves one pen: its drawing end
moves to a new node and draws the edge between its old and new node, which must not exist yet; its
erasing end moves to a new node and erases the edge between its old and new node, which must exist.
When the pair to draw and the pair to erase are the same, only the ends move. After every step the
graph must still be a tree; after the last step it should be the target tree.

\section*{Input}
A token, then the subtask and the number of test cases $T$; per test case the node count $n$
($1 \le n \le 204$), the $n-1$ edges of the initial tree and the $n-1$ edges of the target tree,
one pair $u$ $v$ per line.

\section*{Output}
The task's signature token; per test case the pen count $k$ ($0 \le k \le 404$) and the step count
$m$, the $k$ start nodes, and $m$ steps $i$ $x$ $y$: pen $i$'s drawing end moves to $x$, its erasing
end to $y$; then the signature token again.

\section*{Scoring}
Under subtask 3 every pen beyond the reference count multiplies the score by $0.97$. Subtask 4
requires the reference pen count, and every started block of 2000 steps beyond 10000 costs 1\% of
33 of its 37 points. A test file scores the lowest factor of its test cases, out of 10.
)tex";

void kattis(const fs::path& dir, const std::vector<Test>& all, const std::string& validate, const std::string& checker) {
  write(dir / "problem_statement" / "problem.en.tex", kStatement);
  write(dir / "problem.yaml",
        "name: Pen moves\n"
        "type: scoring\n"
        "# The output validator writes each test file's score, out of 10, to score.txt.\n"
        "validation: custom score\n"
        "validator_flags: score\n");
  for (const Test& t : all) {
    const fs::path group = dir / "data" / (t.sample ? "sample" : "secret");
    write(group / (t.name + ".in"), t.input);
    write(group / (t.name + ".ans"), t.output);
    if (t.sample) {
      // The samples count among the secret data too, as links that reuse their results.
      fs::create_directories(dir / "data" / "secret");
      for (const char* ext : {".in", ".ans"}) fs::create_symlink("../sample/" + t.name + ext, dir / "data" / "secret" / (t.name + ext));
    }
  }
  const std::string range = "range: 0 " + std::to_string(10 * all.size()) + "\n";
  write(dir / "data" / "testdata.yaml",
        "# The problem's score is the secret group's, which holds the samples too; every test file\n"
        "# scores up to 10.\n"
        "on_reject: continue\n"
        "grader_flags: ignore_sample\n" + range);
  write(dir / "data" / "sample" / "testdata.yaml", "grader_flags: sum\n");
  write(dir / "data" / "secret" / "testdata.yaml", "grader_flags: sum\n" + range);
  write(dir / "input_validators" / "validate.cpp", validate);
  write(dir / "output_validators" / "checker-kattis.cpp", checker);
  write(dir / "submissions" / "accepted" / "accepted.cpp",
        submission("Each is the reference output: full score.", all, [](const Test& t, std::size_t) { return t.output; }));
  write(dir / "submissions" / "partially_accepted" / "partially_accepted.cpp",
        submission("Under subtask 3 each uses one pen more than the reference: 9.7 of 10 there.", all,
                   [](const Test& t, std::size_t) { return t.subtask == 3 ? withIdlePen(t.output) : t.output; }));
  write(dir / "submissions" / "wrong_answer" / "wrong_answer.cpp",
        submission("Each gives up (the counts -2) or stops before its closing signature.", all, rejected));
}

// A file name's number, two digits at least.
std::string numbered(std::size_t i) {
  std::string n = std::to_string(i);
  return n.size() < 2 ? "0" + n : n;
}

void cms(const fs::path& dir, const std::vector<Test>& all, const std::string& checker) {
  write(dir / "task.yaml",
        "name: pens\n"
        "title: Pen moves\n"
        "n_input: " + std::to_string(all.size()) + "\n"
        "infile: \"\"\n"
        "outfile: \"\"\n"
        "public_testcases: 0\n");
  for (std::size_t i = 0; i < all.size(); i++) {
    write(dir / "input" / ("input" + std::to_string(i) + ".txt"), all[i].input);
    write(dir / "output" / ("output" + std::to_string(i) + ".txt"), all[i].answer);
  }
  write(dir / "check" / "checker.cpp", checker);
  write(dir / "README.md",
        "A CMS task folder (the Italian YAML layout): input/inputN.txt and output/outputN.txt, the\n"
        "reference pen counts, are the test cases; input0.txt is the public example. Compile the\n"
        "checker before importing the task:\n\n"
        "    g++ -std=c++17 -O2 -static check/checker.cpp -o check/checker\n\n"
        "It is called as `checker INPUT ANSWER OUTPUT` and prints the score ratio on standard output\n"
        "and the verdict message on standard error. The import also wants the statement, as\n"
        "statement/statement.pdf, which this folder does not hold.\n");
}

void testlib(const fs::path& dir, const std::vector<Test>& all, const std::string& checker) {
  write(dir / "check.cpp", checker);
  for (std::size_t i = 0; i < all.size(); i++) {
    write(dir / "tests" / numbered(i + 1), all[i].input);
    write(dir / "tests" / (numbered(i + 1) + ".a"), all[i].answer);
  }
  write(dir / "README.md",
        "A Polygon-style folder: tests/NN is a test's input and tests/NN.a its answer, the reference\n"
        "pen counts; test 01 is the example. check.cpp is the checker, one file on the standard\n"
        "library (g++ -std=c++17 -O2 check.cpp -o check), called as\n"
        "`check INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]` like a testlib checker.\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  std::string out;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && i + 1 < argc)
      opt[a.substr(2)] = argv[++i];
    else
      out = a;
  }
  for (const char* need : {"example", "validate", "kattis", "cms", "testlib"})
    if (opt.count(need) == 0 || out.empty()) {
      std::cerr << "usage: mkpackages --example DIR --validate FILE --kattis FILE --cms FILE --testlib FILE OUT\n";
      return 2;
    }
  try {
    const std::vector<Test> all = tests(opt["example"]);
    for (const char* p : {"kattis", "cms", "testlib"}) fs::remove_all(fs::path(out) / p);
    kattis(fs::path(out) / "kattis", all, slurp(opt["validate"]), slurp(opt["kattis"]));
    cms(fs::path(out) / "cms", all, slurp(opt["cms"]));
    testlib(fs::path(out) / "testlib", all, slurp(opt["testlib"]));
  } catch (const std::exception& e) {
    std::cerr << "mkpackages: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

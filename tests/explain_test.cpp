// explain: the same verdict as the checker, and the failure placed where it happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>

#include "tests/harness.h"
#include "tests/model.h"
#include "explain/diagnosis.h"
#include "explain/explain.h"

namespace {
struct Told {
  int status;
  std::string first, second, all;
  std::string err;  // what explain wrote to its error stream
};

Told tell(const std::string& in, const std::string& out, const std::string& ans, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"explain", in, out, ans};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  std::ostringstream o, e;
  int status = explain(static_cast<int>(argv.size()), argv.data(), o, e);
  std::istringstream lines(o.str());
  Told t{status, "", "", o.str(), e.str()};
  std::getline(lines, t.first);
  std::getline(lines, t.second);
  return t;
}

bool accepted(const std::string& message) { return message == "Correct" || message == "Partially correct"; }

// The verdict of every fixture, and where a fixture holds `explained`, each of its lines as a line of
// the report.
TEST(Explain, AgreesWithTheFixtureTable) {
  for (const Fixture& f : fixtures()) {
    std::istringstream want(slurp(f.dir + "/expected"));
    std::string message, score;
    std::getline(want, message);
    std::getline(want, score);
    Told t = tell(f.dir + "/input", f.dir + "/output", f.dir + "/answer");
    EXPECT_EQ(t.first, "verdict: " + message + " (" + score + ")") << f.name;
    EXPECT_EQ(t.status, accepted(message) ? 0 : 1) << f.name;
    std::istringstream told(slurp(f.dir + "/explained"));
    for (std::string line; std::getline(told, line);)
      EXPECT_NE(("\n" + t.all).find("\n" + line + "\n"), std::string::npos) << f.name << ": " << line << "\n" << t.all;
  }
}

TEST(Explain, PlacesTheFailureOfGeneratedRuns) {
  int placed = 0, readStops = 0;
  for (std::uint64_t seed = 1; seed <= 1500; seed++) {
    GenPlan plan = drawPlan(seed);
    Triple run = generate(plan);
    Expected want = model(run);
    Told t = tell(scratch("input", run.input), scratch("output", run.output), scratch("answer", run.answer));
    std::string message = want.lines.substr(0, want.lines.find('\n'));
    std::string score = want.lines.substr(want.lines.find('\n') + 1);
    score.pop_back();
    ASSERT_EQ(t.first, "verdict: " + message + " (" + score + ")") << describe(plan);
    if (want.step < 0) continue;
    std::string place = "test case " + std::to_string(want.tc);
    if (want.why.rfind("cycle", 0) == 0)
      place += want.step == 0 ? ", before the first step:" : ", after step " + std::to_string(want.step) + ":";
    else
      place += ", step " + std::to_string(want.step) + ":";
    // An output that ends early or stops being numbers says so first; the rule that then breaks
    // follows, placed as the model places it.
    std::istringstream lines(t.all);
    std::string line;
    for (int i = 0; i < 3; i++) std::getline(lines, line);
    const std::string goesOn = "the checker goes on with what the failed reads leave: ";
    const bool readFailed = line.rfind(goesOn, 0) == 0;
    const std::string rule = readFailed ? line.substr(goesOn.size()) : t.second;
    if (readFailed) {
      EXPECT_TRUE(plan.fault == Fault::truncate || plan.fault == Fault::wrongCount) << describe(plan) << "\n" << t.all;
      EXPECT_EQ(t.second.rfind("the output", 0), 0u) << describe(plan) << "\n" << t.all;
      readStops++;
    }
    EXPECT_EQ(rule.substr(0, place.size()), place) << describe(plan) << "\n" << t.all;
    placed++;
  }
  EXPECT_GT(placed, 200);
  EXPECT_GT(readStops, 20);
}

TEST(Explain, TablesAPassingRunAndDrawsItsFinalGraph) {
  const Fixture f{"worked-example", fixtureDir("worked-example")};
  std::string dot = scratch("graph.dot", "");
  Told t = tell(f.dir + "/input", f.dir + "/output", f.dir + "/answer", {"--dot", dot});
  EXPECT_EQ(t.status, 0);
  EXPECT_NE(t.all.find("        1      3      1          1        1  1.000000"), std::string::npos) << t.all;
  std::string g = slurp(dot);
  EXPECT_NE(g.find("1 -- 2;"), std::string::npos) << g;
  EXPECT_NE(g.find("1 -- 3;"), std::string::npos) << g;
  EXPECT_EQ(g.find("2 -- 3"), std::string::npos) << g;
}

// Many test cases of one node each (one pen, reference 1) under a subtask; `pens` gives some of
// them more pens, and those in `missed` are paths 1-2-3 that keep 2-3 instead of reaching the
// target 1-2 1-3. The report lists the first rows, the first with the lowest factor and the first
// that missed its target, and counts the rest.
struct ManyCases {
  const char* name;
  int subtask, T;
  std::map<int, int> pens;
  std::set<int> missed;
  std::vector<int> listedAfterTheFirst;
  const char* unlisted;
};

TEST(Explain, ListsTheRowsOfManyTestCasesWithinBounds) {
  const ManyCases table[] = {
      {"first rows only", 1, 250, {}, {}, {}, "150 more passing test cases are not listed"},
      {"lowest factor late, a tie after it", 3, 250, {{180, 3}, {200, 2}, {220, 3}}, {}, {180},
       "149 more passing test cases are not listed; of them 2 reached it below full credit"},
      {"a lower factor replaces the one before", 3, 250, {{150, 2}, {160, 3}}, {}, {160},
       "149 more passing test cases are not listed; of them 1 reached it below full credit"},
      {"first missed target late", 5, 250, {}, {150, 170}, {150}, "149 more passing test cases are not listed; of them 1 missed the target"},
      {"the first miss is the lowest factor", 4, 250, {}, {150, 170}, {150},
       "149 more passing test cases are not listed; of them 1 missed the target"},
      {"as many as are listed", 1, kListedRows, {}, {}, {}, nullptr},
  };
  for (const ManyCases& c : table) {
    std::string in = "x\n" + std::to_string(c.subtask) + " " + std::to_string(c.T) + "\n", out = sig() + "\n", ans;
    for (int t = 1; t <= c.T; t++) {
      const bool miss = c.missed.count(t) != 0;
      const int k = miss ? 0 : c.pens.count(t) ? c.pens.at(t) : 1;
      in += miss ? "3\n1 2\n2 3\n1 2\n1 3\n" : "1\n";
      out += std::to_string(k) + " 0\n";
      for (int i = 0; i < k; i++) out += "1 ";
      out += "\n";
      ans += miss ? "0\n" : "1\n";
    }
    Told t = tell(scratch("in", in), scratch("out", out + sig() + "\n"), scratch("ans", ans));
    ASSERT_EQ(t.status, 0) << c.name << "\n" << t.all;
    std::vector<int> listed, want;
    for (int r = 1; r <= std::min(c.T, kListedRows); r++) want.push_back(r);
    want.insert(want.end(), c.listedAfterTheFirst.begin(), c.listedAfterTheFirst.end());
    // A row: the test case, n, k, the reference and m, then the factor with six decimals.
    auto rowOf = [](const std::string& line) {
      std::istringstream words(line);
      long long number[5] = {};
      std::string factor, more;
      for (long long& v : number) words >> v;
      words >> factor;
      const bool row = words && !(words >> more) && factor.size() == 8 && factor[1] == '.';
      return row ? static_cast<int>(number[0]) : 0;
    };
    std::istringstream lines(t.all);
    std::string lastRowNext;
    for (std::string line, before; std::getline(lines, line); before = line) {
      if (rowOf(line) != 0)
        listed.push_back(rowOf(line));
      else if (rowOf(before) != 0)
        lastRowNext = line;
    }
    EXPECT_EQ(listed, want) << c.name;
    for (int tc : c.listedAfterTheFirst)
      EXPECT_NE(t.all.find("\ntest case " + std::to_string(tc) + ": "), std::string::npos) << c.name << ": the note of " << tc;
    if (c.unlisted == nullptr)
      EXPECT_EQ(t.all.find("not listed"), std::string::npos) << c.name;
    else
      EXPECT_EQ(lastRowNext, c.unlisted) << c.name;
  }
}

TEST(Explain, DrawsTheCycleInRed) {
  const std::string dir = fixtureDir("cycle-at-one-moment");
  std::string dot = scratch("cycle.dot", "");
  Told t = tell(dir + "/input", dir + "/output", dir + "/answer", {"--dot", dot});
  EXPECT_EQ(t.second, "test case 1, after step 1: the graph holds the cycle 3-1-2-3");
  std::string g = slurp(dot);
  for (const char* e : {"1 -- 2 [color=red", "1 -- 3 [color=red", "2 -- 3 [color=red"})
    EXPECT_NE(g.find(e), std::string::npos) << g;
}

TEST(Explain, ShowsTheTokenFoundInsteadOfTheSignature) {
  std::string in = scratch("in", "x 1 0\n"), ans = scratch("ans", "");
  Told t = tell(in, scratch("out", std::string("\x01sig") + std::string(40, 'z') + "\n"), ans);
  EXPECT_EQ(t.second, "the output's first token is \\x01sigzzzzzzzzzzzzzzzzzzzzzzzzzzzz... instead of the signature");
  t = tell(in, scratch("out", ""), ans);
  EXPECT_EQ(t.second, "the output's first token is missing: the output is empty");
}

TEST(Explain, WarnsAboutInputTreesThatAreNoTrees) {
  Told t = tell(scratch("in", "x 1 1\n4\n1 2\n2 3\n3 1\n1 2\n2 3\n3 4\n"), scratch("out", sig() + "\n0 0\n" + sig()),
                scratch("ans", "0\n"));
  EXPECT_NE(t.all.find("warning: test case 1: the initial tree is not a tree: pair 3-1 repeats an edge or closes a cycle"),
            std::string::npos)
      << t.all;
}

TEST(Explain, WarnsAboutNodeCountsBeyondTheTables) {
  Told t = tell(scratch("in", "x 1 1\n2147483647\n1 2\n"), scratch("out", sig() + "\n0 0\n" + sig()), scratch("ans", "0\n"));
  EXPECT_EQ(t.first, "verdict: Wrong answer (0.000000)");
  EXPECT_NE(t.all.find("warning: test case 1 has 2147483647 nodes; the tables hold 204"), std::string::npos) << t.all;
}

TEST(Explain, WrongUsageExitsWithTwo) {
  std::ostringstream o, e;
  char name[] = "explain", a[] = "a", dotFlag[] = "--dot", bogus[] = "--bogus";
  char* none[] = {name};
  EXPECT_EQ(explain(1, none, o, e), 2);
  char* two[] = {name, a, a};
  EXPECT_EQ(explain(3, two, o, e), 2);
  char* unknown[] = {name, a, a, a, bogus};
  EXPECT_EQ(explain(5, unknown, o, e), 2);
  char* dangling[] = {name, a, a, a, dotFlag};
  EXPECT_EQ(explain(5, dangling, o, e), 2);
  EXPECT_NE(e.str().find("usage: explain INPUT OUTPUT ANSWER [--dot FILE]"), std::string::npos);
}
// The checker gives no verdict when the judge's own files cannot be read, or not whole, and explain
// says so in the checker's words: a file missing or no file, one past the bound on what the checker
// reads (its first token 1.5 GiB of NUL bytes; a short answer, then NUL bytes), one that breaks off
// while read (memory the process does not map).
TEST(Explain, AJudgesFileThatCannotBeReadExitsWithTwo) {
  // A passing run of one test case, which reads the answer.
  const std::string in = scratch("in", "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n"), ans = scratch("ans", "1\n");
  const std::string out = scratch("out", sig() + "\n1 1\n3\n1 1 2\n" + sig());
  const auto sparse = [](const std::string& name, const std::string& head) {
    const std::string path = scratch(name, head);
    EXPECT_EQ(truncate(path.c_str(), kReadLimit * 3 / 2), 0);
    return path;
  };
  const std::string nulInput = sparse("nul-input", ""), longAnswer = sparse("long-answer", "1\n");
  struct Case {
    std::string input, answer, said;
  } cases[] = {
      {"/nonexistent", ans, "cannot read the input file /nonexistent: No such file or directory"},
      {in, "/dev/zero", "cannot read the answer file /dev/zero: is neither a regular file nor a pipe"},
      {nulInput, ans, "cannot read the input file " + nulInput + ": is longer than 1 GiB, the most the checker reads of a file"},
      {in, longAnswer, "cannot read the answer file " + longAnswer + ": is longer than 1 GiB, the most the checker reads of a file"},
      {"/proc/self/mem", ans, "cannot read the input file /proc/self/mem: it cannot be read to its end"},
      {in, "/proc/self/mem", "cannot read the answer file /proc/self/mem: it cannot be read to its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const Outcome checker = spawnProgram(CHECKER_NOWHERE, {c.input, out, c.answer});
    EXPECT_EQ(checker.status, 1);
    EXPECT_EQ(checker.err, "checker: " + c.said + "\n");
    Told t = tell(c.input, out, c.answer);
    EXPECT_EQ(t.status, 2);
    EXPECT_EQ(t.all, "");
    EXPECT_EQ(t.err, "explain: " + c.said + "; the checker gives no verdict\n");
  }
  EXPECT_EQ(tell(in, "/dev/zero", ans).first, "verdict: Invalid signature (0.000000)");
}

// A picture or page asked for and not written is explain's own failure, exit 2 whatever the verdict,
// also where only the last of it fails to reach the file (a full device).
TEST(Explain, AFileItCannotWriteExitsWithTwo) {
  const std::string in = scratch("in", "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n"), ans = scratch("ans", "1\n");
  const std::string accepted = scratch("accepted", sig() + "\n1 1\n3\n1 1 2\n" + sig()), rejected = scratch("rejected", "");
  for (const char* flag : {"--dot", "--html"})
    for (const char* path : {"/nonexistent/x", "/dev/full"})
      for (const std::string& out : {accepted, rejected}) {
        SCOPED_TRACE(std::string(flag) + " " + path + (out == accepted ? ", accepted" : ", rejected"));
        Told t = tell(in, out, ans, {flag, path});
        EXPECT_EQ(t.status, 2);
        EXPECT_EQ(t.first, out == accepted ? "verdict: Correct (10.000000)" : "verdict: Invalid signature (0.000000)");
        EXPECT_EQ(t.err, std::string("explain: cannot write ") + path + "\n");
      }
  // The report itself, where standard output is full.
  for (const std::string& out : {accepted, rejected}) {
    const Outcome o = spawnPrepared(EXPLAIN, {in, out, ans}, [] { dup2(open("/dev/full", O_WRONLY), 1); });
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "explain: cannot write the report to standard output\n");
  }
  const std::string dot = scratch("written.dot", ""), html = scratch("written.html", "");
  EXPECT_EQ(tell(in, accepted, ans, {"--dot", dot, "--html", html}).status, 0);
  EXPECT_EQ(tell(in, rejected, ans, {"--dot", dot, "--html", html}).status, 1);
  EXPECT_NE(slurp(dot), "");
  EXPECT_NE(slurp(html), "");
}
// An output cut at the bound on what the checker reads is told as cut, not as empty.
TEST(Explain, AnOutputPastTheBoundIsToldAsCut) {
  const std::string out = scratch("past-the-bound", "");
  ASSERT_EQ(truncate(out.c_str(), kReadLimit + 1), 0);
  Told t = tell(scratch("in", "x 1 0\n"), out, scratch("ans", ""));
  EXPECT_EQ(t.second, "the output's first token is missing: it is cut at 1 GiB, the most the checker reads");
  EXPECT_NE(t.all.find("warning: the output goes on past 1 GiB"), std::string::npos) << t.all;
}
// An output that breaks with a read error (/proc/self/mem reads as EIO at its start) is told as
// unreadable, neither as cut nor as empty.
TEST(Explain, AnOutputThatCannotBeReadIsToldSo) {
  Told t = tell(scratch("in", "x 1 0\n"), "/proc/self/mem", scratch("ans", ""));
  EXPECT_EQ(t.second, "the output's first token is missing: the output cannot be read (a read error)");
  EXPECT_NE(t.all.find("warning: the output cannot be read to its end (a read error)"), std::string::npos) << t.all;
  EXPECT_EQ(t.all.find("1 GiB"), std::string::npos) << t.all;
}
}  // namespace

namespace {
const std::string kWorked = "x\n1 1\n3\n1 2\n2 3\n1 2\n1 3\n";  // one test case: 1-2 2-3 to 1-2 1-3
const std::string kTwice = "x\n1 2\n3\n1 2\n2 3\n1 2\n1 3\n3\n1 2\n2 3\n1 2\n1 3\n";
const std::string kGoesOn = "the checker goes on with what the failed reads leave: ";

// An output that ends early or stops being numbers, after the signature, and the report's lines
// after the verdict line: the failed read first, then the rule that the values it left break.
struct Broken {
  const char* what;
  std::string input, output;
  std::vector<std::string> told;
};

const Broken kBroken[] = {
    {"cut after the counts", kWorked, "1 5\n",
     {"the output ends after line 2 (test case 1: the start node of pen 1 is missing)",
      kGoesOn + "test case 1: pen 1 starts on node 0, which does not exist (nodes 1..3)"}},
    {"cut inside the counts", kWorked, "1",
     {"the output ends after line 2 (test case 1: its step count is missing)",
      kGoesOn + "test case 1: pen 1 starts on node 0, which does not exist (nodes 1..3)"}},
    {"cut inside a step", kWorked, "1 2\n3\n1 1 2\n1 3",
     {"the output ends after line 5 (test case 1, step 2: its y is missing)",
      kGoesOn + "test case 1, step 2: pen 1 (drawing end on 1, erasing end on 2) moves to 3 and 2: draws 1-3, which is already an edge"}},
    {"a step's pen glued to a letter", kWorked, "1 2\n3\n1x 1 3\n",
     {"the output's `1x` at line 4, column 1 is no number (test case 1, step 1: the checker reads 1 from it, then fails to read its x)",
      kGoesOn + "test case 1, step 1: pen 1 moves to 0 and 0, but node 0 does not exist (nodes 1..3)"}},
    {"a number beyond 32 bits", kWorked, "1 2\n3\n1 1 99999999999\n",
     {"the output's `99999999999` at line 4, column 5 is a number outside the 32-bit range (test case 1, step 1: its y)",
      kGoesOn + "test case 1, step 1: pen 1 moves to 1 and 2147483647, but node 2147483647 does not exist (nodes 1..3)"}},
    {"a negative number beyond 32 bits", kWorked, "1 1\n-2147483649\n",
     {"the output's `-2147483649` at line 3, column 1 is a number outside the 32-bit range (test case 1: the start node of pen 1)",
      kGoesOn + "test case 1: pen 1 starts on node -2147483648, which does not exist (nodes 1..3)"}},
    {"a pen count that is a word", kWorked, "abc\n",
     {"the output's `abc` at line 2, column 1 is no number (test case 1: its pen count)",
      kGoesOn + "test case 1: the final graph is not the target tree: it keeps 2-3, which the target does not list"}},
    {"a sign alone", kWorked, "1 1\n-\n",
     {"the output's `-` at line 3, column 1 is no number (test case 1: the start node of pen 1)",
      kGoesOn + "test case 1: pen 1 starts on node 0, which does not exist (nodes 1..3)"}},
    {"bytes that do not print, lines that end in CR LF", kWorked, "1 1\r\n3\r\n1 1 \x01\x02\r\n",
     {"the output's `\\x01\\x02` at line 4, column 5 is no number (test case 1, step 1: its y)",
      kGoesOn + "test case 1, step 1: pen 1 moves to 1 and 0, but node 0 does not exist (nodes 1..3)"}},
    {"a long token, shortened", kWorked, "1 1\n" + std::string(40, 'z') + "\n",
     {"the output's `" + std::string(32, 'z') + "...` at line 3, column 1 is no number (test case 1: the start node of pen 1)",
      kGoesOn + "test case 1: pen 1 starts on node 0, which does not exist (nodes 1..3)"}},
    {"cut before the closing signature", kWorked, "1 1\n3\n1 1 2\n\n\n", {"the output ends after line 4, where the closing signature should be"}},
    {"cut after a test case, at its last digit", kTwice, "1 1\n3\n1 1 2", {"the output ends after line 4, after test case 1 of 2"}},
    {"cut after a test case, before the next", kTwice, "1 1\n3\n1 1 2\n",
     {"the output ends after line 4 (test case 2: its pen count is missing)",
      kGoesOn + "test case 2: pen 1 starts on node 0, which does not exist (nodes 1..3)"}},
};

TEST(ExplainBrokenOutputs, TheFailedReadComesFirstWithItsPlace) {
  for (const Broken& c : kBroken) {
    const std::string answer = c.input == kTwice ? "1\n1\n" : "1\n";
    Told t = tell(scratch("in", c.input), scratch("out", sig() + "\n" + c.output), scratch("ans", answer));
    std::istringstream lines(t.all);
    std::vector<std::string> told;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("warning: ", 0) != 0) told.push_back(line);
    EXPECT_EQ(told, c.told) << c.what << "\n" << t.all;
  }
  // The signature met where the declared steps go on: the output declares more than it holds. A
  // signature that opens with digits gives the step's pen a number first.
  Told t = tell(scratch("in", kWorked), scratch("out", sig() + "\n1 2\n3\n1 1 2\n" + sig() + "\n"), scratch("ans", "1\n"));
  const std::string early = "the output holds the signature at line 5, column 1, where a number should be (test case 1, step 2: ";
  EXPECT_EQ(t.second.substr(0, early.size()), early) << t.all;
}

// The same words from an output held in memory; from a pipe, which cannot be read again, the
// place is a byte offset.
TEST(ExplainBrokenOutputs, OutputsInMemoryAndThroughAPipe) {
  const std::string in = scratch("in", kWorked), answer = scratch("ans", "1\n");
  for (const Broken& c : kBroken) {
    if (c.input != kWorked) continue;
    const std::string text = sig() + "\n" + c.output;
    openFile(inf, in.c_str());
    openText(ouf, text.data(), text.size());
    openFile(ans, answer.c_str());
    EXPECT_EQ(failureLine(diagnose(in.c_str())), c.told[0]) << c.what;
  }
  struct Piped {
    std::string output, first;
  } piped[] = {
      {"1 2\n3\n1x 1 3\n", "the output's `1x` at byte 40 is no number (test case 1, step 1: the checker reads 1 from it, then fails to read its x)"},
      {"1 5\n", "the output ends after byte 37 (test case 1: the start node of pen 1 is missing)"},
  };
  for (const Piped& p : piped) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = sig() + "\n" + p.output;
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    openFile(inf, in.c_str());
    ASSERT_EQ(openHanded(ouf, fds[0]), Opened::pipe);
    close(fds[0]);
    openFile(ans, answer.c_str());
    EXPECT_EQ(failureLine(diagnose(in.c_str())), p.first);
  }
  closeSrc(inf);
  closeSrc(ouf);
  closeSrc(ans);
}

// The judge's own files: where the input or the answer stops, the warning says where.
TEST(ExplainBrokenOutputs, TheWarningsPlaceTheInputAndTheAnswer) {
  struct Case {
    const char* what;
    std::string input, answer, warning;
  } cases[] = {
      {"input cut inside a test case", "x\n1 2\n3\n1 2\n2 3\n1 2\n1 3\n3\n1 2\n", "1\n1\n", "the input file ends after line 9, in test case 2 of 2"},
      {"input holding a word", "x\n1 1\n3\n1 2\n2 y\n1 2\n1 3\n", "1\n", "the input file's `y` at line 5, column 3 is no number, in test case 1 of 1"},
      {"input cut in its counts", "x\n1", "", "the input file ends after line 2, before its test cases"},
      {"answer beyond 32 bits", kWorked, "99999999999\n",
       "the answer file's `99999999999` at line 1, column 1 is a number outside the 32-bit range, where the reference pen count of test case 1 "
       "should be; the checker uses 2147483647 there and at every later test case"},
      {"answer cut", kTwice, "1\n\n", "the answer file ends after line 1, before the reference pen count of test case 2; the checker uses 1 there and at every later test case"},
  };
  for (const Case& c : cases) {
    const std::string out = c.input == kTwice ? "1 1\n3\n1 1 2\n1 1\n3\n1 1 2\n" : "1 1\n3\n1 1 2\n";
    Told t = tell(scratch("in", c.input), scratch("out", sig() + "\n" + out + sig() + "\n"), scratch("ans", c.answer));
    EXPECT_NE(t.all.find("\nwarning: " + c.warning + "\n"), std::string::npos) << c.what << "\n" << t.all;
  }
}
}  // namespace

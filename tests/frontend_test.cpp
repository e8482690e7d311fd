// The front ends for other judging systems, end to end as their judges run them: arguments,
// standard input, feedback folder or result file, on the fixture table and on the judge's own
// failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "explain/diagnosis.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
// A fixture's expected verdict: its message and its score line.
struct Expected {
  std::string message, score;
  bool accepted() const { return message == "Correct" || message == "Partially correct"; }
};

Expected expected(const Fixture& f) {
  std::istringstream in(slurp(f.dir + "/expected"));
  Expected e;
  std::getline(in, e.message);
  std::getline(in, e.score);
  return e;
}

// The answer as a reference output, when it is a list of integers: per count a test case with that
// many pens and no steps. Empty when the answer holds anything else.
std::string asReferenceOutput(const std::string& answer) {
  std::istringstream in(answer);
  std::string out = sig() + "\n", word;
  while (in >> word) {
    char* end = nullptr;
    long long count = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || count < -2147483648LL || count > 2147483647LL) return "";
    out += word + " 0\n";
    for (long long i = 0; i < count; i++) out += "1 ";
    out += "\n";
  }
  return out + sig() + "\n";
}

// The answer files a fixture is judged with: its own, as a reference output where that can be
// made, and, for a correct run, its own output, which the package tools feed as the answer.
std::vector<std::pair<std::string, std::string>> answerForms(const Fixture& f, const Expected& e) {
  std::vector<std::pair<std::string, std::string>> forms{{"plain answer", f.dir + "/answer"}};
  std::string ref = asReferenceOutput(slurp(f.dir + "/answer"));
  if (!ref.empty()) forms.emplace_back("answer as a reference output", scratch("reference", ref));
  if (e.message == "Correct") forms.emplace_back("output as the answer", f.dir + "/output");
  return forms;
}

bool plainDecimal(const std::string& s, std::size_t places) {
  std::size_t point = s.find('.');
  if (point == std::string::npos || point == 0 || s.size() != point + 1 + places) return false;
  for (std::size_t i = 0; i < s.size(); i++)
    if (i != point && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

// The ratio a front end printed, checked against the fixture's score line (ten times the ratio).
void expectRatio(const std::string& printed, const Expected& e, const std::string& what) {
  EXPECT_TRUE(plainDecimal(printed, 7)) << what << ": '" << printed << "'";
  EXPECT_NEAR(std::atof(printed.c_str()) * 10, std::atof(e.score.c_str()), 1e-6) << what;
}

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& d : fs::directory_iterator(dir)) names.insert(d.path().filename().string());
  return names;
}

// The one-line message of the testlib and CMS front ends on a fixture: the verdict's message with
// explain's reason after it.
std::string withReason(const Fixture& f) {
  openFile(inf, (f.dir + "/input").c_str());
  openFile(ouf, (f.dir + "/output").c_str());
  openFile(ans, (f.dir + "/answer").c_str());
  const std::string said = messageWithReason(diagnose((f.dir + "/input").c_str()));
  for (Src* s : {&inf, &ouf, &ans}) closeSrc(*s);
  return said;
}

// explain's report on a fixture.
std::string explained(const Fixture& f) {
  return spawnProgram(EXPLAIN, {f.dir + "/input", f.dir + "/output", f.dir + "/answer"}).out;
}

// The package's validator flags, with flags of the judges' own that must be ignored, and the
// feedback folder named with and without its trailing slash.
struct KattisMode {
  const char* name;
  std::vector<std::string> args;
  bool slash;
  std::string scoreFile;  // empty for pass-fail
  double outOf;           // what a full score.txt holds
};
const KattisMode kKattisModes[] = {
    {"pass-fail", {"case_sensitive", "space_change_sensitive"}, false, "", 0},
    {"score_multiplier", {"score_multiplier"}, true, "score_multiplier.txt", 0},
    {"score", {"float_tolerance", "1e-6", "score"}, false, "score.txt", 10},
    // A test group's points, after the problem's own flags, as problemtools joins them.
    {"points", {"score", "points", "37"}, false, "score.txt", 37},
};

// `told` is explain's report on the same files, which the judge message must equal; empty where the
// answer differs from the fixture's.
void checkKattis(const std::string& exe, const Fixture& f, const Expected& e, const std::string& answer,
                 const std::string& told, const KattisMode& mode, const std::string& what) {
  const std::string dir = freshFolder("feedback");
  std::vector<std::string> args{f.dir + "/input", answer, mode.slash ? dir + "/" : dir};
  args.insert(args.end(), mode.args.begin(), mode.args.end());
  // A stale judge message shows a message appended instead of written afresh.
  std::ofstream(dir + "/judgemessage.txt") << "stale message of an earlier run\n";
  Outcome o = spawnProgram(exe, args, f.dir + "/output");
  o.verdict = slurp(dir + "/judgemessage.txt");
  const bool pass = mode.scoreFile.empty() ? e.message == "Correct" : e.accepted();
  EXPECT_EQ(o.status, pass ? 42 : 43) << what;
  EXPECT_EQ(o.out + o.err, "") << what;
  EXPECT_EQ(o.verdict.substr(0, o.verdict.find('\n') + 1), "verdict: " + e.message + " (" + e.score + ")\n") << what;
  if (!told.empty()) {
    EXPECT_EQ(o.verdict, told) << what;
  }
  EXPECT_EQ(slurp(dir + "/teammessage.txt"), e.message + "\n") << what;
  std::set<std::string> files{"judgemessage.txt", "teammessage.txt"};
  if (pass && !mode.scoreFile.empty()) {
    files.insert(mode.scoreFile);
    std::string written = slurp(dir + "/" + mode.scoreFile);
    if (mode.outOf == 10) {
      EXPECT_EQ(written, e.score + "\n") << what;
    } else if (mode.outOf > 0) {
      EXPECT_NEAR(std::atof(written.c_str()), std::atof(e.score.c_str()) / 10 * mode.outOf, 1e-6) << what;
    } else {
      EXPECT_EQ(written.back(), '\n') << what;
      expectRatio(written.substr(0, written.size() - 1), e, what);
    }
  }
  EXPECT_EQ(filesIn(dir), files) << what;
}

bool plainAscii(const std::string& s) {
  for (char c : s)
    if (c != '\n' && (c < ' ' || c > '~')) return false;
  return true;
}

void checkCms(const std::string& exe, const Fixture& f, const Expected& e, const std::string& answer,
              const std::string& what) {
  Outcome o = spawnProgram(exe, {f.dir + "/input", answer, f.dir + "/output"});
  EXPECT_EQ(o.status, 0) << what;
  ASSERT_FALSE(o.out.empty()) << what;
  EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << what;
  expectRatio(o.out.substr(0, o.out.size() - 1), e, what);
  // CMS shows the first line to the contestant, as it is, and fails an evaluation whose message
  // holds a control character.
  // The reason is explain's on the fixture's own answer; a reference output made from it can read
  // otherwise where the signature opens with digits.
  if (answer == f.dir + "/answer") {
    EXPECT_EQ(o.err, withReason(f) + "\n") << what;
  }
  EXPECT_EQ(o.err.rfind(e.message, 0), 0u) << what;
  EXPECT_TRUE(plainAscii(o.out + o.err)) << what;
  EXPECT_LT(o.err.size(), 1000u) << what;
}

// Where testlib's outcome goes: standard error, a result file, a result file as XML.
enum class Result { kStderr, kFile, kXml };

// testlib's points: the score out of 10 with ten decimals, the trailing zeros cut down to one.
void expectPoints(const std::string& points, const Expected& e, const std::string& what) {
  std::size_t point = points.find('.');
  ASSERT_NE(point, std::string::npos) << what << ": '" << points << "'";
  EXPECT_LE(points.size() - point - 1, 11u) << what;
  EXPECT_EQ(points.back(), '0') << what;
  EXPECT_NE(points[points.size() - 2], '0') << what;
  EXPECT_NEAR(std::atof(points.c_str()), std::atof(e.score.c_str()), 5e-7) << what;
}

void checkTestlib(const std::string& exe, const Fixture& f, const Expected& e, const std::string& answer,
                  Result where, const std::string& what) {
  std::vector<std::string> args{f.dir + "/input", f.dir + "/output", answer};
  const std::string result = scratch("result", "");
  if (where != Result::kStderr) args.push_back(result);
  if (where == Result::kXml) args.push_back("-appes");
  Outcome o = runProgram(exe, args, result);
  const bool full = e.message == "Correct", partial = e.message == "Partially correct";
  EXPECT_EQ(o.status, full ? 0 : partial ? 7 : 1) << what;
  EXPECT_EQ(o.out, "") << what;
  // The points, where there are any, stand before the message in every form.
  const std::string shown = where == Result::kStderr ? o.err : o.verdict;
  const std::string lead = where == Result::kXml ? std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") +
                                                       (full ? "accepted\">" : partial ? "points\" points = \"" : "wrong-answer\">")
                           : where == Result::kStderr ? (full ? "ok " : partial ? "points " : "wrong answer ")
                                                      : "";
  ASSERT_EQ(shown.substr(0, lead.size()), lead) << what << ": " << shown;
  std::string rest = shown.substr(lead.size());
  if (partial) {
    const std::string points = rest.substr(0, rest.find_first_of(" \""));
    expectPoints(points, e, what);
    rest = rest.substr(points.size());
    if (where == Result::kXml) {
      ASSERT_EQ(rest.substr(0, 3 + points.size()), "\">" + points + " ") << what;
      rest = rest.substr(2);
    }
    rest = rest.substr(rest.find(' ') + 1);
  }
  const std::string tail = where == Result::kXml ? "</result>\n" : where == Result::kStderr ? "\n" : "";
  if (answer == f.dir + "/answer") {
    EXPECT_EQ(rest, withReason(f) + tail) << what;
  }
  EXPECT_EQ(rest.rfind(e.message, 0), 0u) << what;
  EXPECT_TRUE(plainAscii(rest)) << what;
  if (where != Result::kStderr) {
    EXPECT_EQ(o.err, "\nSee file to check exit message\n") << what;
  }
}

class FrontEnds : public testing::TestWithParam<Fixture> {};

TEST_P(FrontEnds, Kattis) {
  const Fixture& f = GetParam();
  const Expected e = expected(f);
  const std::string told = explained(f);
  for (const auto& [form, answer] : answerForms(f, e))
    for (const KattisMode& mode : kKattisModes)
      checkKattis(CHECKER_KATTIS, f, e, answer, form == "output as the answer" ? "" : told, mode, form + ", " + mode.name);
}

TEST_P(FrontEnds, Cms) {
  const Fixture& f = GetParam();
  const Expected e = expected(f);
  for (const auto& [form, answer] : answerForms(f, e)) checkCms(CHECKER_CMS, f, e, answer, form);
}

TEST_P(FrontEnds, Testlib) {
  const Fixture& f = GetParam();
  const Expected e = expected(f);
  checkTestlib(CHECKER_TESTLIB, f, e, f.dir + "/answer", Result::kStderr, "standard error");
  checkTestlib(CHECKER_TESTLIB, f, e, f.dir + "/answer", Result::kFile, "result file");
  for (const auto& [form, answer] : answerForms(f, e)) checkTestlib(CHECKER_TESTLIB, f, e, answer, Result::kXml, form + ", XML");
}

// The one-file sources, compiled alone, on the plain answer in one mode each.
TEST_P(FrontEnds, OneFileSourcesAgree) {
  const Fixture& f = GetParam();
  const Expected e = expected(f);
  const std::string answer = f.dir + "/answer";
  checkKattis(KATTIS_SINGLE, f, e, answer, explained(f), kKattisModes[1], "checker-kattis_single");
  checkCms(CMS_SINGLE, f, e, answer, "checker-cms_single");
  checkTestlib(TESTLIB_SINGLE, f, e, answer, Result::kXml, "checker-testlib_single");
}

// The Windows builds, under wine, in every form they have on Linux.
TEST_P(FrontEnds, WindowsBuildsAgree) {
  if (std::string(KATTIS_WINDOWS).empty()) GTEST_SKIP() << "MinGW-w64 or wine is missing";
  const Fixture& f = GetParam();
  const Expected e = expected(f);
  const std::string answer = f.dir + "/answer", told = explained(f);
  for (const KattisMode& mode : kKattisModes) checkKattis(KATTIS_WINDOWS, f, e, answer, told, mode, std::string("windows, ") + mode.name);
  checkCms(CMS_WINDOWS, f, e, answer, "windows");
  for (Result where : {Result::kStderr, Result::kFile, Result::kXml}) checkTestlib(TESTLIB_WINDOWS, f, e, answer, where, "windows");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FrontEnds, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& i) { return testName(i.param.name); });

const std::string kInput = "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n";  // the worked example
// The message of an output that is empty, or reads as empty.
const std::string kEmpty = "Invalid signature: the output's first token is missing: the output is empty";
std::string validRun() { return sig() + "\n1 1\n3\n1 1 2\n" + sig() + "\n"; }

// A failure of the judge's own files is neither 42 nor 43, and says what failed on standard error.
TEST(KattisJudgeError, JudgesOwnFilesThatFail) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n"), out = scratch("out", validRun());
  const std::string dir = freshFolder("feedback"), notAFolder = scratch("plain-file", "");
  // A pipe that nobody writes: opening it to read would wait for ever.
  const std::string pipe = dir + "-pipe";
  fs::remove(pipe);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"feedback folder missing", {in, ans, dir + "/missing"}},
      {"feedback folder is a file", {in, ans, notAFolder}},
      {"input missing", {dir + "/no-input", ans, dir}},
      {"input is a folder", {dir, ans, dir}},
      {"answer missing", {in, dir + "/no-answer", dir}},
      {"input is a pipe", {pipe, ans, dir}},
      {"answer is a pipe", {in, pipe, dir}},
      {"too few arguments", {in, ans}},
  };
  for (const Case& c : cases) {
    Outcome o = spawnProgram(CHECKER_KATTIS, c.args, out);
    EXPECT_TRUE(o.status != 42 && o.status != 43 && o.status > 0) << c.what << ": " << o.status;
    EXPECT_EQ(o.out, "") << c.what;
    EXPECT_NE(o.err, "") << c.what;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.what << ": " << o.err;
  }
}

TEST(CmsJudgeError, JudgesOwnFilesThatFail) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n"), out = scratch("out", validRun());
  const std::string missing = scratch("anchor", "") + "-missing";
  for (const auto& args : {std::vector<std::string>{missing, ans, out}, {in, missing, out}, {in, ans}}) {
    Outcome o = spawnProgram(CHECKER_CMS, args);
    EXPECT_GT(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }
  // The contestant's output missing is the contestant's doing: an empty output, rejected.
  Outcome o = spawnProgram(CHECKER_CMS, {in, ans, missing});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "0.0000000\n" + kEmpty + "\n");
}

TEST(TestlibJudgeError, JudgesOwnFilesThatFail) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n"), out = scratch("out", validRun());
  const std::string missing = scratch("anchor", "") + "-missing", result = scratch("result", "");
  Outcome o = runProgram(CHECKER_TESTLIB, {missing, out, ans}, result);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "FAIL cannot read the input file " + missing + " as a regular file\n");
  o = runProgram(CHECKER_TESTLIB, {in, out, missing, result, "-appes"}, result);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.verdict, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"fail\">cannot read the "
                       "answer file " + missing + " as a regular file</result>\n");
  o = runProgram(CHECKER_TESTLIB, {in, out, ans, missing + "/result", "-appes"}, result);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "FAIL cannot write the result file " + missing + "/result\n");
  for (const auto& args : {std::vector<std::string>{in, out}, {in, out, ans, result, "-xml"}}) {
    o = runProgram(CHECKER_TESTLIB, args, result);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err.rfind("FAIL usage: ", 0), 0u) << o.err;
  }
}

// Standard input the judge handed over that cannot be read, open for writing only or a folder, is
// the judge's error, not an empty output.
TEST(KattisJudgeError, StandardInputThatCannotBeRead) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n"), dir = freshFolder("feedback");
  const std::string writeOnly = scratch("write-only", validRun());
  struct Case {
    const char* what;
    std::string path;
    int flags;
  } cases[] = {{"open for writing only", writeOnly, O_WRONLY}, {"a folder", dir, O_RDONLY | O_DIRECTORY}};
  for (const Case& c : cases) {
    const Outcome o = spawnPrepared(CHECKER_KATTIS, {in, ans, dir}, [&] { dup2(open(c.path.c_str(), c.flags), 0); });
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_EQ(o.err.rfind("checker-kattis: cannot read the output from standard input: ", 0), 0u) << c.what << ": " << o.err;
  }
}

// A contestant's output that is a device is not read: an endless one like /dev/zero reads as empty
// instead of as one endless token, for every front end.
TEST(ContestantOutput, ADeviceReadsAsEmpty) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n"), dir = freshFolder("feedback");
  EXPECT_EQ(spawnProgram(CHECKER_KATTIS, {in, ans, dir}, "/dev/zero").status, 43);
  Outcome o = spawnProgram(CHECKER_CMS, {in, ans, "/dev/zero"});
  EXPECT_EQ(o.out + o.err, "0.0000000\n" + kEmpty + "\n");
  o = spawnProgram(CHECKER_TESTLIB, {in, "/dev/zero", ans});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "wrong answer " + kEmpty + "\n");
}

// The contestant's output as judges hand it over: a file the front end's user may not open by
// name, given as standard input (DOMjudge's validator runs as a user of its own), and a pipe that
// nobody writes, which must read as empty instead of blocking the judge.
TEST(ContestantOutput, HandedOverAsStandardInputItIsReadThroughTheDescriptor) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a file over to another user";
  // Beside the scratch folder, which only its owner may enter.
  char made[] = "/tmp/checker-handed-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string dir = made;
  fs::permissions(dir, fs::perms::all);
  const std::string in = dir + "/in", ans = dir + "/ans", out = dir + "/out", feedback = dir + "/feedback";
  std::ofstream(in) << kInput;
  std::ofstream(ans) << "1\n";
  std::ofstream(out) << validRun();
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(feedback);
  fs::permissions(feedback, fs::perms::all);
  Outcome o = spawnProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", CHECKER_KATTIS, in, ans, feedback}, out);
  EXPECT_EQ(o.status, 42) << o.err;
  EXPECT_EQ(slurp(feedback + "/teammessage.txt"), "Correct\n");
  fs::remove_all(dir);
}

TEST(ContestantOutput, APipeThatNobodyWritesReadsAsEmpty) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n");
  const std::string pipe = freshFolder("pipes") + "/output";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A front end that blocks is stopped after a while and fails the test instead of hanging it.
  Outcome o = spawnProgram("/usr/bin/timeout", {"20", CHECKER_CMS, in, ans, pipe});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "0.0000000\n" + kEmpty + "\n");
  o = spawnProgram("/usr/bin/timeout", {"20", CHECKER_TESTLIB, in, pipe, ans});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "wrong answer " + kEmpty + "\n");
}

// What was left in the judge's folder is replaced, never written through: a link to another file,
// a pipe that nobody reads, a score file of an earlier run that this run does not earn.
TEST(JudgesFolder, LeftoversAreReplacedNotWrittenThrough) {
  const std::string in = scratch("in", kInput), ans = scratch("ans", "1\n");
  const std::string rejected = scratch("out", sig() + "\n1 1\n3\n1 1 1\n" + sig() + "\n");
  const std::string dir = freshFolder("feedback"), victim = scratch("victim", "precious\n");
  fs::create_symlink(victim, dir + "/judgemessage.txt");
  ASSERT_EQ(mkfifo((dir + "/teammessage.txt").c_str(), 0600), 0);
  std::ofstream(dir + "/score.txt") << "10.000000\n";
  std::ofstream(dir + "/score_multiplier.txt") << "1.0000000\n";
  Outcome o = spawnProgram("/usr/bin/timeout", {"20", CHECKER_KATTIS, in, ans, dir, "score"}, rejected);
  EXPECT_EQ(o.status, 43);
  EXPECT_EQ(slurp(victim), "precious\n");
  EXPECT_EQ(slurp(dir + "/teammessage.txt"), "Wrong answer\n");
  EXPECT_EQ(filesIn(dir), (std::set<std::string>{"judgemessage.txt", "teammessage.txt"}));
  for (const char* name : {"judgemessage.txt", "teammessage.txt"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + name))) << name;

  const std::string result = dir + "/result.xml";
  fs::create_symlink(victim, result);
  o = spawnProgram(CHECKER_TESTLIB, {in, rejected, ans, result, "-appes"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(slurp(victim), "precious\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(result)));
}

// A reference output is read through a fixed buffer: a huge one costs no memory.
TEST(KattisAnswerForms, HugeReferenceOutputKeepsMemoryBounded) {
  std::string steps;
  for (int i = 0; i < 4096; i++) steps += "1 1 2\n";
  std::string path = scratch("huge-reference", sig() + "\n1 100000000\n3\n");
  {
    std::ofstream f(path, std::ios::app | std::ios::binary);
    for (long long written = 0; written < (80LL << 20); written += static_cast<long long>(steps.size())) f << steps;
    f << sig() << "\n";
  }
  const std::string dir = freshFolder("feedback");
  Outcome o = spawnProgram(CHECKER_KATTIS, {scratch("in", "x 3 1\n3\n1 2\n2 3\n1 2\n1 3\n"), path, dir},
                           scratch("out", sig() + "\n2 1\n3 3\n1 1 2\n" + sig() + "\n"));
  fs::remove(path);
  std::printf("80 MiB reference output: peak %ld KiB\n", o.peakKiB);
  EXPECT_EQ(o.status, 43);
  EXPECT_EQ(slurp(dir + "/teammessage.txt"), "Partially correct\n");
  EXPECT_LT(o.peakKiB, 64 * 1024);
}
// A test case of one node costs the output six bytes, so a file can declare millions: the judge
// message lists the first rows and counts the rest, in memory that does not grow with them.
TEST(KattisManyTestCases, MessageAndMemoryStayBounded) {
  const long long cases = 1000000;
  // Written in chunks: the spawned child starts out sharing this process's memory.
  auto repeated = [&](const std::string& name, const std::string& head, const std::string& each, const std::string& tail) {
    const std::string path = scratch(name, head);
    std::ofstream f(path, std::ios::app | std::ios::binary);
    for (long long t = 0; t < cases; t++) f << each;
    f << tail;
    return path;
  };
  const std::string in = repeated("many-in", "x\n1 " + std::to_string(cases) + "\n", "1\n", "");
  const std::string ans = repeated("many-ans", "", "1\n", "");
  const std::string out = repeated("many-out", sig() + "\n", "1 0\n1\n", sig() + "\n");
  const std::string dir = freshFolder("feedback");
  Outcome o = spawnProgram(CHECKER_KATTIS, {in, ans, dir}, out);
  EXPECT_EQ(o.status, 42);
  const std::string told = slurp(dir + "/judgemessage.txt");
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1 + 1 + 100 + 1) << told.substr(0, 2000);
  EXPECT_NE(told.find("\n999900 more passing test cases are not listed\n"), std::string::npos);
  EXPECT_LT(o.peakKiB, 64 * 1024);
}
// A reference output whose pen counts stop early: the judge message says what stands where they
// stop, not that the file ends.
TEST(KattisAnswerForms, AReferenceOutputThatStopsSaysWhatItHolds) {
  const std::string in = scratch("in", "x 3 3\n1\n1\n1\n"), run = "1 0\n1\n";
  const std::string out = scratch("out", sig() + "\n" + run + run + run + sig() + "\n");
  const std::pair<const char*, const char*> cases[] = {
      {"abc 0\n1\n", "holds no number where the pen count of test case 2 should be, so it gives no reference pen count for test case 2"},
      {"99999999999 0\n1\n", "holds a number beyond 32 bits where the pen count of test case 2 should be, so it gives no reference pen count for test case 2"},
      {"1 x\n", "holds no number where the step count of test case 2 should be, so it gives no reference pen count for test case 3"},
      {"1 1\n1\n1 2", "ends where a step of test case 2 should be, so it gives no reference pen count for test case 3"},
  };
  for (const auto& [second, said] : cases) {
    const std::string dir = freshFolder("feedback");
    Outcome o = spawnProgram(CHECKER_KATTIS, {in, scratch("reference", sig() + "\n" + run + second), dir}, out);
    EXPECT_EQ(o.status, 42) << second;
    EXPECT_NE(slurp(dir + "/judgemessage.txt")
                  .find("\nwarning: the answer file, a reference output, " + std::string(said) +
                        "; the checker uses 1 there and at every later test case\n"),
              std::string::npos)
        << second << slurp(dir + "/judgemessage.txt");
  }
}
// What the testlib and CMS front ends tell their judges on a few faults, word for word: the
// verdict's message, then the reason in one line. testlib's build for CMS speaks CMS's stock codes,
// as testlib's own does, and a CMS checker built to tell contestants only the verdict says no more.
TEST(FrontEndMessages, TheVerdictWithItsReason) {
  const std::pair<const char*, std::string> cases[] = {
      {"output-truncated-in-steps", "Invalid operation: the output ends after line 4 (test case 1, step 2: its pen is missing)"},
      {"output-number-garbled",
       "Invalid operation: the output's `1x` at line 4, column 3 is no number (test case 1, step 1: the checker reads 1 from it, then "
       "fails to read its y)"},
      {"step-draw-stays",
       "Invalid operation: test case 1, step 1: pen 1 (drawing end on 3, erasing end on 3) moves to 3 and 2: its drawing end stays on "
       "3, so it draws nothing"},
      {"cycle-at-one-moment", "Invalid operation: test case 1, after step 1: the graph holds the cycle 3-1-2-3"},
      {"closing-signature-missing", "Invalid signature: the output ends after line 4, where the closing signature should be"},
      {"subtask-3-one-pen-over", "Partially correct: test case 1: 3 pens, 1 beyond the reference's 2: factor 0.97^1 = 0.970000"},
      {"worked-example", "Correct"},
  };
  for (const auto& [name, said] : cases) {
    const std::string dir = fixtureDir(name), in = dir + "/input", out = dir + "/output", ans = dir + "/answer";
    const std::string verdict = said.substr(0, said.find(':'));
    Outcome o = spawnProgram(CHECKER_CMS, {in, ans, out});
    EXPECT_EQ(o.err, said + "\n") << name;
    o = spawnProgram(CMS_VERDICT_ONLY, {in, ans, out});
    EXPECT_EQ(o.out + o.err, spawnProgram(CHECKER_CMS, {in, ans, out}).out + verdict + "\n") << name;
    o = spawnProgram(CHECKER_TESTLIB, {in, out, ans});
    const std::string word = verdict == "Correct" ? "ok " : verdict == "Partially correct" ? "points 9.70 " : "wrong answer ";
    EXPECT_EQ(o.err, word + said + "\n") << name;
    const std::string result = scratch("result", "");
    o = runProgram(CHECKER_TESTLIB, {in, out, ans, result}, result);
    EXPECT_EQ(o.verdict, (verdict == "Partially correct" ? "9.70 " : "") + said) << name;
    o = spawnProgram(TESTLIB_CMS, {in, ans, out});
    EXPECT_EQ(o.err.rfind("translate:", 0), 0u) << name << ": " << o.err;
  }
}
}  // namespace

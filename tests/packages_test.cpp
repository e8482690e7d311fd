// The problem packages, written afresh by mkpackages: the same files every time, the problem's name
// wherever the judging systems read it, the layout and keys they expect, inputs that validate,
// reference outputs that the packaged checkers accept at full score with the configured signature,
// demonstration submissions that get the verdicts their folders name, a statement that says what
// the checker does, and packages written again whenever they are not what their sources give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/packages_harness.h"

namespace {
// Another setter's signature, which must differ from this build's whatever that is.
const std::string kOtherSignature = otherSig();

TEST(Packages, SameFilesEveryTime) {
  EXPECT_EQ(tree(packages()), tree(writePackages("again", sig())));
}

// Every package, the zip's file name and every file the judging systems take a name from carry
// the problem's name, so that no system needs the package renamed; a name that problemtools would
// refuse is refused.
TEST(Packages, NamedAfterTheProblem) {
  for (const std::string name : {"pens", "moves2"}) {
    const fs::path dir = writePackages("named-" + name, sig(), name);
    std::vector<std::string> top;
    for (const char* system : {"kattis", "cms", "polygon"})
      for (const auto& e : fs::directory_iterator(dir / system)) top.push_back(fs::relative(e.path(), dir).generic_string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"cms/" + name, "kattis/" + name, "kattis/" + name + ".zip", "polygon/" + name}));
    const std::string ini = slurp((dir / "kattis" / name / "domjudge-problem.ini").string());
    EXPECT_TRUE(holds(ini, "\nexternalid = " + name + "\n") && holds(ini, "\nshort-name = " + name + "\n")) << ini;
    EXPECT_TRUE(holds("\n" + slurp((dir / "cms" / name / "task.yaml").string()), "\nname: " + name + "\n")) << name;
    EXPECT_TRUE(holds(slurp((dir / "polygon" / name / "problem.xml").string()), " short-name=\"" + name + "\"")) << name;
  }
  for (const std::string bad : {"", "Pens", "pen-moves", "pens/../x"}) {
    const fs::path dir = freshFolder("badly-named");
    EXPECT_EQ(runPackages(dir, sig(), bad).status, 1) << bad;
    EXPECT_TRUE(fs::is_empty(dir)) << bad;
  }
}

TEST(Packages, KattisLayout) {
  const fs::path k = packages() / kKattis;
  const std::string problem = slurp((k / "problem.yaml").string());
  for (const char* line : {"type: scoring\n", "validation: custom score\n", "validator_flags: score\n", "  output: 16\n"})
    EXPECT_TRUE(holds(problem, line)) << line;
  EXPECT_GT(std::atof(slurp((k / ".timelimit").string()).c_str()), 0);
  EXPECT_EQ(slurp((k / "output_validators/checker-kattis.cpp").string()), slurp(KATTIS_SOURCE));
  for (const char* statement : {"problem.en.tex", "problem.pdf"})
    EXPECT_TRUE(fs::is_regular_file(k / "problem_statement" / statement)) << statement;
  for (const char* sub : {"accepted", "partially_accepted", "wrong_answer"})
    EXPECT_TRUE(fs::is_regular_file(k / "submissions" / sub / (std::string(sub) + ".cpp"))) << sub;
  // DOMjudge carries nothing of a group's settings to the groups below it.
  for (const fs::path& group : files(k / "data", ".yaml"))
    EXPECT_TRUE(holds(slurp(group.string()), "on_reject: continue\n")) << group;
  // One group per subtask, its points its score's range; the whole is the sum of the points.
  int total = 0;
  for (int s = 1; s <= 5; s++) {
    const fs::path group = k / "data/secret" / ("subtask" + std::to_string(s));
    const fs::path in = group / ("subtask" + std::to_string(s) + ".in");
    const std::string text = slurp(in.string());
    EXPECT_EQ(firstToken(text), in.stem().string()) << "the first token names the test file";
    EXPECT_EQ(std::atoi(text.c_str() + text.find('\n') + 1), s) << in;
    const int points = static_cast<int>(pointsOf(in));
    EXPECT_TRUE(holds(slurp((group / "testdata.yaml").string()), "range: 0 " + std::to_string(points) + "\n")) << s;
    if (s == 4) {
      EXPECT_EQ(points, 37);
    }
    total += points;
  }
  EXPECT_EQ(total, 100);
  for (const char* top : {"data/testdata.yaml", "data/secret/testdata.yaml"})
    EXPECT_TRUE(holds(slurp((k / top).string()), "range: 0 100\n")) << top;
}

TEST(Packages, KattisZipHoldsThePackageWithoutLinks) {
  const std::map<std::string, ZipEntry> zip = unzipped(slurp((packages() / "kattis/pens.zip").string()));
  std::map<std::string, std::string> inZip;
  for (const auto& [name, entry] : zip) {
    EXPECT_EQ(entry.mode, 0100000u) << name << " is a regular file";
    inZip[name] = entry.data;
  }
  EXPECT_EQ(inZip, tree(packages() / kKattis));
}

// The check page for contestants goes where each system hands files to them, and only when given.
TEST(Packages, TheContestantsPageIsAnAttachmentWhenGiven) {
  const std::string page = scratch("check.html", "<!doctype html><title>check</title>\n");
  const fs::path dir = freshFolder("with-page");
  const std::string open = publicFor(sig()), statement = writeStatement("with-page", sig(), "yes", open);
  Outcome o = runPackages(dir, sig(), "pens", {"--statement", statement, "--public-signature", open, "--page", page});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string kattis = "kattis/pens/attachments/check.html", cms = "cms/pens/att/check.html";
  for (const std::string& at : {kattis, cms}) EXPECT_EQ(slurp((dir / at).string()), slurp(page)) << at;
  EXPECT_EQ(unzipped(slurp((dir / "kattis/pens.zip").string())).at("attachments/check.html").data, slurp(page));
  for (const std::string& at : {kattis, cms}) EXPECT_FALSE(fs::exists(packages() / at)) << at;
}

TEST(Packages, KattisInputsValidateAndAnswersScoreFull) {
  for (const fs::path& in : files(packages() / kKattis / "data", ".in")) {
    EXPECT_EQ(spawnProgram(VALIDATE_EXE, {}, in.string()).status, 42) << in;
    Judged j = kattis(KATTIS_SINGLE, in, fs::path(in).replace_extension(".ans"), flagsOf(in));
    EXPECT_EQ(j.status, 42) << in;
    EXPECT_DOUBLE_EQ(std::atof(j.score.c_str()), pointsOf(in)) << in;
  }
}

TEST(Packages, KattisSubmissionsGetTheirFoldersVerdicts) {
  const fs::path k = packages() / kKattis;
  for (const char* sub : {"accepted", "partially_accepted", "wrong_answer"}) {
    const std::string exe = (packages() / sub).string();
    const std::string compile = std::string(CXX_COMPILER) + " -std=c++17 -O1 -o " + exe + " " +
                                (k / "submissions" / sub / (std::string(sub) + ".cpp")).string();
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    int accepted = 0, full = 0, tests = 0;
    for (const fs::path& in : files(k / "data", ".in")) {
      Outcome run = spawnProgram(exe, {}, in.string());
      ASSERT_EQ(run.status, 0) << sub << " on " << in;
      Judged j = kattis(KATTIS_SINGLE, in, scratch("output", run.out), flagsOf(in));
      ASSERT_TRUE(j.status == 42 || j.status == 43) << sub << " on " << in << ": " << j.status;
      tests++;
      accepted += j.status == 42;
      full += j.status == 42 && std::atof(j.score.c_str()) == pointsOf(in);
    }
    // accepted: full score everywhere; partially_accepted: accepted everywhere, not at full score;
    // wrong_answer: rejected somewhere.
    const std::string folder = sub;
    EXPECT_EQ(full == tests, folder == "accepted") << folder;
    EXPECT_EQ(accepted == tests, folder != "wrong_answer") << folder;
  }
}

// The CMS and Polygon folders hold the same test files as the Kattis one, sample first, with the
// plain answers, which the CMS package's built checker takes with every reference output.
TEST(Packages, CmsAndPolygonHoldTheSameTests) {
  const fs::path k = packages() / kKattis / "data", c = packages() / kCms, p = packages() / kPolygon;
  const std::vector<fs::path> kattisInputs = files(k, ".in");
  ASSERT_EQ(kattisInputs.size(), 6u);
  const std::string task = slurp((c / "task.yaml").string());
  for (const std::string line : {"primary_language: en\n", "public_testcases: \"0\"\n", "time_limit: 2\n",
                                 "memory_limit: 256\n", "token_mode: disabled\n", "score_mode: max_subtask\n",
                                 "score_type: GroupMin\n", "n_input: 6\n",
                                 "score_type_parameters: [[0, 1], [9, 1], [14, 1], [20, 1], [37, 1], [20, 1]]\n"})
    EXPECT_TRUE(holds(task, line)) << line;
  EXPECT_TRUE(fs::is_regular_file(c / "statement/statement.pdf"));
  EXPECT_EQ(slurp((c / "check/checker.cpp").string()), slurp(CMS_SOURCE));
  EXPECT_EQ(slurp((p / "check.cpp").string()), slurp(TESTLIB_SOURCE));
  const std::string problem = slurp((p / "problem.xml").string());
  for (const char* part : {"<test-count>6</test-count>", "<group name=\"4\" points=\"37\"", "<time-limit>2000</time-limit>"})
    EXPECT_TRUE(holds(problem, part)) << part;
  EXPECT_TRUE(holds(slurp((p / "files/cms_conf.py").string()), "[[0, 1], [9, 1], [14, 1], [20, 1], [37, 1], [20, 1]]"));
  // data/sample sorts before data/secret: the sample first, then the subtasks in order.
  for (std::size_t i = 0; i < kattisInputs.size(); i++) {
    const fs::path& kin = kattisInputs[i];
    const std::string in = slurp(kin.string()), n = "0" + std::to_string(i + 1);
    const fs::path cmsIn = c / ("input/input" + std::to_string(i) + ".txt"), cmsAns = c / ("output/output" + std::to_string(i) + ".txt");
    EXPECT_EQ(slurp(cmsIn.string()), in) << i;
    EXPECT_EQ(slurp((p / "tests" / n).string()), in) << n;
    EXPECT_EQ(slurp((p / "tests" / (n + ".a")).string()), slurp(cmsAns.string())) << n;
    EXPECT_EQ(spawnProgram(VALIDATE_EXE, {cmsIn.string()}, cmsAns.string()).status, 42) << i;
    Outcome judged = spawnProgram((c / "check/checker").string(),
                                  {cmsIn.string(), cmsAns.string(), fs::path(kin).replace_extension(".ans").string()});
    EXPECT_EQ(judged.out, "1.0000000\n") << i << ": " << judged.err;
  }
}

// Every stored output carries the signature the packages were written for: a checker built with
// it accepts them all, one with the built-in signature none.
TEST(Packages, AnotherSignature) {
  const fs::path dir = writePackages("signed", kOtherSignature);
  const std::string exe = (dir / "checker-kattis-other").string();
  const std::string compile = std::string(CXX_COMPILER) + " -std=c++17 -O1 -DCHECKER_SIGNATURE='\"" + kOtherSignature +
                              "\"' -o " + exe + " " + KATTIS_SOURCE;
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  const std::vector<fs::path> inputs = files(dir / kKattis / "data", ".in");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& in : inputs) {
    const fs::path ans = fs::path(in).replace_extension(".ans");
    EXPECT_EQ(firstToken(slurp(ans.string())), kOtherSignature) << ans;
    EXPECT_EQ(kattis(exe, in, ans, flagsOf(in)).status, 42) << in;
    EXPECT_EQ(kattis(KATTIS_SINGLE, in, ans, flagsOf(in)).status, 43) << in;
  }
  // A reference output that closes before the input's test cases do: its closing signature, which
  // opens with a digit, stands where a pen count should and must not be read as one.
  const fs::path in = inputs.front();
  const std::string fb = freshFolder("feedback-short");
  const std::string shortRef = scratch("short-reference", kOtherSignature + "\n" + kOtherSignature + "\n");
  spawnProgram(exe, {in.string(), shortRef, fb, "score"}, fs::path(in).replace_extension(".ans").string());
  EXPECT_TRUE(holds(slurp(fb + "/judgemessage.txt"), "\nwarning: the answer file ends before the reference pen count of test case 1;"))
      << slurp(fb + "/judgemessage.txt");
}
// CMS's Polygon importer makes every test public; files/cms_conf.py, which it runs and whose
// `datasets` it applies to the test set afterwards, gives the test cases again. Run as the importer
// runs it, with stand-ins for the two CMS modules it imports (CMS's digest is the SHA-1 of the
// file), it must give every test as the importer names it, its files by their digests, and only the
// sample public.
TEST(Packages, PolygonKeepsAllButTheSamplePrivate) {
  if (std::string(PYTHON3).empty()) GTEST_SKIP() << "python3, which runs cms_conf.py, is missing";
  const fs::path stand = freshFolder("cms-stand-ins");
  fs::create_directories(stand / "cms/db");
  fs::create_directories(stand / "cmscommon");
  scratch("cms-stand-ins/cms/__init__.py", "");
  scratch("cms-stand-ins/cms/db/__init__.py",
          "class Testcase:\n"
          "    def __init__(self, codename, public, input, output):\n"
          "        self.codename, self.public, self.input, self.output = codename, public, input, output\n");
  scratch("cms-stand-ins/cmscommon/__init__.py", "");
  scratch("cms-stand-ins/cmscommon/digest.py",
          "import hashlib\n"
          "def path_digest(path):\n"
          "    return hashlib.sha1(open(path, 'rb').read()).hexdigest()\n");
  const std::string run = scratch("cms-stand-ins/run.py",
                                  "import hashlib, importlib.util, sys\n"
                                  "found = importlib.util.spec_from_file_location('cms_conf', sys.argv[1])\n"
                                  "conf = importlib.util.module_from_spec(found)\n"
                                  "found.loader.exec_module(conf)\n"
                                  "tests = sys.argv[2]\n"
                                  "for name, t in sorted(conf.datasets['tests']['testcases'].items()):\n"
                                  "    n = '%02d' % (int(name) + 1)\n"
                                  "    own = [hashlib.sha1(open(tests + '/' + f, 'rb').read()).hexdigest() for f in (n, n + '.a')]\n"
                                  "    print(name, t.codename, 'public' if t.public else 'private', [t.input, t.output] == own)\n");
  const fs::path p = packages() / kPolygon;
  // The importer is run from anywhere, with the folder's path as given: here a relative one.
  const std::string cwd = fs::current_path().string();
  fs::current_path(p.parent_path());
  setenv("PYTHONPATH", stand.c_str(), 1);
  Outcome o = spawnProgram(PYTHON3, {"-B", run, "pens/files/cms_conf.py", (p / "tests").string()});
  unsetenv("PYTHONPATH");
  fs::current_path(cwd);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "000 000 public True\n001 001 private True\n002 002 private True\n003 003 private True\n"
            "004 004 private True\n005 005 private True\n");
}

// The packages are written again exactly when what the folder holds is not what the sources give:
// a package or a file missing, a file changed, older than a source, or with another mode, a file
// too many. Otherwise nothing is written.
TEST(Packages, WrittenAgainWhenNotWhatTheSourcesGive) {
  const fs::path dir = freshFolder("rewritten");
  ASSERT_EQ(runPackages(dir, sig()).status, 0);
  const std::map<std::string, std::string> want = tree(dir);
  const fs::path ans = dir / kKattis / "data/sample/worked.ans";
  struct Change {
    const char* name;
    void (*make)(const fs::path& dir, const fs::path& ans);
    bool written;
  };
  const Change changes[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, false},
      {"all removed", [](const fs::path& d, const fs::path&) { fs::remove_all(d); }, true},
      {"one package removed", [](const fs::path& d, const fs::path&) { fs::remove_all(d / "polygon"); }, true},
      {"one file removed", [](const fs::path&, const fs::path& a) { fs::remove(a); }, true},
      {"one file changed", [](const fs::path&, const fs::path& a) { put(a, "x"); }, true},
      {"one file older than its sources",
       [](const fs::path&, const fs::path& a) { fs::last_write_time(a, fs::last_write_time(a) - std::chrono::hours(24 * 365)); },
       true},
      {"one file writable by all", [](const fs::path&, const fs::path& a) { fs::permissions(a, fs::perms::all); }, true},
      {"a file too many", [](const fs::path& d, const fs::path&) { put(d / kCms / "stray", ""); }, true},
  };
  for (const Change& c : changes) {
    ASSERT_EQ(runPackages(dir, sig()).status, 0);
    const auto before = fs::last_write_time(dir / kCms / "task.yaml");
    c.make(dir, ans);
    Outcome o = runPackages(dir, sig());
    EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
    EXPECT_EQ(holds(o.out, "mkpackages: wrote"), c.written) << c.name;
    EXPECT_EQ(tree(dir), want) << c.name;
    if (!c.written) {
      EXPECT_EQ(fs::last_write_time(dir / kCms / "task.yaml"), before) << c.name;
    }
  }
}

// Files 0644, folders and the CMS checker 0755, under any umask.
TEST(Packages, FixedModesUnderAnyUmask) {
  const fs::path dir = freshFolder("umask");
  const mode_t old = umask(0);
  Outcome o = runPackages(dir, sig());
  umask(old);
  ASSERT_EQ(o.status, 0) << o.err;
  int programs = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const auto mode = static_cast<unsigned>(e.symlink_status().permissions());
    const bool program = e.path() == dir / kCms / "check/checker";
    programs += program;
    EXPECT_EQ(mode, e.is_directory() || program ? 0755u : 0644u) << e.path();
  }
  EXPECT_EQ(programs, 1);
}

// print-pdf prints the file it is given, whatever its path holds: here '#', '%' and a space, with
// another page where an address cut at the '#' would lead.
TEST(Packages, PrintPdfTakesAnyPath) {
  if (std::string(CHROMIUM).empty()) GTEST_SKIP() << "Chromium, which prints the PDF, is missing";
  const fs::path dir = freshFolder("print");
  fs::create_directory(dir / "odd#dir%41 x");
  put(dir / "odd", "<!DOCTYPE html><title>wrong page</title>\n");
  put(dir / "odd#dir%41 x/page #1.html", "<!DOCTYPE html><title>right page</title>\n");
  Outcome o = spawnProgram(PRINT_PDF, {CHROMIUM, (dir / "odd#dir%41 x/page #1.html").string(), (dir / "out.pdf").string()});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(holds(slurp((dir / "out.pdf").string()), "/Title (right page)"));
}

// The statement tells contestants the build's signature, or with --tell-signature no leaves it out;
// the TeX says the same as the HTML the PDF is printed from.
TEST(Packages, StatementStatesTheSignature) {
  for (const std::string& signature : {sig(), kOtherSignature}) {
    const std::string html = slurp(writeStatement("told", signature));
    EXPECT_TRUE(holds(html, "The signature token is <code>" + signature + "</code>")) << signature;
    for (const std::string& block : preBlocks(html)) EXPECT_FALSE(holds(block, "SIGNATURE"));
    const fs::path dir = writePackages("told-packages", signature);
    const std::string tex = slurp((dir / kKattis / "problem_statement/problem.en.tex").string());
    EXPECT_TRUE(holds(tex, "The signature token is \\texttt{" + signature + "}")) << signature;
    EXPECT_FALSE(holds(tex, "<")) << "a tag left in the TeX";
    EXPECT_FALSE(holds(tex, "&minus;") || holds(tex, "&le;") || holds(tex, "&times;")) << "an entity left in the TeX";
  }
  const std::string secret = slurp(writeStatement("untold", sig(), "no"));
  EXPECT_FALSE(holds(secret, sig()));
  EXPECT_TRUE(holds(secret, "written by the grader you are given"));
  EXPECT_FALSE(holds(secret, "<!--"));
}

// What the statement says the checker gives, the checker gives: the sample's verdict and score, and
// the subtask-4 figures it quotes; its table holds packages/points.
TEST(Packages, StatementSaysWhatTheCheckerDoes) {
  const std::string html = slurp(writeStatement("claims", sig()));
  const std::vector<std::string> pre = preBlocks(html);
  ASSERT_EQ(pre.size(), 2u);
  const Lines sample = checkTexts(pre[0], pre[1], slurp(std::string(EXAMPLE_DIR) + "/answer"));
  EXPECT_TRUE(holds(html, "judges this output <em>" + sample.message + "</em>,\nscore " + sample.score + "."))
      << sample.message << " " << sample.score;
  struct Quoted {
    int m;
    bool reached;
    const char* says;
  };
  for (const Quoted& q : {Quoted{10001, true, "10,001 to 12,000 steps score 9.910811"},
                          Quoted{12000, true, "10,001 to 12,000 steps score 9.910811"},
                          Quoted{12001, true, "12,001 to 14,000 steps 9.822514"},
                          Quoted{14000, true, "12,001 to 14,000 steps 9.822514"},
                          Quoted{100004, true, "100,004 steps 6.698427"}, Quoted{5, false, "missed target 1.081081"}}) {
    // One pen whose ends travel together along the tree 1-2: every step counts and changes nothing.
    std::string out = sig() + "\n1 " + std::to_string(q.m) + "\n1\n";
    for (int s = 0; s < q.m; s++) out += s % 2 == 0 ? "1 2 2\n" : "1 1 1\n";
    const Lines v = checkTexts(q.reached ? "x 4 1\n2\n1 2\n2 1\n" : "x 4 1\n2\n1 2\n1 1\n", out + sig() + "\n", "1\n");
    const std::string says = q.says;
    EXPECT_TRUE(holds(html, says)) << says;
    EXPECT_EQ(v.score, says.substr(says.rfind(' ') + 1)) << says;
  }
  for (const char* row : {"<tr><td>1</td><td>9</td>", "<tr><td>2</td><td>14</td>", "<tr><td>3</td><td>20</td>",
                          "<tr><td>4</td><td>37</td>", "<tr><td>5</td><td>20</td>"})
    EXPECT_TRUE(holds(html, row)) << row;
}
}  // namespace

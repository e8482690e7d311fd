// The problem packages, written afresh by mkpackages: the same files every time, the problem's name
// wherever the judging systems read it, the layout and keys they expect, inputs that validate,
// reference outputs that the packaged checkers accept at full score with the configured signature,
// demonstration submissions that get the verdicts their folders name, a statement that says what
// the checker does, and packages written again whenever they are not what their sources give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gen/gen.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
const std::string kOtherSignature = "0123456789abcdef0123456789abcdef";

// The statement filled in with a signature, told to contestants or not, or with the public token
// they are given in its place; returns its path.
std::string writeStatement(const std::string& name, const std::string& signature, const char* tell = "yes",
                           const std::string& publicToken = "") {
  const std::string html = scratch(name + ".html", "");
  std::vector<std::string> args{"statement", "--example", EXAMPLE_DIR, "--signature", signature, "--tell-signature", tell};
  if (!publicToken.empty()) args.insert(args.end(), {"--public-signature", publicToken});
  args.push_back(html);
  Outcome o = spawnProgram(MKPACKAGES, args);
  EXPECT_EQ(o.status, 0) << o.err;
  return html;
}

// Runs mkpackages on the folder dir with a statement for the signature and a stand-in for its PDF,
// each written once, so that the sources stay older than what was written from them.
Outcome runPackages(const fs::path& dir, const std::string& signature, const std::string& problem = "pens",
                    const std::vector<std::string>& more = {}) {
  static const std::string pdf = scratch("statement.pdf", "%PDF-1.4 stand-in\n");
  static std::map<std::string, std::string> statements;
  if (statements.count(signature) == 0) statements[signature] = writeStatement("statement-" + signature, signature);
  std::vector<std::string> args{"packages", "--name", problem, "--example", EXAMPLE_DIR, "--signature", signature,
                                "--statement", statements[signature], "--statement-pdf", pdf, "--validate", VALIDATE_SOURCE,
                                "--kattis", KATTIS_SOURCE, "--cms", CMS_SOURCE, "--cms-checker", CMS_CHECKER,
                                "--testlib", TESTLIB_SOURCE};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(dir.string());
  return spawnProgram(MKPACKAGES, args);
}

// Writes the packages with a signature into a folder of the scratch space and returns it.
fs::path writePackages(const std::string& name, const std::string& signature, const std::string& problem = "pens") {
  fs::path dir = freshFolder(name);
  Outcome o = runPackages(dir, signature, problem);
  EXPECT_EQ(o.status, 0) << o.err;
  return dir;
}

const fs::path& packages() {
  static const fs::path dir = writePackages("packages", sig());
  return dir;
}
const fs::path kKattis = "kattis/pens", kCms = "cms/pens", kPolygon = "polygon/pens";

// Every file and link under dir by its relative path: a file's bytes, a link's target.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).generic_string();
    if (e.is_symlink())
      all[rel] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      all[rel] = slurp(e.path().string());
  }
  return all;
}

std::vector<fs::path> files(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> all;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ext) all.push_back(e.path());
  std::sort(all.begin(), all.end());
  return all;
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

std::string firstToken(const std::string& text) { return text.substr(0, text.find('\n')); }

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A public token made from the judges' one: every hex digit d turned into 15 - d, so that no digit
// stays where it was.
std::string publicFor(const std::string& judges) {
  const std::string digits = "0123456789abcdef";
  std::string open = judges;
  for (char& c : open) c = digits[15 - digits.find(c)];
  return open;
}

// The entries of a zip archive as a Unix unzip reads them from its central directory: each name
// with its file type bits and its stored bytes.
struct ZipEntry {
  unsigned mode;
  std::string data;
};
std::map<std::string, ZipEntry> unzipped(const std::string& zip) {
  auto num = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(zip[at + static_cast<std::size_t>(i)]);
    return v;
  };
  std::map<std::string, ZipEntry> all;
  const std::size_t end = zip.rfind("PK\x05\x06");
  std::size_t at = num(end + 16, 4);
  for (std::uint32_t n = num(end + 10, 2); n > 0; n--) {
    const std::size_t nameSize = num(at + 28, 2), local = num(at + 42, 4);
    const std::string name = zip.substr(at + 46, nameSize);
    EXPECT_EQ(num(at + 10, 2), 0u) << name << " is stored";
    all[name] = {num(at + 38, 4) >> 16 & 0170000, zip.substr(local + 30 + num(local + 26, 2) + num(local + 28, 2), num(at + 20, 4))};
    at += 46 + nameSize + num(at + 30, 2) + num(at + 32, 2);
  }
  return all;
}

// One run of a Kattis checker with a test group's flags: its exit status and score file.
struct Judged {
  int status;
  std::string score;
};
Judged kattis(const std::string& exe, const fs::path& in, const fs::path& outputFile, const std::vector<std::string>& flags) {
  const std::string fb = freshFolder("feedback");
  const fs::path ans = fs::path(in).replace_extension(".ans");
  std::vector<std::string> args{in.string(), ans.string(), fb};
  args.insert(args.end(), flags.begin(), flags.end());
  Outcome o = spawnProgram(exe, args, outputFile.string());
  std::error_code none;
  return {o.status, fs::exists(fb + "/score.txt", none) ? slurp(fb + "/score.txt") : ""};
}

// The flags problemtools passes for a test file: the problem's, then its group's.
std::vector<std::string> flagsOf(const fs::path& in) {
  std::vector<std::string> flags{"score"};
  const std::string group = slurp((in.parent_path() / "testdata.yaml").string());
  const std::string key = "output_validator_flags: score ";
  const std::size_t at = group.find(key);
  if (at != std::string::npos) {
    const std::string rest = group.substr(at + key.size(), group.find('\n', at) - at - key.size());
    flags.push_back(rest.substr(0, rest.find(' ')));
    flags.push_back(rest.substr(rest.find(' ') + 1));
  }
  return flags;
}

// The points a test file's group gives it: the sample scores out of 10 and counts for nothing.
double pointsOf(const fs::path& in) {
  const std::vector<std::string> f = flagsOf(in);
  return f.size() == 3 ? std::atof(f[2].c_str()) : 10;
}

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

// The <pre> blocks of a statement, in order.
std::vector<std::string> preBlocks(const std::string& html) {
  std::vector<std::string> all;
  for (std::size_t at = html.find("<pre>"); at != std::string::npos; at = html.find("<pre>", at + 1))
    all.push_back(html.substr(at + 5, html.find("</pre>", at) - at - 5));
  return all;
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

// The files each judging system shows contestants, by the start of their paths: the statements,
// the sample's files and the attachments (CMS shows its public test case's outcome only, but its
// files are listed too).
const char* const kShown[] = {"kattis/pens/problem_statement/", "kattis/pens/data/sample/", "kattis/pens/attachments/",
                              "cms/pens/statement/", "cms/pens/att/", "cms/pens/input/input0.txt",
                              "cms/pens/output/output0.txt", "polygon/pens/statements/", "polygon/pens/tests/01"};

// The forms in which a file might hold a token: as it is, in capitals, in UTF-16 either way round,
// as the hex of its bytes, and in base64 (a page carries its WebAssembly so) from each of the three
// places it can start within a group of three bytes, as the letters that its bytes alone decide.
std::vector<std::string> spellings(const std::string& token) {
  const auto byte = [](char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c)); };
  std::string upper, le, be, hex;
  for (char c : token) {
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    le += std::string{c, '\0'};
    be += std::string{'\0', c};
    hex += "0123456789abcdef"[byte(c) >> 4];
    hex += "0123456789abcdef"[byte(c) & 15];
  }
  std::vector<std::string> all{token, upper, le, be, hex};
  const char* const k64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t lead = 0; lead < 3; lead++) {
    const std::string bytes = std::string(lead, '\0') + token;
    std::string b64;
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
      const std::uint32_t v = byte(bytes[i]) << 16 | byte(bytes[i + 1]) << 8 | byte(bytes[i + 2]);
      for (int shift = 18; shift >= 0; shift -= 6) b64 += k64[v >> shift & 63];
    }
    all.push_back(b64.substr(lead == 0 ? 0 : 4));
  }
  return all;
}

// What a PDF says, where python3 is there to read it (empty without): the text its pages show,
// spelt out with each of its fonts' maps from glyphs to characters in turn (the pages name glyphs,
// and each font has a map of its own), white space left out, a line per map; then its streams
// inflated (Chromium compresses them).
std::string pdfText(const std::string& pdf) {
  if (std::string(PYTHON3).empty()) return "";
  const std::string script = scratch(
      "pdf-text.py",
      "import re, sys, zlib\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "streams = []\n"
      "for m in re.finditer(rb'stream\\r?\\n', data):\n"
      "    try:\n"
      "        streams.append(zlib.decompressobj().decompress(data[m.end():]))\n"
      "    except zlib.error:\n"
      "        pass\n"
      "maps = []\n"
      "for s in streams:\n"
      "    if b'beginbfchar' in s or b'beginbfrange' in s:\n"
      "        m = {}\n"
      "        for block in re.findall(rb'beginbfchar(.*?)endbfchar', s, re.S):\n"
      "            for g, u in re.findall(rb'<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>', block):\n"
      "                m[int(g, 16)] = bytes.fromhex(u.decode()).decode('utf-16-be', 'replace')\n"
      "        for block in re.findall(rb'beginbfrange(.*?)endbfrange', s, re.S):\n"
      "            for a, b, u in re.findall(rb'<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>', block):\n"
      "                for i in range(int(a, 16), int(b, 16) + 1):\n"
      "                    m[i] = chr(int(u, 16) + i - int(a, 16))\n"
      "        maps.append(m)\n"
      "shown = [h for s in streams if b'Tj' in s or b'TJ' in s for h in re.findall(rb'<([0-9A-Fa-f]*)>', s)]\n"
      "for m in maps:\n"
      "    text = ''\n"
      "    for h in shown:\n"
      "        for i in range(0, len(h) - 3, 4):\n"
      "            text += m.get(int(h[i:i + 4], 16), '')\n"
      "    print(''.join(text.split()))\n"
      "sys.stdout.flush()\n"
      "sys.stdout.buffer.write(b'\\n'.join(streams))\n");
  Outcome o = spawnProgram(PYTHON3, {"-B", script, pdf});
  EXPECT_EQ(o.status, 0) << o.err;
  return o.out;
}

// A program compiled from a one-file source, as a judging system compiles it.
std::string compiled(const std::string& source, const std::string& exe, const std::string& defines = "") {
  const std::string compile = std::string(CXX_COMPILER) + " -std=c++17 -O1 " + defines + " -o " + exe + " " + source;
  EXPECT_EQ(std::system(compile.c_str()), 0) << compile;
  return exe;
}

// Where contestants are not to read the judges' token (their outputs signed by a grader of the
// setter's, or by the grader and check page they are given, which write a public token), no file
// they are shown holds it in any form, inside the zip and the PDF's streams too. With a public token
// the statement, its sample and the sample's verdict under a checker built with that token agree
// on it, and the judges' checker refuses that sample; the judges' own files still carry their token
// and score the accepted submission in full.
TEST(Packages, NoFileShownToContestantsHoldsTheJudgesToken) {
  struct Setting {
    const char* name;
    const char* tell;
    bool open;  // with a public token
  };
  for (const Setting& setting : {Setting{"public token", "yes", true}, Setting{"setter's grader", "no", false}}) {
    SCOPED_TRACE(setting.name);
    // The build's own contestants' page and its token where it has them; else a stand-in that holds
    // the public token, as the page does.
    const std::string open = !setting.open ? "" : std::string(PUBLIC_SIGNATURE).empty() ? publicFor(sig()) : PUBLIC_SIGNATURE;
    const std::string html = writeStatement(std::string("shown-") + setting.tell, sig(), setting.tell, open);
    const std::string pdf = scratch("shown.pdf", "%PDF-1.4 stand-in\n");
    if (!std::string(CHROMIUM).empty()) {
      Outcome printed = spawnProgram(PRINT_PDF, {CHROMIUM, html, pdf});
      ASSERT_EQ(printed.status, 0) << printed.err;
    }
    std::vector<std::string> more{"--statement", html, "--statement-pdf", pdf, "--tell-signature", setting.tell};
    if (setting.open) {
      const std::string page = std::string(PUBLIC_PAGE).empty()
                                   ? scratch("shown-check.html", "<!doctype html><script>const token = '" + open + "';</script>\n")
                                   : std::string(PUBLIC_PAGE);
      more.insert(more.end(), {"--public-signature", open, "--page", page});
    }
    const fs::path dir = freshFolder("shown");
    Outcome o = runPackages(dir, sig(), "pens", more);
    ASSERT_EQ(o.status, 0) << o.err;

    std::map<std::string, std::string> shown;
    for (const auto& [path, bytes] : tree(dir))
      for (const std::string start : kShown)
        if (path.rfind(start, 0) == 0) shown[path] = bytes;
    for (const auto& [name, entry] : unzipped(slurp((dir / "kattis/pens.zip").string())))
      if (shown.count("kattis/pens/" + name) > 0) shown["kattis/pens.zip: " + name] = entry.data;
    for (const char* statement : {"kattis/pens/problem_statement/problem.pdf", "cms/pens/statement/statement.pdf"})
      shown[std::string(statement) + ", its text"] = pdfText((dir / statement).string());
    // problemtools takes a sample only with an answer that the checker accepts as an output, which
    // needs the judges' token: the Kattis package has none, the statement shows it.
    EXPECT_FALSE(fs::exists(dir / "kattis/pens/data/sample")) << "the Kattis package has a sample";
    EXPECT_EQ(shown.count("cms/pens/input/input0.txt"), 1u);
    EXPECT_EQ(shown.count("kattis/pens.zip: attachments/check.html"), setting.open ? 1u : 0u);
    for (const auto& [path, bytes] : shown)
      for (const std::string& form : spellings(sig())) EXPECT_FALSE(holds(bytes, form)) << path << " holds the judges' token";

    // The judges' files keep their token and score the accepted submission in full, the sample too.
    const fs::path k = dir / kKattis;
    const std::string accepted = compiled((k / "submissions/accepted/accepted.cpp").string(), (dir / "accepted").string());
    for (const fs::path& in : files(k / "data", ".in")) {
      if (in.parent_path().filename() != "sample") {
        EXPECT_EQ(firstToken(slurp(fs::path(in).replace_extension(".ans").string())), sig()) << in;
      }
      Outcome run = spawnProgram(accepted, {}, in.string());
      const Judged j = kattis(KATTIS_SINGLE, in, scratch("output", run.out), flagsOf(in));
      EXPECT_EQ(j.status, 42) << in;
      EXPECT_DOUBLE_EQ(std::atof(j.score.c_str()), pointsOf(in)) << in;
    }
    if (!setting.open) continue;

    // What the statement gives is the public token, and the sample signed with it gets the verdict
    // the statement states from a checker with that token, and none from the judges'.
    const std::string text = slurp(html);
    EXPECT_TRUE(holds(text, "writes the token <code>" + open + "</code>")) << text;
    EXPECT_TRUE(holds(slurp((k / "problem_statement/problem.en.tex").string()), "writes the token \\texttt{" + open + "}"));
    const std::vector<std::string> pre = preBlocks(text);
    ASSERT_EQ(pre.size(), 2u);
    EXPECT_EQ(firstToken(pre[1]), open);
    if (!std::string(CHROMIUM).empty() && !std::string(PYTHON3).empty()) {
      EXPECT_TRUE(holds(pdfText((k / "problem_statement/problem.pdf").string()), open)) << "the PDF gives the public token";
    }
    const std::string contestants = compiled(KATTIS_SOURCE, (dir / "checker-public").string(), "-DCHECKER_SIGNATURE='\"" + open + "\"'");
    const fs::path sampleIn = scratch("sample.in", slurp((dir / kCms / "input/input0.txt").string()));
    scratch("sample.ans", slurp((dir / kCms / "output/output0.txt").string()));
    const std::string sampleOut = scratch("sample-output", pre[1]);
    const Judged home = kattis(contestants, sampleIn, sampleOut, {"score"});
    EXPECT_EQ(home.status, 42);
    EXPECT_TRUE(holds(text, "judges this output <em>Correct</em>,\nscore " + home.score.substr(0, home.score.find('\n')) + "."));
    EXPECT_EQ(kattis(KATTIS_SINGLE, sampleIn, sampleOut, {"score"}).status, 43);
  }
}

// Settings under which contestants would read one token and be judged by another are refused,
// with the reason, and nothing is written.
TEST(Packages, SettingsThatCannotAgreeAreRefused) {
  const struct {
    std::vector<std::string> more;
    const char* says;
  } refused[] = {
      {{"--public-signature", sig()}, "--public-signature is the judges' --signature"},
      {{"--public-signature", publicFor(sig()), "--tell-signature", "no"}, "--tell-signature no keeps the token out of the statement"},
      {{"--page", scratch("lone-check.html", "<!doctype html>\n")}, "--page needs --public-signature"},
      {{"--public-signature", publicFor(sig()).substr(1)}, "--public-signature takes 32 lowercase hexadecimal digits"},
  };
  for (const auto& r : refused) {
    const fs::path dir = freshFolder("refused");
    Outcome o = runPackages(dir, sig(), "pens", r.more);
    EXPECT_EQ(o.status, 1) << r.says;
    EXPECT_TRUE(holds(o.err, r.says)) << o.err;
    EXPECT_TRUE(fs::is_empty(dir)) << r.says;
  }
  // A statement that gives the judges' token cannot go into packages that keep it from contestants.
  const fs::path dir = freshFolder("refused");
  Outcome o = runPackages(dir, sig(), "pens", {"--public-signature", publicFor(sig())});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(holds(o.err, "kattis/pens/problem_statement/problem.en.tex holds the judges' signature token")) << o.err;
  EXPECT_TRUE(fs::is_empty(dir));
}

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

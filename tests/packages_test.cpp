// The problem packages, written afresh by mkpackages: the same files every time, the layout and keys
// the judging systems expect, inputs that validate, reference outputs that the packaged checkers
// accept at full score with the configured signature, and demonstration submissions that get the
// verdicts their folders name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
const std::string kOtherSignature = "0123456789abcdef0123456789abcdef";

// Writes the packages with a signature into a folder of the scratch space and returns it.
fs::path writePackages(const std::string& name, const std::string& signature) {
  fs::path dir = freshFolder(name);
  const std::string pdf = scratch("statement.pdf", "%PDF-1.4 stand-in\n");
  Outcome o = spawnProgram(MKPACKAGES, {"--example", EXAMPLE_DIR, "--signature", signature, "--validate", VALIDATE_SOURCE,
                                        "--kattis", KATTIS_SOURCE, "--cms", CMS_SOURCE, "--cms-checker", CMS_CHECKER,
                                        "--testlib", TESTLIB_SOURCE, "--statement-pdf", pdf, dir.string()});
  EXPECT_EQ(o.status, 0) << o.err;
  return dir;
}

const fs::path& packages() {
  static const fs::path dir = writePackages("packages", sig());
  return dir;
}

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

std::string firstToken(const std::string& text) { return text.substr(0, text.find('\n')); }

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

TEST(Packages, KattisLayout) {
  const fs::path k = packages() / "kattis";
  const std::string problem = slurp((k / "problem.yaml").string());
  for (const char* line : {"type: scoring\n", "validation: custom score\n", "validator_flags: score\n", "  output: 16\n"})
    EXPECT_TRUE(holds(problem, line)) << line;
  EXPECT_GT(std::atof(slurp((k / ".timelimit").string()).c_str()), 0);
  EXPECT_EQ(slurp((k / "input_validators/validate.cpp").string()), slurp(VALIDATE_SOURCE));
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
  const std::map<std::string, ZipEntry> zip = unzipped(slurp((packages() / "kattis.zip").string()));
  std::map<std::string, std::string> inZip;
  for (const auto& [name, entry] : zip) {
    EXPECT_EQ(entry.mode, 0100000u) << name << " is a regular file";
    inZip[name] = entry.data;
  }
  EXPECT_EQ(inZip, tree(packages() / "kattis"));
}

TEST(Packages, KattisInputsValidateAndAnswersScoreFull) {
  for (const fs::path& in : files(packages() / "kattis/data", ".in")) {
    EXPECT_EQ(spawnProgram(VALIDATE_EXE, {}, in.string()).status, 42) << in;
    Judged j = kattis(KATTIS_SINGLE, in, fs::path(in).replace_extension(".ans"), flagsOf(in));
    EXPECT_EQ(j.status, 42) << in;
    EXPECT_DOUBLE_EQ(std::atof(j.score.c_str()), pointsOf(in)) << in;
  }
}

TEST(Packages, KattisSubmissionsGetTheirFoldersVerdicts) {
  const fs::path k = packages() / "kattis";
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
  const fs::path k = packages() / "kattis/data", c = packages() / "cms", p = packages() / "polygon";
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
  const std::vector<fs::path> inputs = files(dir / "kattis/data", ".in");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& in : inputs) {
    const fs::path ans = fs::path(in).replace_extension(".ans");
    EXPECT_EQ(firstToken(slurp(ans.string())), kOtherSignature) << ans;
    EXPECT_EQ(kattis(exe, in, ans, flagsOf(in)).status, 42) << in;
    EXPECT_EQ(kattis(KATTIS_SINGLE, in, ans, flagsOf(in)).status, 43) << in;
  }
}
}  // namespace

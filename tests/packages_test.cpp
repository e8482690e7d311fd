// The problem packages, written afresh by mkpackages: the same files every time, the layout the
// judging systems expect, inputs that validate and answers the Kattis checker accepts at full
// score, and demonstration submissions that get the verdicts their folders name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
// Writes the packages into a folder of the scratch space and returns it.
fs::path writePackages(const std::string& name) {
  fs::path dir = freshFolder(name);
  Outcome o = spawnProgram(MKPACKAGES, {"--example", EXAMPLE_DIR, "--validate", VALIDATE_SOURCE, "--kattis", KATTIS_SOURCE,
                                        "--cms", CMS_SOURCE, "--testlib", TESTLIB_SOURCE, dir.string()});
  EXPECT_EQ(o.status, 0) << o.err;
  return dir;
}

const fs::path& packages() {
  static const fs::path dir = writePackages("packages");
  return dir;
}

// Every file and link under dir by its relative path: a file's bytes, a link's target.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      all[rel] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      all[rel] = slurp(e.path().string());
  }
  return all;
}

std::vector<fs::path> files(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> all;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ext) all.push_back(e.path());
  std::sort(all.begin(), all.end());
  return all;
}

std::string firstToken(const std::string& text) { return text.substr(0, text.find('\n')); }

// One run of the Kattis checker with the package's flag: its exit status and score file.
struct Judged {
  int status;
  std::string score;
};
Judged kattis(const fs::path& in, const fs::path& outputFile) {
  const std::string fb = freshFolder("feedback");
  const fs::path ans = fs::path(in).replace_extension(".ans");
  Outcome o = spawnProgram(KATTIS_SINGLE, {in.string(), ans.string(), fb, "score"}, outputFile.string());
  std::error_code none;
  return {o.status, fs::exists(fb + "/score.txt", none) ? slurp(fb + "/score.txt") : ""};
}

TEST(Packages, SameFilesEveryTime) {
  EXPECT_EQ(tree(packages()), tree(writePackages("again")));
}

TEST(Packages, KattisLayout) {
  const fs::path k = packages() / "kattis";
  const std::string problem = slurp((k / "problem.yaml").string());
  for (const char* line : {"type: scoring\n", "validation: custom score\n", "validator_flags: score\n"})
    EXPECT_NE(problem.find(line), std::string::npos) << line;
  EXPECT_EQ(slurp((k / "input_validators/validate.cpp").string()), slurp(VALIDATE_SOURCE));
  EXPECT_EQ(slurp((k / "output_validators/checker-kattis.cpp").string()), slurp(KATTIS_SOURCE));
  for (const char* sub : {"accepted", "partially_accepted", "wrong_answer"})
    EXPECT_TRUE(fs::is_regular_file(k / "submissions" / sub / (std::string(sub) + ".cpp"))) << sub;
  // Every sample is also a secret test file, a link to it, and the range counts them all.
  const std::vector<fs::path> secret = files(k / "data/secret", ".in");
  for (const fs::path& s : files(k / "data/sample", ".in")) {
    const fs::path link = k / "data/secret" / s.filename();
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::canonical(link), fs::canonical(s));
  }
  const std::string range = "range: 0 " + std::to_string(10 * secret.size()) + "\n";
  EXPECT_NE(slurp((k / "data/secret/testdata.yaml").string()).find(range), std::string::npos);
  EXPECT_NE(slurp((k / "data/testdata.yaml").string()).find(range), std::string::npos);
  std::map<int, int> perSubtask;
  for (const fs::path& in : secret) {
    const std::string text = slurp(in.string());
    EXPECT_EQ(firstToken(text), in.stem().string()) << "the first token names the test file";
    EXPECT_TRUE(fs::is_regular_file(fs::path(in).replace_extension(".ans"))) << in;
    perSubtask[std::atoi(text.c_str() + text.find('\n') + 1)]++;
  }
  for (int s = 1; s <= 5; s++) EXPECT_GE(perSubtask[s], 2) << "subtask " << s;
}

TEST(Packages, KattisInputsValidateAndAnswersScoreFull) {
  for (const char* group : {"sample", "secret"})
    for (const fs::path& in : files(packages() / "kattis/data" / group, ".in")) {
      EXPECT_EQ(spawnProgram(VALIDATE_EXE, {}, in.string()).status, 42) << in;
      Judged j = kattis(in, fs::path(in).replace_extension(".ans"));
      EXPECT_EQ(j.status, 42) << in;
      EXPECT_EQ(j.score, "10.000000\n") << in;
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
    for (const fs::path& in : files(k / "data/secret", ".in")) {
      Outcome run = spawnProgram(exe, {}, in.string());
      ASSERT_EQ(run.status, 0) << sub << " on " << in;
      Judged j = kattis(in, scratch("output", run.out));
      ASSERT_TRUE(j.status == 42 || j.status == 43) << sub << " on " << in << ": " << j.status;
      tests++;
      accepted += j.status == 42;
      full += j.score == "10.000000\n";
    }
    // accepted: full score everywhere; partially_accepted: accepted everywhere, not at full score;
    // wrong_answer: rejected somewhere.
    const std::string folder = sub;
    EXPECT_EQ(full == tests, folder == "accepted") << folder;
    EXPECT_EQ(accepted == tests, folder != "wrong_answer") << folder;
  }
}

// The CMS and testlib folders hold the same test files, in the same order, with the plain answers.
TEST(Packages, CmsAndTestlibHoldTheSameTests) {
  const fs::path k = packages() / "kattis/data", c = packages() / "cms", t = packages() / "testlib";
  std::vector<fs::path> kattisInputs = files(k / "sample", ".in");
  for (const fs::path& in : files(k / "secret", ".in"))
    if (!fs::is_symlink(in)) kattisInputs.push_back(in);
  EXPECT_NE(slurp((c / "task.yaml").string()).find("n_input: " + std::to_string(kattisInputs.size()) + "\n"),
            std::string::npos);
  EXPECT_EQ(slurp((c / "check/checker.cpp").string()), slurp(CMS_SOURCE));
  EXPECT_EQ(slurp((t / "check.cpp").string()), slurp(TESTLIB_SOURCE));
  for (std::size_t i = 0; i < kattisInputs.size(); i++) {
    const std::string in = slurp(kattisInputs[i].string()), n = (i < 9 ? "0" : "") + std::to_string(i + 1);
    const fs::path cmsIn = c / ("input/input" + std::to_string(i) + ".txt"), cmsAns = c / ("output/output" + std::to_string(i) + ".txt");
    EXPECT_EQ(slurp(cmsIn.string()), in) << i;
    EXPECT_EQ(slurp((t / "tests" / n).string()), in) << n;
    EXPECT_EQ(slurp((t / "tests" / (n + ".a")).string()), slurp(cmsAns.string())) << n;
    EXPECT_EQ(spawnProgram(VALIDATE_EXE, {cmsIn.string()}, cmsAns.string()).status, 42) << i;
  }
}
}  // namespace

// The front ends against the independent model on generated runs: each program's verdict, in its
// judge's convention, is the one the model gives, and a correct run's own output, given as the
// answer the way the package tools give it, is accepted too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness.h"
#include "tests/model.h"
#include "gen/gen.h"

namespace {
TEST(FrontEndModel, EveryFrontEndGivesTheModelsVerdict) {
  const std::string dir = scratch("feedback", "") + ".d";  // beside the scratch files, gone with them
  std::filesystem::create_directories(dir);
  for (std::uint64_t seed = 1; seed <= 300; seed++) {
    GenPlan plan = drawPlan(seed);
    Triple t = generate(plan);
    const std::string want = model(t).lines, what = describe(plan);
    const std::string message = want.substr(0, want.find('\n')), score = want.substr(want.find('\n') + 1);
    const bool accepted = message == "Correct" || message == "Partially correct";
    const std::string in = scratch("in", t.input), out = scratch("out", t.output), ans = scratch("ans", t.answer);

    Outcome o = spawnProgram(CHECKER_KATTIS, {in, ans, dir, "score"}, out);
    ASSERT_EQ(o.status, accepted ? 42 : 43) << what;
    EXPECT_EQ(slurp(dir + "/teammessage.txt"), message + "\n") << what;
    if (accepted) {
      EXPECT_EQ(slurp(dir + "/score.txt"), score) << what;
    }
    if (message == "Correct") {
      EXPECT_EQ(spawnProgram(CHECKER_KATTIS, {in, out, dir}, out).status, 42) << what << ", output as the answer";
    }

    // The message, then the reason after it, in one line.
    const auto says = [&](const std::string& text) {
      return text.rfind(message + "\n", 0) == 0 || text.rfind(message + ": ", 0) == 0;
    };
    o = spawnProgram(CHECKER_CMS, {in, ans, out});
    EXPECT_TRUE(says(o.err)) << what << ": " << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << what;
    EXPECT_NEAR(std::atof(o.out.c_str()) * 10, std::atof(score.c_str()), 1e-6) << what;

    o = spawnProgram(CHECKER_TESTLIB, {in, out, ans});
    EXPECT_EQ(o.status, message == "Correct" ? 0 : accepted ? 7 : 1) << what;
    const std::string word = message == "Correct" ? "ok " : accepted ? "points " : "wrong answer ";
    ASSERT_EQ(o.err.rfind(word, 0), 0u) << what;
    // The points, where there are any, stand before the message.
    const std::string said = o.err.substr(accepted && message != "Correct" ? o.err.find(' ', word.size()) + 1 : word.size());
    EXPECT_TRUE(says(said)) << what << ": " << o.err;
  }
}
}  // namespace

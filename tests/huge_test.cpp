// Outputs of 256 MiB, written in chunks so that this process stays small: one token, one number.
// The checker must read them through with its memory bounded and end in a verdict. Run on their
// own with tools/run-huge; they print the time and memory each size took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/harness.h"

namespace {
constexpr long kMemoryBoundKiB = 64 * 1024;

void check(const std::string& what, const std::string& head, char fill, const char* verdict) {
  const std::string in = scratch("in", "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n"), ans = scratch("ans", "1\n");
  for (int mib : {64, 128, 256}) {
    std::string out = scratchFill("huge", head, fill, static_cast<long long>(mib) << 20);
    auto start = std::chrono::steady_clock::now();
    Outcome o = runProgram(CHECKER_E2E, {in, out, ans}, E2E_VERDICT);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(out.c_str());
    std::printf("%-22s %4d MiB  %6.2f s  peak %6ld KiB\n", what.c_str(), mib, seconds, o.peakKiB);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(o.verdict, verdict);
    EXPECT_LT(o.peakKiB, kMemoryBoundKiB);
  }
}

TEST(Huge, SingleToken) { check("one token", "", 'a', "Invalid signature\n0.000000\n"); }

TEST(Huge, SingleNumber) { check("one number", sig() + "\n1", '7', "Invalid operation\n0.000000\n"); }
}  // namespace

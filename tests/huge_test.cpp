// Outputs of 256 MiB, written in chunks so that this process stays small: one token, one number;
// and a pipe that never ends. The checker must read them with its memory bounded and end in a
// verdict. Run on their
// own with tools/run-huge; they print the time and memory each size took.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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
// A pipe that never ends: the checker stops at the bound on what a file gives, 1 GiB, and the
// output is not accepted.
TEST(Huge, EndlessPipe) {
  const std::string in = scratch("in", "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n"), ans = scratch("ans", "1\n");
  const std::string pipe = scratch("anchor", "") + "-endless";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The checker leaves the pipe at the bound; the writer then sees its writes fail.
  signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    int fd = open(pipe.c_str(), O_WRONLY);
    const std::string head = sig() + "\n";
    const std::string chunk(1 << 16, ' ');
    bool ok = write(fd, head.data(), head.size()) > 0;
    while (ok && !done) ok = write(fd, chunk.data(), chunk.size()) > 0;
    close(fd);
  });
  auto start = std::chrono::steady_clock::now();
  // The writer is there before the checker opens the pipe, so the open finds it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Outcome o = runProgram(CHECKER_E2E, {in, pipe, ans}, E2E_VERDICT);
  done = true;
  writer.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-22s          %6.2f s  peak %6ld KiB\n", "endless pipe", seconds, o.peakKiB);
  EXPECT_EQ(o.status, 0);
  // No pen count is read before the bound, so no step is made and the target is missed.
  EXPECT_EQ(o.verdict, "Wrong answer\n0.000000\n");
  EXPECT_LT(o.peakKiB, kMemoryBoundKiB);
}
}  // namespace

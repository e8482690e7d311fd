// Outputs of 256 MiB, written in chunks so that this process stays small: one token, one number;
// and a pipe that never ends. The checker must read them with its memory bounded and end in a
// verdict. A judge's input through a pipe that never ends must give none. Run on their own with
// tools/run-huge; they print the time and memory each size took.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "checker/checker.h"
#include "explain/explain.h"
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

// A pipe that gives NUL bytes for as long as it is read. Its writing end is open before anything
// reads it, so that a reader never finds it without a writer and takes it for an empty file.
struct NulPipe {
  std::string path = scratch("nul-anchor", "") + "-nul-pipe";
  std::atomic<bool> done{false}, stopped{false};
  std::thread writer;
  NulPipe() {
    signal(SIGPIPE, SIG_IGN);
    std::remove(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int fd = open(path.c_str(), O_WRONLY);
    close(reader);
    // Until a reader comes, and once it has left, the writes fail; they are tried again until the
    // test is done with the pipe.
    writer = std::thread([this, fd] {
      const std::string chunk(1 << 16, '\0');
      while (!done)
        if (write(fd, chunk.data(), chunk.size()) < 0 && errno != EPIPE && errno != EINTR) break;
      close(fd);
      stopped = true;
    });
  }
  // A reader that has not closed its end would leave the writer waiting for room: what it wrote
  // last is read away until it has seen that the test is done.
  ~NulPipe() {
    done = true;
    const int drain = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    char buf[1 << 16];
    while (!stopped)
      if (read(drain, buf, sizeof buf) < 0 && errno != EAGAIN) break;
    close(drain);
    writer.join();
    std::remove(path.c_str());
  }
  NulPipe(const NulPipe&) = delete;
  NulPipe& operator=(const NulPipe&) = delete;
};

// A judge's input through a pipe that goes on past the bound, its first token nothing but NUL bytes:
// the checker gives no verdict (status 1) and explain says so in the same words (status 2).
TEST(Huge, AJudgesPipePastTheBoundGivesNoVerdict) {
  const std::string out = scratch("out", sig() + "\n1 1\n3\n1 1 2\n" + sig()), ans = scratch("ans", "1\n");
  std::string said;
  {
    NulPipe in;
    said = "cannot read the input file " + in.path + ": it cannot be read to its end";
    Outcome o = runProgram(CHECKER_E2E, {in.path, out, ans}, E2E_VERDICT);
    std::printf("%-22s          peak %6ld KiB\n", "judge's endless pipe", o.peakKiB);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "checker: " + said + "\n");
    EXPECT_FALSE(std::filesystem::exists(E2E_VERDICT));
    EXPECT_LT(o.peakKiB, kMemoryBoundKiB);
  }
  NulPipe in;
  std::string args[] = {"explain", in.path, out, ans};
  char* argv[] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0]};
  std::ostringstream screen, err;
  EXPECT_EQ(explain(4, argv, screen, err), 2);
  for (Src* s : {&::inf, &::ouf, &::ans}) closeSrc(*s);  // explain leaves them open, as a program that exits may
  EXPECT_EQ(screen.str(), "");
  EXPECT_EQ(err.str(), "explain: cannot read the input file " + in.path + ": it cannot be read to its end; the checker gives no verdict\n");
}
}  // namespace

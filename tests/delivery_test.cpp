// Delivery of the verdict file, end to end: whatever another program left at the verdict path, the
// judged program puts this run's two lines there as a fresh regular file, or leaves no verdict at
// all, never writes through a link, leaves no other file behind, and a reader never sees half a
// verdict.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
const std::string kCorrect = "Correct\n10.000000\n";
const std::string kInput = "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n";

// Each case has a program of its own, built with the verdict path DELIVERY_DIR/NAME/verdict.
std::string folder(const std::string& name) { return std::string(DELIVERY_DIR) + "/" + name; }

bool isRegular(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& d : fs::directory_iterator(dir)) names.insert(d.path().filename().string());
  return names;
}

struct Case {
  const char* name;
  std::function<void(const std::string& dir)> plant;          // what is at the path before the run
  std::function<void(const std::string& dir)> during;         // runs beside the checker, if set
  std::function<void(const std::string& dir, const Outcome&)> after;
};

std::vector<Case> cases() {
  const std::string outside = folder("outside");
  return {
      {"link",
       [=](const std::string& d) {
         std::ofstream(outside + "/precious") << "precious data\n";
         fs::create_symlink(outside + "/precious", d + "/verdict");
       },
       nullptr,
       [=](const std::string& d, const Outcome&) {
         EXPECT_EQ(slurp(outside + "/precious"), "precious data\n");
         EXPECT_TRUE(isRegular(d + "/verdict"));
         EXPECT_EQ(slurp(d + "/verdict"), kCorrect);
       }},
      {"dangling",
       [=](const std::string& d) { fs::create_symlink(outside + "/never-made", d + "/verdict"); },
       nullptr,
       [=](const std::string& d, const Outcome&) {
         EXPECT_FALSE(fs::exists(outside + "/never-made"));
         EXPECT_TRUE(isRegular(d + "/verdict"));
         EXPECT_EQ(slurp(d + "/verdict"), kCorrect);
       }},
      {"readonly",
       [](const std::string& d) {
         std::ofstream(d + "/verdict") << "Wrong answer\n0.000000\n";
         fs::permissions(d + "/verdict", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       nullptr,
       [](const std::string& d, const Outcome&) { EXPECT_EQ(slurp(d + "/verdict"), kCorrect); }},
      {"longer",
       [](const std::string& d) { std::ofstream(d + "/verdict") << "Invalid signature\n0.000000\n" << std::string(5000, 'x'); },
       nullptr,
       [](const std::string& d, const Outcome&) { EXPECT_EQ(slurp(d + "/verdict"), kCorrect); }},
      {"empty-folder",
       [](const std::string& d) { fs::create_directory(d + "/verdict"); },
       nullptr,
       [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(isRegular(d + "/verdict"));
         EXPECT_EQ(slurp(d + "/verdict"), kCorrect);
       }},
      {"folder",
       [](const std::string& d) {
         fs::create_directory(d + "/verdict");
         std::ofstream(d + "/verdict/inside") << "Correct\n10.000000\n";
       },
       nullptr,
       [](const std::string& d, const Outcome&) {
         // Nothing can be put there; what is there is not a verdict file, and stays as it was.
         EXPECT_TRUE(fs::is_directory(d + "/verdict"));
         EXPECT_EQ(slurp(d + "/verdict/inside"), "Correct\n10.000000\n");
       }},
      {"pipe",
       [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/verdict").c_str(), 0600), 0); },
       [=](const std::string& d) {
         // The judge's side: reads the pipe until the checker closes it.
         std::ifstream f(d + "/verdict");
         std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
         std::ofstream(outside + "/read-from-pipe") << got;
       },
       [=](const std::string& d, const Outcome&) {
         EXPECT_EQ(slurp(outside + "/read-from-pipe"), kCorrect);
         struct stat st {};
         EXPECT_EQ(lstat((d + "/verdict").c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
  };
}

TEST(Delivery, WhateverIsAtThePathGetsThisRunsVerdictOrNone) {
  const std::string in = scratch("in", kInput), out = scratch("out", sig() + "\n1 1\n3\n1 1 2\n" + sig()),
                    ans = scratch("ans", "1\n");
  // The other tests of this file use folders of their own beside these and may run meanwhile.
  fs::remove_all(folder("outside"));
  fs::create_directories(folder("outside"));
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string d = folder(c.name);
    fs::remove_all(d);
    fs::create_directories(d);
    c.plant(d);
    const std::set<std::string> before = entries(d);
    std::thread judge;
    if (c.during) judge = std::thread(c.during, d);
    Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + c.name, {in, out, ans});
    if (judge.joinable()) judge.join();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out + o.err, "");
    c.after(d, o);
    // No temporary file is left beside the verdict.
    std::set<std::string> left = entries(d);
    left.insert("verdict");
    std::set<std::string> want = before;
    want.insert("verdict");
    EXPECT_EQ(left, want);
  }
}

TEST(Delivery, FolderTheCheckerMayNotWriteGetsNoVerdictAndNoStaleOne) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  const std::string d = folder("unwritable");
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d + "/verdict") << kCorrect;
  fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
  Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + "unwritable", {"/nonexistent"});
  fs::permissions(d, fs::perms::owner_all);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "");
  // The stale "Correct" cannot be removed from a folder the checker may not write; it is not
  // overwritten in place either, which could leave half a verdict.
  EXPECT_EQ(slurp(d + "/verdict"), kCorrect);
}

// The writing program, killed whichever way the test leaves.
struct Writer {
  pid_t pid = -1;
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int ws = 0;
    waitpid(pid, &ws, 0);
    pid = -1;
  }
  ~Writer() { stop(); }
};

// A reader polling the path while the writer is killed at random moments sees only whole verdicts.
TEST(Delivery, AReaderNeverSeesHalfAVerdictEvenWhenTheWriterIsKilled) {
  const std::string d = folder("killed");
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string path = d + "/verdict";
  const std::set<std::string> whole = {kCorrect, "Partially correct\n9.700000\n", "Invalid signature\n0.000000\n",
                                       "Wrong answer\n0.000000\n"};
  std::ofstream(path) << "Wrong answer\n0.000000\n";
  std::mt19937 r(11);
  long reads = 0;
  for (int round = 0; round < 20; round++) {
    std::string exe = VERDICT_LOOP;
    char* argv[] = {&exe[0], const_cast<char*>(path.c_str()), nullptr};
    Writer w;
    ASSERT_EQ(posix_spawn(&w.pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + r() % 30);
    while (std::chrono::steady_clock::now() < until) {
      std::string seen = slurp(path);
      reads++;
      ASSERT_TRUE(whole.count(seen)) << "a reader saw '" << seen << "'";
    }
    w.stop();
    std::string last = slurp(path);
    ASSERT_TRUE(whole.count(last)) << "after the kill the path holds '" << last << "'";
  }
  EXPECT_GT(reads, 100);
}
}  // namespace

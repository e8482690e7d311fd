// Delivery of the verdict file, end to end: whatever another program left at the verdict path, the
// judged program puts this run's two lines there as a fresh regular file, writes them into the file
// there when it may write it but not replace it, or leaves no verdict at all; it never writes
// through a link, leaves no other file behind, always ends with status 0, and a reader never sees
// half a verdict where the path can be replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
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

// Each case has a program of its own, built with the verdict path DELIVERY_DIR/NAME/verdict, or
// inside DELIVERY_DIR/NAME for the long ones.
std::string folder(const std::string& name) { return std::string(DELIVERY_DIR) + "/" + name; }
std::string verdictOf(const std::string& name) {
  if (name == "long-name") return LONG_NAME_VERDICT;
  if (name == "long-path") return LONG_PATH_VERDICT;
  return folder(name) + "/verdict";
}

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
  std::function<void(const std::string& path)> plant;   // what is at the verdict path before the run
  std::function<void(const std::string& path)> during;  // runs beside the checker, if set
  std::function<void(const std::string& path, const Outcome&)> after;
};

std::vector<Case> cases() {
  const std::string outside = folder("outside");
  const auto stale = [](const std::string& v) { std::ofstream(v) << "Wrong answer\n0.000000\n"; };
  const auto fresh = [](const std::string& v, const Outcome&) {
    EXPECT_TRUE(isRegular(v));
    EXPECT_EQ(slurp(v), kCorrect);
  };
  return {
      {"link",
       [=](const std::string& v) {
         std::ofstream(outside + "/precious") << "precious data\n";
         fs::create_symlink(outside + "/precious", v);
       },
       nullptr,
       [=](const std::string& v, const Outcome&) {
         EXPECT_EQ(slurp(outside + "/precious"), "precious data\n");
         EXPECT_TRUE(isRegular(v));
         EXPECT_EQ(slurp(v), kCorrect);
       }},
      {"dangling",
       [=](const std::string& v) { fs::create_symlink(outside + "/never-made", v); },
       nullptr,
       [=](const std::string& v, const Outcome&) {
         EXPECT_FALSE(fs::exists(outside + "/never-made"));
         EXPECT_TRUE(isRegular(v));
         EXPECT_EQ(slurp(v), kCorrect);
       }},
      {"readonly",
       [](const std::string& v) {
         std::ofstream(v) << "Wrong answer\n0.000000\n";
         fs::permissions(v, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       nullptr,
       [](const std::string& v, const Outcome&) { EXPECT_EQ(slurp(v), kCorrect); }},
      {"longer",
       [](const std::string& v) { std::ofstream(v) << "Invalid signature\n0.000000\n" << std::string(5000, 'x'); },
       nullptr,
       [](const std::string& v, const Outcome&) { EXPECT_EQ(slurp(v), kCorrect); }},
      {"empty-folder", [](const std::string& v) { fs::create_directory(v); }, nullptr, fresh},
      {"folder",
       [](const std::string& v) {
         fs::create_directory(v);
         std::ofstream(v + "/inside") << "Correct\n10.000000\n";
       },
       nullptr,
       [](const std::string& v, const Outcome&) {
         // Nothing can be put there; what is there is not a verdict file, and stays as it was.
         EXPECT_TRUE(fs::is_directory(v));
         EXPECT_EQ(slurp(v + "/inside"), "Correct\n10.000000\n");
       }},
      {"pipe",
       [](const std::string& v) { ASSERT_EQ(mkfifo(v.c_str(), 0600), 0); },
       [=](const std::string& v) {
         // The judge's side: reads the pipe until the checker closes it.
         std::ifstream f(v);
         std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
         std::ofstream(outside + "/read-from-pipe") << got;
       },
       [=](const std::string& v, const Outcome&) {
         EXPECT_EQ(slurp(outside + "/read-from-pipe"), kCorrect);
         struct stat st {};
         EXPECT_EQ(lstat(v.c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
      {"swapped",
       // The program swaps the pipe for a stale verdict file right after its look at the path.
       [](const std::string& v) { ASSERT_EQ(mkfifo(v.c_str(), 0600), 0); }, nullptr, fresh},
      // A temporary name holding the whole base name, or beside the whole path, would be longer than
      // the system takes.
      {"long-name", stale, nullptr, fresh},
      {"long-path", stale, nullptr, fresh},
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
    const std::string v = verdictOf(c.name), d = fs::path(v).parent_path().string(),
                      name = fs::path(v).filename().string();
    fs::remove_all(folder(c.name));
    fs::create_directories(d);
    c.plant(v);
    const std::set<std::string> before = entries(d);
    std::thread judge;
    if (c.during) judge = std::thread(c.during, v);
    Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + c.name, {in, out, ans});
    if (judge.joinable()) judge.join();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out + o.err, "");
    c.after(v, o);
    // No temporary file is left beside the verdict.
    std::set<std::string> left = entries(d);
    left.insert(name);
    std::set<std::string> want = before;
    want.insert(name);
    EXPECT_EQ(left, want);
  }
}

// The checker runs as another user (nobody) where the verdict path belongs to root, as a judge's
// sandbox user does with a stale verdict its judge left: the stale "Correct" must not stand for this
// run, whose output is missing. Where the path cannot be replaced but the file may be written, it
// is written in place.
TEST(Delivery, AStaleVerdictOfAnotherUserIsWrittenInPlaceWhenTheCheckerMayWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << "making a verdict file of another user than the checker's needs root";
  if (std::string(SETPRIV).empty()) GTEST_SKIP() << "setpriv, which runs the checker as nobody, is missing";
  const std::string outside = folder("outside-nobody"), fresh = "Invalid signature\n0.000000\n";
  // A file that root owns and everyone may write.
  const auto writable = [](const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
  };
  const auto stale = [=](const std::string& path) { writable(path, kCorrect); };
  struct Other {
    const char* name;
    fs::perms folder;
    std::function<void(const std::string& path)> plant;
    std::string want;  // at the path after the run
  };
  const std::vector<Other> others = {
      {"sticky", fs::perms::all | fs::perms::sticky_bit, stale, fresh},
      {"unwritable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec,
       stale, fresh},
      // A second name makes it another file too, which is not written through.
      {"hardlink", fs::perms::all | fs::perms::sticky_bit,
       [=](const std::string& path) {
         writable(outside + "/precious", "precious data\n");
         fs::create_hard_link(outside + "/precious", path);
       },
       "precious data\n"},
  };
  fs::remove_all(outside);
  fs::create_directories(outside);
  for (const Other& c : others) {
    SCOPED_TRACE(c.name);
    const std::string d = folder(c.name), v = d + "/verdict";
    fs::remove_all(d);
    fs::create_directories(d);
    fs::permissions(d, c.folder);
    c.plant(v);
    const std::set<std::string> before = entries(d);
    Outcome o = spawnProgram(SETPRIV, {"--reuid=65534", "--regid=65534", "--clear-groups",
                                       std::string(DELIVERY_PROGRAM) + c.name, "/nonexistent"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(slurp(v), c.want);
    EXPECT_EQ(entries(d), before);
  }
  EXPECT_EQ(slurp(outside + "/precious"), "precious data\n");
}

// A judging system whose sandbox has a read-only tree with the verdict file mounted writable into it.
TEST(Delivery, AVerdictFileMountedIntoAReadOnlyTreeIsWrittenInPlace) {
  const std::string d = folder("mounted"), v = d + "/verdict", file = folder("mounted-file");
  fs::remove_all(file);
  fs::create_directories(d);
  // Each mount is undone whichever way the test leaves.
  struct Mounts {
    std::vector<std::string> at;
    ~Mounts() {
      for (auto m = at.rbegin(); m != at.rend(); ++m) umount2(m->c_str(), MNT_DETACH);
    }
  } mounts;
  if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a file system needs root with the right to mount: " << std::strerror(errno);
  mounts.at.push_back(d);
  std::ofstream(v).close();
  std::ofstream(file) << kCorrect;
  ASSERT_EQ(mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(mount(file.c_str(), v.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  mounts.at.push_back(v);
  Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + "mounted", {"/nonexistent"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "");
  EXPECT_EQ(slurp(v), "Invalid signature\n0.000000\n");
  EXPECT_EQ(entries(d), std::set<std::string>{"verdict"});
}

// A judge that opens the pipe and closes it at once, again and again while the checker runs, gets
// no verdict, and the checker still ends with status 0 every time.
TEST(Delivery, AJudgeClosingThePipeAtOnceLeavesTheCheckerEndingWithStatusZero) {
  const std::string d = folder("pipe-closed"), v = d + "/verdict";
  fs::remove_all(d);
  fs::create_directories(d);
  ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
  int failed = 0;
  const int runs = 30;
  for (int run = 0; run < runs; run++) {
    std::atomic<bool> ended{false};
    std::thread judge([&] {
      while (!ended) {
        int fd = open(v.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
    });
    Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + "pipe-closed", {"/nonexistent"});
    ended = true;
    judge.join();
    if (o.status != 0 || !o.err.empty()) failed++;
  }
  EXPECT_EQ(failed, 0) << "of " << runs << " runs";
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

// Delivery of the verdict file, end to end: whatever another program left at the verdict path, the
// judged program puts this run's two lines there as a fresh regular file, writes them into the file
// there when it cannot replace it and the file is the judge's (its user's or root's, writable by
// neither group nor others), or into a pipe the judge can have made; else it says so on standard
// error and ends with status 1, having removed what it could. It never writes
// through a link, leaves no other file behind, and a reader never sees half a verdict where the
// path can be replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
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

#include "tests/delivery.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
int judgeEnd = -1;  // the judge's end of a pipe at the verdict path, held across a case

// The long verdict paths lie inside DELIVERY_DIR/NAME.
std::string verdictOf(const std::string& name) {
  if (name == "long-name") return LONG_NAME_VERDICT;
  if (name == "long-path") return LONG_PATH_VERDICT;
  return folder(name) + "/verdict";
}

// A run whose output is empty, and so "Invalid signature": the input, the output and the answer.
std::vector<std::string> emptyOutputRun() {
  return {scratch("in", kInput), scratch("empty-out", ""), scratch("ans", "1\n")};
}

bool isRegular(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

struct Case {
  const char* name;
  int status;  // 0: delivered; 1: not, said on standard error
  std::function<void(const std::string& path)> plant;   // what is at the verdict path before the run
  std::function<void(const std::string& path)> during;  // runs beside the checker, if set
  std::function<void(const std::string& path, const Outcome&)> after;
};

std::vector<Case> cases() {
  const std::string outside = folder("outside");
  const auto stale = [](const std::string& v) { std::ofstream(v) << "Wrong answer\n0.000000\n"; };
  const auto fresh = [](const std::string& v, const Outcome&) {
    ASSERT_TRUE(isRegular(v));  // a pipe left there would hold the read below
    EXPECT_EQ(slurp(v), kCorrect);
  };
  // The pipe is replaced by the verdict file, and the reader holding it gets nothing.
  const auto replacedUnread = [=](const std::string& v, const Outcome& o) {
    char got[64];
    EXPECT_LE(read(judgeEnd, got, sizeof got), 0);
    close(judgeEnd);
    fresh(v, o);
  };
  return {
      {"link", 0,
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
      {"dangling", 0,
       [=](const std::string& v) { fs::create_symlink(outside + "/never-made", v); },
       nullptr,
       [=](const std::string& v, const Outcome&) {
         EXPECT_FALSE(fs::exists(outside + "/never-made"));
         EXPECT_TRUE(isRegular(v));
         EXPECT_EQ(slurp(v), kCorrect);
       }},
      {"readonly", 0,
       [](const std::string& v) {
         std::ofstream(v) << "Wrong answer\n0.000000\n";
         fs::permissions(v, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       nullptr,
       [](const std::string& v, const Outcome&) { EXPECT_EQ(slurp(v), kCorrect); }},
      {"longer", 0,
       [](const std::string& v) { std::ofstream(v) << "Invalid signature\n0.000000\n" << std::string(5000, 'x'); },
       nullptr,
       [](const std::string& v, const Outcome&) { EXPECT_EQ(slurp(v), kCorrect); }},
      {"empty-folder", 0, [](const std::string& v) { fs::create_directory(v); }, nullptr, fresh},
      {"folder", 1,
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
      {"pipe", 0,
       // The judge's side holds the pipe open for reading before the checker runs.
       [=](const std::string& v) {
         ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
         judgeEnd = open(v.c_str(), O_RDWR);
       },
       [=](const std::string&) {
         char got[64] = {};
         ssize_t n = read(judgeEnd, got, sizeof got);
         close(judgeEnd);
         std::ofstream(outside + "/read-from-pipe") << std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0);
       },
       [=](const std::string& v, const Outcome&) {
         EXPECT_EQ(slurp(outside + "/read-from-pipe"), kCorrect);
         struct stat st {};
         EXPECT_EQ(lstat(v.c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
      // The judge's own pipe that nobody reads is not waited on, and is kept.
      {"pipe-unread", 1, [](const std::string& v) { ASSERT_EQ(mkfifo(v.c_str(), 0600), 0); }, nullptr,
       [](const std::string& v, const Outcome&) {
         struct stat st {};
         EXPECT_EQ(lstat(v.c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
      // A pipe of another user's is no judge's: it is replaced, and its reader gets nothing.
      {"pipe-of-another", 0,
       [=](const std::string& v) {
         ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
         ASSERT_EQ(chown(v.c_str(), 65534, 65534), 0);
         judgeEnd = open(v.c_str(), O_RDONLY | O_NONBLOCK);
       },
       nullptr,
       replacedUnread},
      // A pipe of root's that others may write can be fed by anyone before the checker's verdict
      // reaches it: it is no judge's, and is replaced.
      {"pipe-others-may-write", 0,
       [=](const std::string& v) {
         ASSERT_EQ(mkfifo(v.c_str(), 0666), 0);
         ASSERT_EQ(chmod(v.c_str(), 0666), 0);
         judgeEnd = open(v.c_str(), O_RDONLY | O_NONBLOCK);
       },
       nullptr,
       replacedUnread},
      // A pipe in a folder that anyone may change can have been swapped for anyone's: replaced.
      {"pipe-open-folder", 0,
       [=](const std::string& v) {
         ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
         fs::permissions(fs::path(v).parent_path(), fs::perms::all);
         judgeEnd = open(v.c_str(), O_RDONLY | O_NONBLOCK);
       },
       nullptr,
       replacedUnread},
      {"swapped", 0,
       // The program swaps the pipe for a stale verdict file right after its look at the path.
       [](const std::string& v) { ASSERT_EQ(mkfifo(v.c_str(), 0600), 0); }, nullptr, fresh},
      // A temporary name holding the whole base name, or beside the whole path, would be longer than
      // the system takes.
      {"long-name", 0, stale, nullptr, fresh},
      {"long-path", 0, stale, nullptr, fresh},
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
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    if (c.status == 0) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_EQ(o.err, "checker: cannot put the verdict (Correct, 10.000000) at " + v + "\n");
    }
    c.after(v, o);
    // No temporary file is left beside the verdict.
    std::set<std::string> left = entries(d);
    left.insert(name);
    std::set<std::string> want = before;
    want.insert(name);
    EXPECT_EQ(left, want);
  }
}

// A fresh verdict file is written by the checker's user alone, whatever its umask lets others do:
// another user of the judge's group could otherwise rewrite a delivered verdict.
TEST(Delivery, AFreshVerdictIsWritableByTheCheckersUserAlone) {
  const std::string d = folder("umask"), v = d + "/verdict";
  for (mode_t mask : {0000u, 0002u, 0022u, 0077u}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    fs::remove_all(d);
    fs::create_directories(d);
    const Outcome o = spawnPrepared(std::string(DELIVERY_PROGRAM) + "umask", emptyOutputRun(), [mask] { umask(mask); });
    EXPECT_EQ(o.status, 0) << o.err;
    struct stat st {};
    ASSERT_EQ(lstat(v.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
  }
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
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);  // the judge's: only the checker's user (root here) may write it
  ASSERT_EQ(mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(mount(file.c_str(), v.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  mounts.at.push_back(v);
  Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + "mounted", emptyOutputRun());
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out + o.err, "");
  EXPECT_EQ(slurp(v), "Invalid signature\n0.000000\n");
  EXPECT_EQ(entries(d), std::set<std::string>{"verdict"});
}

// A judge that opens its pipe and closes it at once, again and again while the checker runs, gets
// the verdict or none; when none, the checker says so and ends with status 1, never killed by the
// closed pipe and never waiting for a reader.
TEST(Delivery, AJudgeClosingItsPipeAtOnceGetsTheVerdictOrAReport) {
  const std::string d = folder("pipe-closed"), v = d + "/verdict";
  fs::remove_all(d);
  fs::create_directories(d);
  ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
  int odd = 0;
  const int runs = 30;
  const std::string said = "checker: cannot put the verdict (Invalid signature, 0.000000) at " + v + "\n";
  for (int run = 0; run < runs; run++) {
    std::atomic<bool> ended{false};
    std::thread judge([&] {
      while (!ended) {
        int fd = open(v.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
    });
    Outcome o = spawnProgram(std::string(DELIVERY_PROGRAM) + "pipe-closed", emptyOutputRun());
    ended = true;
    judge.join();
    if (!((o.status == 0 && o.err.empty()) || (o.status == 1 && o.err == said))) odd++;
  }
  EXPECT_EQ(odd, 0) << "of " << runs << " runs";
}

// A file-size limit that stops the write: the stale verdict is removed, nothing partial is left,
// and the checker says so instead of being killed by SIGXFSZ. Where the limit reaches standard
// error too, the line is lost, but the exit status still tells.
TEST(Delivery, AFileSizeLimitLeavesNoVerdictAndIsReported) {
  const std::string d = folder("file-limit"), v = d + "/verdict";
  const std::vector<std::string> files = emptyOutputRun();
  const std::string exe = std::string(DELIVERY_PROGRAM) + "file-limit", errFile = scratch("limited-stderr", "");
  for (bool errToFile : {false, true}) {
    SCOPED_TRACE(errToFile ? "standard error a file" : "standard error a pipe");
    fs::remove_all(d);
    fs::create_directories(d);
    std::ofstream(v) << kCorrect;
    const Outcome o = spawnPrepared(exe, files, [&] {
      rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
      if (errToFile) dup2(open(errFile.c_str(), O_WRONLY | O_TRUNC), 2);
    });
    EXPECT_EQ(o.status, 1) << "-1: ended by a signal";
    EXPECT_EQ(o.err, errToFile ? "" : "checker: cannot put the verdict (Invalid signature, 0.000000) at " + v + "\n");
    EXPECT_EQ(entries(d), std::set<std::string>{});
  }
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

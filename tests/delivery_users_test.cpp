// Delivery of the verdict file where the checker and the path belong to different users, made for
// real with setpriv as root: the checker runs as the judge's sandbox user, another user of the
// machine plants files and pipes in a sticky folder (as /tmp is) and writes there around the run.
// Status 0 is given only where this run's verdict is in a file or pipe that no one else may write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/delivery.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {
int judgeEnd = -1;  // the judge's end of a pipe at the verdict path, held across a case

// The users of these tests: the checker runs as nobody, the judge's sandbox user; another user of
// the machine is the one below it.
constexpr uid_t kChecker = 65534, kIntruder = 65533;
std::vector<std::string> asUser(uid_t user, std::vector<std::string> program) {
  const std::string id = std::to_string(user);
  std::vector<std::string> args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  args.insert(args.end(), program.begin(), program.end());
  return args;
}
// A shell script run as another user, its arguments $1...
std::vector<std::string> scriptOf(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> program = {"/bin/sh", "-c", script, "sh"};
  program.insert(program.end(), args.begin(), args.end());
  return program;
}

// The checker runs as another user (nobody) where the verdict path belongs to root, as a judge's
// sandbox user does with a stale verdict its judge left, or as a contestant's planted one: the stale
// "Correct" must not stand for this run, whose output is empty. Where the path cannot be replaced
// but holds a file of the judge's (the checker's user's or root's, that neither group nor others
// may write), it is written in place; anything else that can be neither replaced nor removed is
// reported, with status 1.
TEST(Delivery, AStaleVerdictOfAnotherUserIsReplacedWrittenInPlaceOrReported) {
  if (geteuid() != 0) GTEST_SKIP() << "making a verdict file of another user than the checker's needs root";
  if (std::string(SETPRIV).empty()) GTEST_SKIP() << "setpriv, which runs the checker as nobody, is missing";
  const std::string outside = folder("outside-nobody"), fresh = "Invalid signature\n0.000000\n";
  const auto mode = [](const std::string& path, fs::perms p) { fs::permissions(path, p); };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto stale = [=](const std::string& path) {
    std::ofstream(path) << kCorrect;
    mode(path, rw);
  };
  // A stale verdict of the checker's user, as a judge that makes the file before the run leaves it.
  const auto own = [=](fs::perms p) {
    return [=](const std::string& path) {
      std::ofstream(path) << kCorrect;
      ASSERT_EQ(chown(path.c_str(), kChecker, kChecker), 0);
      mode(path, p);
    };
  };
  struct Other {
    const char* name;
    fs::perms folder;
    std::function<void(const std::string& path)> plant;
    std::string want;  // at the path after the run, or for a pipe what its reader finds there
    int status;
  };
  const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
  const fs::perms unwritable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
  const std::vector<Other> others = {
      // Root's, but anyone may write it: another user could put any verdict there after the run.
      {"sticky", shared, stale, kCorrect, 1},
      {"unwritable", unwritable, stale, kCorrect, 1},
      // The checker's own file in a folder it may not write, the judge's way to a verdict file there.
      {"unwritable-own", unwritable, own(r | fs::perms::owner_write), fresh, 0},
      // The same with group write, or write for all: others could rewrite it.
      {"unwritable-own-shared", unwritable, own(r | fs::perms::owner_write | fs::perms::group_write), kCorrect, 1},
      {"unwritable-own-open", unwritable, own(rw), kCorrect, 1},
      // Read-only in a shared sticky folder such as /tmp: it can be neither replaced, written nor
      // removed, and a judge would read it as this run's.
      {"sticky-readonly", shared,
       [=](const std::string& path) {
         std::ofstream(path) << kCorrect;
         mode(path, r);
       },
       kCorrect, 1},
      // A second name makes it another file too, which is not written through.
      {"hardlink", shared,
       [=](const std::string& path) {
         std::ofstream(outside + "/precious") << "precious data\n";
         mode(outside + "/precious", rw);
         fs::create_hard_link(outside + "/precious", path);
       },
       "precious data\n", 1},
      // Another user's pipe with a reader of theirs behind it: it cannot be replaced or removed, and
      // the reader gets nothing; what it would write there for the judge is not this run's verdict.
      {"sticky-pipe", shared,
       [=](const std::string& path) {
         ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
         ASSERT_EQ(chown(path.c_str(), kIntruder, kIntruder), 0);
         judgeEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
       },
       "", 1},
      // The judge's pipe for a checker that runs as nobody: nobody's, that only nobody may write.
      {"sticky-own-pipe", shared,
       [=](const std::string& path) {
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         ASSERT_EQ(chown(path.c_str(), kChecker, kChecker), 0);
         judgeEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
       },
       fresh, 0},
      // Root's pipe with the judge's reader behind it, but others may write it: another user puts a
      // verdict of theirs in first. The checker's verdict must not follow it into the pipe, as if
      // delivered: the reader finds only the other user's, and the run says it is not its own.
      {"sticky-open-pipe", shared,
       [=](const std::string& path) {
         ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
         ASSERT_EQ(chmod(path.c_str(), 0666), 0);
         judgeEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
         const Outcome planted = spawnProgram(SETPRIV, asUser(kIntruder, scriptOf("printf '" + kCorrect + "' >\"$1\"", {path})));
         ASSERT_EQ(planted.status, 0) << planted.err;
       },
       kCorrect, 1},
  };
  fs::remove_all(outside);
  fs::create_directories(outside);
  // The run's own files, which nobody must be able to read.
  const std::string in = outside + "/in", out = outside + "/out", ans = outside + "/ans";
  std::ofstream(in) << kInput;
  std::ofstream(out).close();
  std::ofstream(ans) << "1\n";
  for (const Other& c : others) {
    SCOPED_TRACE(c.name);
    const std::string d = folder(c.name), v = d + "/verdict";
    fs::remove_all(d);
    fs::create_directories(d);
    fs::permissions(d, c.folder);
    judgeEnd = -1;
    c.plant(v);
    const std::set<std::string> before = entries(d);
    Outcome o = spawnProgram(SETPRIV, asUser(kChecker, {std::string(DELIVERY_PROGRAM) + c.name, in, out, ans}));
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.status == 0 ? "" : "checker: cannot put the verdict (Invalid signature, 0.000000) at " + v +
                                              "; what stands at " + v + " is not this run's verdict\n");
    if (judgeEnd >= 0) {
      std::string got;
      char buf[64];
      for (ssize_t n; (n = read(judgeEnd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
      close(judgeEnd);
      EXPECT_EQ(got, c.want);
    } else {
      EXPECT_EQ(slurp(v), c.want);
    }
    EXPECT_EQ(entries(d), before);
  }
  EXPECT_EQ(slurp(outside + "/precious"), "precious data\n");
}

// A process of another user, a shell script run through setpriv, that tells this test when it has
// done its part ("ready" on its standard output) and waits for a line on its standard input before
// doing the rest.
struct Intruder {
  pid_t pid = -1;
  int tell = -1, hear = -1;
  Intruder(const std::string& script, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> all = {SETPRIV};
    for (const std::string& a : asUser(kIntruder, scriptOf(script, args))) all.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawn(&pid, SETPRIV, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    tell = in[1];
    hear = out[0];
  }
  // The next line it prints, without its end; empty once it has ended.
  std::string line() {
    std::string got;
    char c;
    while (read(hear, &c, 1) == 1 && c != '\n') got += c;
    return got;
  }
  void goOn() { EXPECT_EQ(write(tell, "\n", 1), 1); }
  ~Intruder() {
    close(tell);
    close(hear);
    int ws = 0;
    if (pid > 0) waitpid(pid, &ws, 0);
  }
  Intruder(const Intruder&) = delete;
  Intruder& operator=(const Intruder&) = delete;
};

// The attack on a shared machine, made for real: another user creates the verdict path in a sticky
// folder (as /tmp is) as a file of their own that anyone may write, keeps it open, waits for the
// run and then writes "Correct" there. A checker that wrote its verdict into that file and exited
// with status 0 would vouch for whatever the file's owner puts there next. Where the checker cannot
// replace the file (it runs as a user other than the file's), it must say that what stands there is
// not its verdict; where it can (it runs as root), its own fresh file is there, which the other user
// cannot touch.
TEST(Delivery, AnotherUsersFileKeptOpenInAStickyFolderIsNeverVouchedFor) {
  if (geteuid() != 0) GTEST_SKIP() << "running the checker and another program as two other users needs root";
  if (std::string(SETPRIV).empty()) GTEST_SKIP() << "setpriv, which runs programs as other users, is missing";
  const std::string d = folder("kept-open"), v = d + "/verdict", outside = folder("outside-kept-open");
  fs::remove_all(outside);
  fs::create_directories(outside);
  const std::string in = outside + "/in", out = outside + "/out", ans = outside + "/ans";
  std::ofstream(in) << kInput;
  std::ofstream(out).close();  // an empty output: "Invalid signature"
  std::ofstream(ans) << "1\n";
  for (const std::string& f : {in, out, ans}) fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write |
                                                                     fs::perms::group_read | fs::perms::others_read);
  const std::string rejected = "Invalid signature\n0.000000\n", program = std::string(DELIVERY_PROGRAM) + "kept-open";
  struct Run {
    const char* checkerUser;
    std::string exe;
    std::vector<std::string> args;
    int status;
    std::string after;  // at the path once the other user has written there
  };
  const std::vector<Run> runs = {
      {"nobody", SETPRIV, asUser(kChecker, {program, in, out, ans}), 1, kCorrect},
      {"root", program, {in, out, ans}, 0, rejected},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(std::string("the checker runs as ") + r.checkerUser);
    fs::remove_all(d);
    fs::create_directories(d);
    fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
    Intruder other("umask 0; exec 3>\"$1\"; echo ready; read go; printf '" + kCorrect + "' 2>/dev/null >\"$1\"; echo done",
                   {v});
    ASSERT_EQ(other.line(), "ready");
    struct stat st {};
    ASSERT_EQ(lstat(v.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, kIntruder);
    ASSERT_EQ(st.st_mode & 0777, 0666u);
    const Outcome o = spawnProgram(r.exe, r.args);
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, r.status == 0 ? "" : "checker: cannot put the verdict (Invalid signature, 0.000000) at " + v +
                                              "; what stands at " + v + " is not this run's verdict\n");
    other.goOn();
    other.line();  // "done", or the end of a script whose write was refused
    EXPECT_EQ(slurp(v), r.after);
    EXPECT_EQ(entries(d), std::set<std::string>{"verdict"});
  }
}

}  // namespace

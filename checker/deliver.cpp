#include "checker/deliver.h"

#ifdef _WIN32
#include <sys/stat.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

#ifdef _WIN32
// Windows judges hand their checkers folders of their own, and its links need privileges to make;
// the file is simply written, in binary mode, so that it holds exactly the bytes given.
bool deliver(const char* path, const char* text, std::size_t len, AtPipe) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(text, 1, len, f) == len;
  return std::fclose(f) == 0 && ok;
}

bool withdraw(const char* path) {
  struct _stat st;
  return _stat(path, &st) != 0 || (st.st_mode & _S_IFDIR) != 0 || std::remove(path) == 0;
}
#else
// The file sits in a folder that other programs on the judging machine may write, possibly
// before the checker runs, so nothing found at the path is trusted: a link is never followed, and a
// reader polling the path sees either what was there before or the whole new verdict whenever the
// path can be replaced. The standard streams cannot open a file without following links, hence the
// system calls.
namespace {
bool writeAll(int fd, const char* p, std::size_t len) {
  while (len > 0) {
    ssize_t w = write(fd, p, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    len -= static_cast<std::size_t>(w);
  }
  return true;
}

// A write can raise SIGPIPE (a pipe whose reader has left) or SIGXFSZ (a file-size limit), either
// of which would kill the checker with a stale verdict still in place and a temporary file beside
// it. Ignored for the whole delivery, they make the write fail instead, and the failure is handled.
struct QuietWrites {
  struct sigaction was[2] {};
  QuietWrites() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &was[0]);
    sigaction(SIGXFSZ, &ignore, &was[1]);
  }
  ~QuietWrites() {
    sigaction(SIGPIPE, &was[0], nullptr);
    sigaction(SIGXFSZ, &was[1], nullptr);
  }
  QuietWrites(const QuietWrites&) = delete;
  QuietWrites& operator=(const QuietWrites&) = delete;
};

// Whether what stands at the path is the judge's to hand the verdict to: it belongs to the checker's
// user or to root, and neither group nor others may write it. Anyone else could put any verdict
// there after the run, or in a pipe before the checker's own.
bool judgesOwn(const struct stat& st) {
  return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether a pipe found at the path can be the judge's own, waiting for the verdict there: besides
// being the judge's (judgesOwn), it sits in a folder of the checker's user or root that no other
// user may change, or sticky, where other users may not take away or swap what is not theirs.
// Anyone else's pipe would hand the verdict to a process of theirs, which could then put any
// verdict in its place.
bool judgesPipe(const char* path, const struct stat& pipe) {
  if (!judgesOwn(pipe)) return false;
  const uid_t me = geteuid();
  char dir[PATH_MAX];
  const char* slash = std::strrchr(path, '/');
  const int dirLen = slash == nullptr || slash == path ? 1 : static_cast<int>(slash - path);
  if (std::snprintf(dir, sizeof dir, "%.*s", dirLen, slash == nullptr ? "." : path) >= static_cast<int>(sizeof dir))
    return false;
  struct stat folder {};
  if (stat(dir, &folder) != 0 || (folder.st_uid != me && folder.st_uid != 0)) return false;
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

// Opened without waiting: a pipe that nobody reads is never waited on, and the open fails with
// ENXIO. The verdict is far shorter than what a pipe takes in one write, so the write does not wait
// either. kSwapped when what the open found is not the pipe seen at the path a moment before.
constexpr int kSwapped = -2;
int openJudgesPipe(const char* path, const struct stat& seen) {
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_ino != seen.st_ino || st.st_dev != seen.st_dev)) {
    close(fd);
    fd = kSwapped;
  }
  return fd;
}

// For a path that cannot be replaced: a verdict file the judge made in a folder this run may not
// write, one mounted on its own into a read-only tree, a path too long for a temporary name beside
// it. Only a file of the judge's (judgesOwn) is written: into anyone else's, such as one another
// user planted in a sticky folder and keeps open, its owner could write another verdict once this
// run's is there, and the exit status would vouch for it. The write cannot be atomic: a reader
// meanwhile may see an empty file or the start of the verdict.
bool inPlace(const char* path, const char* text, std::size_t len) {
  // Without O_NONBLOCK a pipe planted at the path would hold the run until someone read it.
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A file with a second name is some other file too, which this run has no business writing.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && judgesOwn(st) && ftruncate(fd, 0) == 0;
  if (ok && !writeAll(fd, text, len)) {
    // The start of a verdict could read as another score; an empty file reads as none.
    ok = false;
    while (ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
  }
  return close(fd) == 0 && ok;
}

// The longest file name that common file systems take; the temporary name gives up the end of a
// long base name to stay within it, and where even that is too long the write in place is left.
constexpr int kNameMax = 255;

// Writes the verdict to a fresh file beside the path and renames it over whatever is there: a
// link, a stale verdict, a file this run may not write. When that fails, the file at the path is
// written in place if it is the judge's and this run may; when nothing can be put there, whatever
// stale verdict can be removed is removed, so that it is not taken for this run's.
bool replaceFile(const char* path, const char* text, std::size_t len) {
  // A temporary path that does not fit could not be opened anyway.
  char tmp[PATH_MAX];
  const char* slash = std::strrchr(path, '/');
  const char* base = slash == nullptr ? path : slash + 1;
  int dirLen = slash == nullptr ? 0 : static_cast<int>(slash - path) + 1;
  const int keep = kNameMax - 8;  // the leading '.' and ".XXXXXX"
  int made = std::snprintf(tmp, sizeof tmp, "%.*s.%.*s.XXXXXX", dirLen, path, keep, base);
  int fd = made > 0 && static_cast<std::size_t>(made) < sizeof tmp ? mkstemp(tmp) : -1;
  if (fd >= 0) {
    // mkstemp makes a file only its owner may read; the judge may run as another user. No other
    // user may write it, whatever the umask allows: they could put another verdict in its place.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0644 & ~mask) == 0 && writeAll(fd, text, len);
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp, path) == 0) return true;
    // An empty folder planted at the path can go; a file cannot be renamed over a folder.
    if (ok && errno == EISDIR && rmdir(path) == 0 && rename(tmp, path) == 0)
      return true;
    unlink(tmp);
  }
  if (inPlace(path, text, len)) return true;
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path);
  return false;
}
}  // namespace

bool deliver(const char* path, const char* text, std::size_t len, AtPipe pipe) {
  QuietWrites quiet;
  struct stat st;
  if (pipe == AtPipe::write && lstat(path, &st) == 0 && S_ISFIFO(st.st_mode) && judgesPipe(path, st)) {
    int fd = openJudgesPipe(path, st);
    if (fd >= 0) {
      bool ok = writeAll(fd, text, len);
      return close(fd) == 0 && ok;
    }
    // The judge's pipe is its to keep, even with nobody reading it. Whatever took its place between
    // the look at the path and the open is delivered to as any other path.
    if (fd != kSwapped) return false;
  }
  return replaceFile(path, text, len);
}

bool withdraw(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || S_ISDIR(st.st_mode)) return true;
  if (S_ISFIFO(st.st_mode) && judgesPipe(path, st)) {
    int fd = openJudgesPipe(path, st);
    if (fd >= 0) close(fd);
    return true;
  }
  return unlink(path) == 0;
}
#endif

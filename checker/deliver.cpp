#include "checker/verdict.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const verdictText[kVerdicts] = {"Correct", "Partially correct", "Wrong answer", "Invalid operation",
                                            "Invalid signature"};

const char* vpath;
Verdict vres;
double vratio;
const char* vmsg;
char vscore[400];  // "%f" of a score in [0, 10] needs 9 characters; this holds any double
void (*endRun)();

// The verdict file sits in a folder that other programs on the judging machine may write, possibly
// before the checker runs, so nothing found at the path is trusted: a link is never followed, and a
// reader polling the path sees either what was there before or the whole new verdict. The standard
// streams cannot open a file without following links, hence the system calls.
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

// A named pipe is how some judging systems take the verdict; replacing it would leave them waiting.
// Opening blocks until the judge reads, as it always has.
void intoPipe(const char* path, const char* text, std::size_t len) {
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  // Whatever took the pipe's place between the look and the open is not written into.
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) writeAll(fd, text, len);
  close(fd);
}

// Writes the verdict to a fresh file beside the path and renames it over whatever is there: a
// link, a stale verdict, a file this run may not write. When nothing can be put there, whatever
// stale verdict can be removed is removed, so that it is not taken for this run's.
void replaceFile(const char* path, const char* text, std::size_t len) {
  char tmp[4096];
  const char* slash = std::strrchr(path, '/');
  int dirLen = slash == nullptr ? 0 : static_cast<int>(slash - path) + 1;
  int made = std::snprintf(tmp, sizeof tmp, "%.*s.%s.XXXXXX", dirLen, path, slash == nullptr ? path : slash + 1);
  int fd = made > 0 && static_cast<std::size_t>(made) < sizeof tmp ? mkstemp(tmp) : -1;
  if (fd >= 0) {
    // mkstemp makes a file only its owner may read; the judge may run as another user.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, text, len);
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp, path) == 0) return;
    // An empty folder planted at the path can go; a file cannot be renamed over a folder.
    if (ok && errno == EISDIR && rmdir(path) == 0 && rename(tmp, path) == 0)
      return;
    unlink(tmp);
  }
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path);
}

void deliver(const char* path, const char* text, std::size_t len) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISFIFO(st.st_mode))
    intoPipe(path, text, len);
  else
    replaceFile(path, text, len);
}
}  // namespace

void report(double score, Verdict v) {
  vres = v;
  vratio = score;
  vmsg = verdictText[v];
  std::snprintf(vscore, sizeof vscore, "%f", score * 10.0);
  if (vpath != nullptr) {
    char text[sizeof vscore + 32];
    int len = std::snprintf(text, sizeof text, "%s\n%s\n", vmsg, vscore);
    deliver(vpath, text, static_cast<std::size_t>(len));
  }
  if (endRun != nullptr) endRun();
  std::exit(0);
}

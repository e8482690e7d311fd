#include "checker/deliver.h"

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#else
// The file sits in a folder that other programs on the judging machine may write, possibly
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
bool intoPipe(const char* path, const char* text, std::size_t len) {
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Whatever took the pipe's place between the look and the open is not written into.
  bool ok = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && writeAll(fd, text, len);
  return close(fd) == 0 && ok;
}

// Writes the verdict to a fresh file beside the path and renames it over whatever is there: a
// link, a stale verdict, a file this run may not write. When nothing can be put there, whatever
// stale verdict can be removed is removed, so that it is not taken for this run's.
bool replaceFile(const char* path, const char* text, std::size_t len) {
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
    if (ok && rename(tmp, path) == 0) return true;
    // An empty folder planted at the path can go; a file cannot be renamed over a folder.
    if (ok && errno == EISDIR && rmdir(path) == 0 && rename(tmp, path) == 0)
      return true;
    unlink(tmp);
  }
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path);
  return false;
}
}  // namespace

bool deliver(const char* path, const char* text, std::size_t len, AtPipe pipe) {
  struct stat st;
  if (pipe == AtPipe::write && lstat(path, &st) == 0 && S_ISFIFO(st.st_mode)) return intoPipe(path, text, len);
  return replaceFile(path, text, len);
}
#endif

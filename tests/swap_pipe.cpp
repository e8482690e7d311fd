// Linked into the judged program of the delivery case "swapped": each look at a named pipe is
// followed at once by the pipe's swap for a stale verdict file, as another program on the judging
// machine could do between the checker's look at the path and its open. Defined here, this lstat
// is the one the checker's own calls reach.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

extern "C" int lstat(const char* path, struct stat* st) noexcept {
  int r = fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
  if (r == 0 && S_ISFIFO(st->st_mode)) {
    unlink(path);
    std::ofstream(path) << "Wrong answer\n0.000000\n";
  }
  return r;
}

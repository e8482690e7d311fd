#include <sys/stat.h>

#include <fcntl.h>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
// MinGW-w64 has it; MSVC names only the bits.
#ifndef S_ISREG
#define S_ISREG(mode) (((mode) & _S_IFMT) == _S_IFREG)
#endif
#else
#include <unistd.h>
#endif

#include "judges/judges.h"

namespace {
// Standard input as the judge handed it over, read through its descriptor: reopening it by a path
// needs a permission that the validator's user may lack for a file of another user. nullptr when it
// is closed, which is the judge's doing.
std::FILE* handedInput() {
#ifdef _WIN32
  // Binary, so that "\r\n" and a byte 0x1A read as they do elsewhere; a closed one has no mode.
  if (_setmode(_fileno(stdin), _O_BINARY) == -1) return nullptr;
#else
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) return nullptr;
#endif
  return stdin;
}

// The contestant's output file, which may be a pipe that nobody writes: opened without waiting for
// a writer, it then reads as empty instead of hanging the judge.
std::FILE* openOutputFile(const char* path) {
#ifdef _WIN32
  return std::fopen(path, "rb");
#else
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Past the opening, reads wait for a writer that is there, as for any pipe.
  std::FILE* f = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) close(fd);
  return f;
#endif
}
}  // namespace

bool openJudgeFile(Src& s, const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  openFile(s, path);
  return s.f != nullptr;
}

std::string openSources(const char* input, const char* output, const char* answer) {
#ifdef _WIN32
  // Windows writes "\n" as "\r\n" in text mode; the judge reads the same bytes as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // The output first: were standard input closed, a file opened before it would take its place.
  openStream(ouf, output != nullptr ? openOutputFile(output) : handedInput());
  // Standard input that cannot be read is the judge's doing; taken for an empty output, it would
  // reject every run.
  if (output == nullptr && ouf.f == nullptr) return "cannot read the output from standard input";
  // The input's third item is its test-case count, which bounds what a reference output can add.
  if (!openJudgeFile(inf, input)) return std::string("cannot read the input file ") + input + " as a regular file";
  char skipped[1];
  readToken(inf, skipped, 0);
  int declared = 0, cases = 0;
  readInt(inf, declared);
  readInt(inf, cases);
  if (!openJudgeFile(inf, input)) return std::string("cannot read the input file ") + input + " as a regular file";
  if (!openAnswer(answer, cases)) return std::string("cannot read the answer file ") + answer + " as a regular file";
  return "";
}

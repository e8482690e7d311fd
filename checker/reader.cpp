#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>
// MinGW-w64 has them; MSVC names only the bits.
#ifndef S_ISREG
#define S_ISREG(mode) (((mode) & _S_IFMT) == _S_IFREG)
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) (((mode) & _S_IFMT) == _S_IFIFO)
#endif
#ifndef S_ISDIR
#define S_ISDIR(mode) (((mode) & _S_IFMT) == _S_IFDIR)
#endif
#else
#include <unistd.h>
#endif

#include "checker/reader.h"

void (*brokenRead)(const Src& s);
void (*firstFailure)(const Src& s, const int* into);

namespace {
// Whitespace as the "C" locale classifies it, the only locale the checker uses.
bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The eight bytes from p as one word, the first byte lowest, whatever the machine's byte order.
std::uint64_t word(const char* p) {
  auto at = [p](int i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i); };
  return at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
}

constexpr std::uint64_t kEach = 0x0101010101010101ULL;  // one in every byte

// How many digits a word starts with, 0..8, given the word with '0' taken out of every byte by
// exclusive or, which leaves a digit byte below 10 and every other byte at 10 or more. Adding 0x76
// sets the top bit of a byte of 10 or more; a carry out of a byte only reaches the bytes after it,
// so the lowest flagged byte is the first non-digit. Where the next read starts hangs on this
// count, so it is read off by the quickest means at hand: counting trailing zero bits, or else a
// multiplication that sums a byte index into the top byte.
int digitRun(std::uint64_t x) {
  std::uint64_t flag = (x | (x + kEach * 0x76)) & (kEach * 0x80);
  if (flag == 0) return 8;
#if defined(__GNUC__)
  return __builtin_ctzll(flag) >> 3;
#else
  std::uint64_t lowest = (flag & (0 - flag)) >> 7;  // 1 << 8i for the first non-digit byte i
  return static_cast<int>((lowest * 0x0001020304050607ULL) >> 56);
#endif
}

// The value of the first len digits (1..8) of such a word: they are moved to the top, so that the
// places left empty read as leading zeros, then neighbouring digits, pairs and quadruples are
// combined with one multiplication each, the earlier byte the more significant.
unsigned digitsValue(std::uint64_t x, int len) {
  x <<= 8 * (8 - len);
  x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ffULL;
  x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffffULL;
  x = (x * 10000 + (x >> 32)) & 0xffffffffULL;
  return static_cast<unsigned>(x);
}

// Makes the next unread byte available; false at the end of the file, and when it cannot be read
// on, which fails the stream for good.
bool more(Src& s) {
  if (s.p < s.end) return true;
  if (s.f == nullptr || s.broken) return false;
  // At the limit one byte more tells a file that ends there from one that goes on.
  const long long room = s.left < static_cast<long long>(sizeof s.buf) ? s.left : static_cast<long long>(sizeof s.buf);
  std::size_t want = room > 0 ? static_cast<std::size_t>(room) : 1;
  std::size_t got = std::fread(s.buf, 1, want, s.f);
  s.p = s.buf;
  s.end = s.buf + got;
  if ((s.left == 0 && got > 0) || (got < want && std::ferror(s.f))) {
    s.broken = s.fail = true;
    s.end = s.p;
    if (brokenRead != nullptr) brokenRead(s);
    return false;
  }
  s.left -= static_cast<long long>(got);
  return got > 0;
}

int lastError;  // errno of the last open that failed

Opened failedWith(int error) {
  lastError = error;
  return Opened::failed;
}

// What an open descriptor is, readied for reading when it is to be read; `whole` refuses a regular
// file longer than the bound.
Opened kind(int fd, bool whole) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return failedWith(errno);
  if (S_ISDIR(st.st_mode)) return failedWith(EISDIR);
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return Opened::notRead;
  if (whole && S_ISREG(st.st_mode) && st.st_size > kReadLimit) return Opened::tooLong;
#ifndef _WIN32
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return failedWith(errno);
  if ((flags & O_ACCMODE) == O_WRONLY) return failedWith(EBADF);
  // Opened without waiting for a writer, a pipe is read as any file from here on: a read waits for
  // a writer that is there, and one that nobody holds open ends at once.
  if ((flags & O_NONBLOCK) != 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failedWith(errno);
#endif
  return S_ISREG(st.st_mode) ? Opened::file : Opened::pipe;
}

// Reads an open descriptor if it is a regular file or a pipe, and closes it otherwise.
Opened take(Src& s, int fd, bool whole) {
  Opened o = kind(fd, whole);
  if (o == Opened::file || o == Opened::pipe) {
    s.f = fdopen(fd, "rb");
    if (s.f == nullptr) o = failedWith(errno);
  }
  if (s.f == nullptr) {
    close(fd);
    return o;
  }
  std::setvbuf(s.f, nullptr, _IONBF, 0);  // read straight into our buffer
  return o;
}
// Only a read that fails comes here, kept out of line, so that the reads that succeed pay nothing
// for knowing where a file stopped being read. `at` < 0 stands for the next unread byte.
#if defined(__GNUC__)
__attribute__((cold, noinline))
#endif
void failedAt(Src& s, long long at, const int* into) {
  if (s.stopAt >= 0) return;
  s.stopAt = at >= 0 ? at : stopOffset(s);
  if (firstFailure != nullptr) firstFailure(s, into);
}

// The part every extraction starts with: a stream that has failed or ended fails again, and
// leading whitespace is skipped, failing at the end of the file.
bool start(Src& s, const int* into) {
  if (s.eof || s.fail) {
    s.fail = true;
    failedAt(s, -1, into);
    return false;
  }
  for (;;) {
    while (s.p < s.end && space(*s.p)) s.p++;
    if (s.p < s.end) return true;
    if (!more(s)) {
      s.eof = s.fail = true;
      failedAt(s, -1, into);
      return false;
    }
  }
}

Opened openPath(Src& s, const char* path, bool whole) {
  closeSrc(s);
  if (path == nullptr) return failedWith(ENOENT);
#ifdef _WIN32
  int fd = _open(path, _O_RDONLY | _O_BINARY);
#else
  // Without O_NONBLOCK, opening a pipe would wait for a writer that may never come.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0) return failedWith(errno);
  return take(s, fd, whole);
}
}  // namespace

Opened openFile(Src& s, const char* path) { return openPath(s, path, false); }
Opened openWhole(Src& s, const char* path) { return openPath(s, path, true); }

Opened openHanded(Src& s, int fd) {
  closeSrc(s);
#ifdef _WIN32
  // Binary, so that "\r\n" and a byte 0x1A read as they do elsewhere; a closed one has no mode.
  if (_setmode(fd, _O_BINARY) == -1) return failedWith(EBADF);
#endif
  // A copy, so that closing the source leaves the descriptor as it was handed over.
  int own = dup(fd);
  if (own < 0) return failedWith(errno);
  return take(s, own, false);
}

const char* whyNotRead(Opened o) {
  if (o == Opened::tooLong) return "is longer than 1 GiB, the most the checker reads of a file";
  return o == Opened::notRead ? "is neither a regular file nor a pipe" : std::strerror(lastError);
}

void openText(Src& s, const char* data, std::size_t len) {
  closeSrc(s);
  s.p = data;
  s.end = data + len;
  // As if the text had been read into the buffer at once, for stopOffset; for a text nothing
  // else looks at `left`.
  s.left -= static_cast<long long>(len);
}

void closeSrc(Src& s) {
  if (s.f != nullptr) std::fclose(s.f);
  s.f = nullptr;
  s.p = s.end = nullptr;
  s.eof = s.fail = s.broken = false;
  s.left = kReadLimit;
  s.stopAt = -1;
}

long long stopOffset(const Src& s) { return kReadLimit - s.left - (s.end - s.p); }

void readInt(Src& s, int& v) {
  if (!start(s, &v)) return;
  const char* q = s.p + (*s.p == '+' || *s.p == '-');
  if (s.end - q >= 8) {
    // The usual number, one to seven digits, ends within the eight bytes from its first digit and
    // is parsed from them at once; anything else takes the general path below.
    std::uint64_t x = word(q) ^ (kEach * '0');
    int len = digitRun(x);
    if (len > 0 && len < 8) {
      unsigned val = digitsValue(x, len);
      v = *s.p == '-' ? -static_cast<int>(val) : static_cast<int>(val);
      s.p = q + len;
      return;
    }
  }
  const long long from = stopOffset(s);
  bool neg = false;
  if (*s.p == '+' || *s.p == '-') {
    neg = *s.p == '-';
    s.p++;
  }
  // Digits past the 32-bit range are still consumed; only the fact that it was exceeded is kept.
  unsigned long long mag = 0;
  bool any = false;
  for (;;) {
    while (s.p < s.end && digit(*s.p)) {
      any = true;
      if (mag <= 2147483648ULL) mag = mag * 10 + static_cast<unsigned>(*s.p - '0');
      s.p++;
    }
    if (s.p < s.end) break;
    if (!more(s)) {
      s.eof = true;
      break;
    }
  }
  if (!any) {
    v = 0;
    s.fail = true;
  } else if (neg) {
    if (mag > 2147483648ULL) s.fail = true;
    v = s.fail ? INT_MIN : static_cast<int>(-static_cast<long long>(mag));
  } else {
    if (mag > 2147483647ULL) s.fail = true;
    v = s.fail ? INT_MAX : static_cast<int>(mag);
  }
  if (s.fail) failedAt(s, from, &v);
}

int readToken(Src& s, char* buf, int cap) {
  if (!start(s, nullptr)) return 0;
  const long long from = stopOffset(s);
  int len = 0;
  for (;;) {
    while (s.p < s.end && !space(*s.p)) {
      if (len < cap) buf[len] = *s.p;
      if (len <= cap) len++;
      s.p++;
    }
    if (s.p < s.end) break;
    if (!more(s)) {
      s.eof = true;
      break;
    }
  }
  // A token cut short where the file could not be read on is no token: its end is unknown.
  if (s.broken) failedAt(s, from, nullptr);
  return s.broken ? 0 : len;
}

bool spent(const Src& s) { return s.eof || s.fail; }

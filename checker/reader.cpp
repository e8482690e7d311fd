#include <climits>
#include <cstdint>

#include "checker/reader.h"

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

// Makes the next unread byte available; false at the end of the file.
bool more(Src& s) {
  if (s.p < s.end) return true;
  if (s.f == nullptr) return false;
  std::size_t got = std::fread(s.buf, 1, sizeof s.buf, s.f);
  s.p = s.buf;
  s.end = s.buf + got;
  return got > 0;
}

// The part every extraction starts with: a stream that has failed or ended fails again, and
// leading whitespace is skipped, failing at the end of the file.
bool start(Src& s) {
  if (s.eof || s.fail) {
    s.fail = true;
    return false;
  }
  for (;;) {
    while (s.p < s.end && space(*s.p)) s.p++;
    if (s.p < s.end) return true;
    if (!more(s)) {
      s.eof = s.fail = true;
      return false;
    }
  }
}
}  // namespace

void openFile(Src& s, const char* path) {
  // A missing argument or a file that cannot be opened reads as an empty file.
  openStream(s, path != nullptr ? std::fopen(path, "rb") : nullptr);
}

void openStream(Src& s, std::FILE* f) {
  closeSrc(s);
  s.f = f;
  if (s.f != nullptr) std::setvbuf(s.f, nullptr, _IONBF, 0);  // read straight into our buffer
}

void openText(Src& s, const char* data, std::size_t len) {
  closeSrc(s);
  s.p = data;
  s.end = data + len;
}

void closeSrc(Src& s) {
  if (s.f != nullptr) std::fclose(s.f);
  s.f = nullptr;
  s.p = s.end = nullptr;
  s.eof = s.fail = false;
}

void readInt(Src& s, int& v) {
  if (!start(s)) return;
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
}

int readToken(Src& s, char* buf, int cap) {
  if (!start(s)) return 0;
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
  return len;
}

bool spent(const Src& s) { return s.eof || s.fail; }

#include <climits>

#include "checker/reader.h"

namespace {
// Whitespace as the "C" locale classifies it, the only locale the checker uses.
bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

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
  closeSrc(s);
  // A missing argument or a file that cannot be opened reads as an empty file.
  s.f = path != nullptr ? std::fopen(path, "rb") : nullptr;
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
  // The usual number, at most nine digits with its end in the buffer, in one go.
  const char* q = s.p + (*s.p == '+' || *s.p == '-');
  if (s.end - q > 9) {
    const char* d = q;
    unsigned val = 0;
    while (d - q < 9 && digit(*d)) val = val * 10 + static_cast<unsigned>(*d++ - '0');
    if (d > q && !digit(*d)) {
      v = *s.p == '-' ? -static_cast<int>(val) : static_cast<int>(val);
      s.p = d;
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

// Where a file stopped being read, found again: the checker's reader keeps only the offset of its
// first failed read, so that the reads that succeed stay as quick as they were; the line, the
// column and the token there are found here, by reading the file once more up to that offset.
#include <cstdio>
#include <string>
#include <vector>

#include "explain/diagnosis.h"

namespace {
bool blankByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digitByte(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kShownBytes = 32;

// Walks a file's bytes as they come, from offset `at`, until the token at the stop has been seen
// to its end (or far enough to know it is longer than is shown).
struct Walk {
  ReadStop& r;
  long long at = 0;                // offset of the next byte
  long long line = 1, column = 1;  // of the next byte; line 0 where the bytes before are not known
  bool inToken = false;
  long long tokenAt = 0, tokenLine = 0, tokenColumn = 0;
  std::string token;  // the current token, its first kShownBytes + 1 bytes
  bool reached = false, done = false;

  explicit Walk(ReadStop& stop) : r(stop) {}

  // Takes the next bytes; false once nothing more is needed.
  bool feed(const char* b, std::size_t len) {
    for (std::size_t i = 0; i < len && !done; i++, at++) {
      const char c = b[i];
      if (at == r.offset) {
        // Where the failed read began: a token of its own, or inside the one the read before took
        // a number from.
        reached = true;
        r.taken = inToken ? token : "";
        if (!inToken) token.clear(), tokenAt = at, tokenLine = line, tokenColumn = column;
        inToken = true;
      }
      if (reached) {
        if (blankByte(c) || token.size() > kShownBytes) done = true;
        else token += c;
        continue;
      }
      if (blankByte(c)) {
        inToken = false;
      } else {
        if (!inToken) token.clear(), tokenAt = at, tokenLine = line, tokenColumn = column;
        inToken = true;
        if (token.size() <= kShownBytes) token += c;
        r.line = line;  // the last line that holds a token, so far
      }
      if (c == '\n') {
        if (line > 0) line++;
        column = 1;
      } else {
        column++;
      }
    }
    return !done;
  }

  void finish() {
    if (!reached) {
      r.kind = ReadStop::ended;
      return;
    }
    // The part of the token the failed read met: a sign and digits are a number it could not hold.
    const std::string met = token.size() > r.taken.size() ? token.substr(r.taken.size()) : "";
    const std::size_t sign = !met.empty() && (met[0] == '+' || met[0] == '-') ? 1 : 0;
    r.kind = met.size() > sign && digitByte(met[sign]) ? ReadStop::outOfRange : ReadStop::noNumber;
    r.line = tokenLine;
    r.column = tokenLine > 0 ? tokenColumn : 0;
    r.offset = tokenAt;
    r.longer = token.size() > kShownBytes;
    r.token = token.substr(0, kShownBytes);
  }
};
}  // namespace

ReadStop findStop(Src& s) { return findStop(s, s.stopAt); }

ReadStop findStop(Src& s, long long at) {
  ReadStop r;
  if (at < 0) return r;
  r.offset = at;
  if (s.broken) {
    // Cut at the bound, whose place a second read would only reach again, or broken by an error,
    // which a second read would meet again. The bound is the one place where nothing is left.
    r.kind = s.left == 0 ? ReadStop::cut : ReadStop::unreadable;
    return r;
  }
  Walk w(r);
  if (s.f == nullptr) {
    // A text in memory: all of it is at hand.
    const long long len = kReadLimit - s.left;
    w.feed(s.end - len, static_cast<std::size_t>(len));
  } else if (std::fseek(s.f, 0, SEEK_SET) == 0) {
    std::vector<char> chunk(1 << 16);
    for (long long read = 0; read <= kReadLimit;) {
      const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), s.f);
      read += static_cast<long long>(got);
      if (got == 0 || !w.feed(chunk.data(), got)) break;
    }
  } else {
    // A pipe cannot be read again: what is left of it in the buffer tells the token, not the line.
    w.at = kReadLimit - s.left - (s.end - s.buf);
    w.line = w.column = 0;
    r.counted = false;
    if (w.at > r.offset) {
      r.kind = ReadStop::unplaced;
      return r;
    }
    w.feed(s.buf, static_cast<std::size_t>(s.end - s.buf));
  }
  w.finish();
  return r;
}

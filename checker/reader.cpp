#include <locale>

#include "checker/checker.h"

void readInt(std::istream& in, int& v) { in >> v; }

int readToken(std::istream& in, char* buf, int cap) {
  std::istream::sentry ok(in);  // skips whitespace; fails at the end of the stream
  if (!ok) return 0;
  std::streambuf* sb = in.rdbuf();
  int len = 0;
  for (;;) {
    int c = sb->sgetc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    if (std::isspace(static_cast<char>(c), in.getloc())) break;
    if (len < cap) buf[len] = static_cast<char>(c);
    if (len <= cap) len++;
    sb->sbumpc();
  }
  if (len == 0) in.setstate(std::ios::failbit);
  return len;
}

bool spent(const std::istream& in) { return !in.good(); }

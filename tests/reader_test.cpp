// The reader against std::istringstream: the same bytes, the same reads, the same values and states.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>

#include "checker/checker.h"
#include "tests/harness.h"

namespace {
std::string randomBytes(std::mt19937& r) {
  static const std::string kinds[] = {"0", "1", "7", "9", " ", "\n", "\t", "\r", "\v", "\f", "+",
                                      "-", "x", "e", ".", std::string(1, '\0'), "\x80", "\xff", "\x1c",
                                      "2147483647", "2147483648", "-2147483648", "-2147483649",
                                      "99999999999999999999999", "00000000000000000000013", "a b"};
  std::string s;
  int parts = static_cast<int>(r() % 40);
  for (int i = 0; i < parts; i++) s += kinds[r() % (sizeof kinds / sizeof kinds[0])];
  return s;
}

// Applies one random sequence of reads to both and compares after each.
void compare(Src& ours, const std::string& text, std::mt19937& r, const std::string& what) {
  std::istringstream theirs(text);
  int a = 12345, b = 12345;
  for (int op = 0; op < 30; op++) {
    if (r() % 4 != 0) {
      readInt(ours, a);
      theirs >> b;
      ASSERT_EQ(a, b) << what << " read " << op;
    } else {
      int cap = static_cast<int>(r() % 12);
      char buf[16];
      std::string tok;
      int len = readToken(ours, buf, cap);
      theirs >> tok;
      if (theirs.fail()) tok.clear();
      ASSERT_EQ(len, std::min(static_cast<int>(tok.size()), cap + 1)) << what << " read " << op;
      ASSERT_EQ(std::string(buf, static_cast<std::size_t>(std::min(len, cap))), tok.substr(0, static_cast<std::size_t>(cap)))
          << what << " read " << op;
    }
    ASSERT_EQ(ours.fail, theirs.fail()) << what << " read " << op;
    ASSERT_EQ(ours.eof, theirs.eof()) << what << " read " << op;
    ASSERT_EQ(spent(ours), !theirs.good()) << what << " read " << op;
  }
}

std::string show(const std::string& s) {
  std::ostringstream o;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127)
      o << c;
    else
      o << "\\x" << std::hex << static_cast<int>(c) << std::dec;
  }
  return o.str();
}

TEST(Reader, MatchesStandardExtractionOnRandomBytes) {
  std::mt19937 r(7);
  for (int i = 0; i < 20000; i++) {
    std::string text = randomBytes(r);
    std::mt19937 again = r;  // the same reads once more, from a file
    Src& mem = ouf;
    openText(mem, text.data(), text.size());
    compare(mem, text, r, "text '" + show(text) + "'");
    if (i % 8 != 0) continue;
    std::string path = scratch("reader", text);
    openFile(mem, path.c_str());
    compare(mem, text, again, "file '" + show(text) + "'");
  }
  closeSrc(ouf);
}

// Where the first failed read started, for whoever tells a person why, in a text and in a file,
// and the number it was for; the reads after it do not move it.
TEST(Reader, RecordsWhereItsFirstFailedReadStarted) {
  const std::string refill(sizeof(Src::buf) - 3, ' ');  // a number that crosses a buffer's end
  struct Case {
    const char* what;
    std::string text, reads;  // 'i' a number, 't' a token, with a read after the one that fails
    long long stopAt;
    bool number;  // the failed read was for a number
  } cases[] = {
      {"no failure", "1 2 x", "iit", -1, false},
      {"a word", "12 abc 7", "iii", 3, true},
      {"digits, then a letter", "12 3x 7", "iiii", 4, true},
      {"a sign alone", " - 1", "ii", 1, true},
      {"beyond 32 bits", "1 -2147483649 1", "iii", 2, true},
      {"the end after whitespace", "5 \n\n", "ii", 4, true},
      {"the end at the last digit", "5", "iii", 1, true},
      {"a token at the end", "abc", "tti", 3, false},
      {"empty", "", "t", 0, false},
      {"beyond 32 bits across a refill", refill + "99999999999 1", "ii", static_cast<long long>(refill.size()), true},
  };
  static int seen;
  static const int* into;
  firstFailure = [](const Src&, const int* v) { seen++, into = v; };
  for (const Case& c : cases) {
    for (bool file : {false, true}) {
      const std::string path = scratch("stop", c.text);
      if (file)
        openFile(ouf, path.c_str());
      else
        openText(ouf, c.text.data(), c.text.size());
      seen = 0;
      int v = 0;
      char token[8];
      for (char r : c.reads) r == 'i' ? readInt(ouf, v) : static_cast<void>(readToken(ouf, token, 7));
      EXPECT_EQ(ouf.stopAt, c.stopAt) << c.what << (file ? ", file" : ", text");
      EXPECT_EQ(seen, c.stopAt < 0 ? 0 : 1) << c.what;
      if (c.stopAt >= 0) {
        EXPECT_EQ(into == &v, c.number) << c.what;
      }
    }
  }
  firstFailure = nullptr;
  closeSrc(ouf);
}

TEST(Reader, NumbersAndTokensAcrossBufferRefills) {
  std::mt19937 r(11);
  std::string text;
  while (text.size() < 3 * sizeof(Src::buf)) {
    text += std::to_string(static_cast<int>(r())) + (r() % 7 == 0 ? "\r\n" : " ");
    if (r() % 50 == 0) text += std::string(r() % 40, '9') + " ";
  }
  std::string path = scratch("long", text);
  openFile(ouf, path.c_str());
  std::istringstream theirs(text);
  int a = 0, b = 0;
  for (long long reads = 0; theirs.good(); reads++) {
    theirs >> b;
    readInt(ouf, a);
    ASSERT_EQ(a, b) << "read " << reads;
    ASSERT_EQ(ouf.fail, theirs.fail()) << "read " << reads;
    ASSERT_EQ(ouf.eof, theirs.eof()) << "read " << reads;
  }
  closeSrc(ouf);
}

// Numbers of every length up to beyond the eight bytes parsed at once, each sign, followed by every
// byte value, with or without more text after it: the word-at-a-time path and the general one must
// both agree with formatted extraction, on the value, on where reading goes on and on the state.
TEST(Reader, NumberFollowedByEveryByteAtEveryLength) {
  std::mt19937 r(3);
  for (int len = 0; len <= 12; len++)
    for (const char* sign : {"", "+", "-"})
      for (int b = 0; b < 256; b++)
        for (const char* tail : {"", " 4 1234567 89"}) {
          std::string digits;
          for (int i = 0; i < len; i++) digits += static_cast<char>('0' + (i == 0 ? r() % 3 : r() % 10));
          std::string text = sign + digits + std::string(1, static_cast<char>(b)) + tail;
          openText(ouf, text.data(), text.size());
          std::istringstream theirs(text);
          for (int read = 0; read < 3; read++) {
            int a = 12345, want = 12345;
            readInt(ouf, a);
            theirs >> want;
            ASSERT_EQ(a, want) << "'" << show(text) << "' read " << read;
            ASSERT_EQ(ouf.fail, theirs.fail()) << "'" << show(text) << "' read " << read;
            ASSERT_EQ(ouf.eof, theirs.eof()) << "'" << show(text) << "' read " << read;
          }
        }
  closeSrc(ouf);
}

TEST(Reader, MissingFileReadsAsEmpty) {
  openFile(inf, "/nonexistent/for/sure");
  int v = 5;
  readInt(inf, v);
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(inf.fail);
  openFile(inf, nullptr);
  char buf[4];
  EXPECT_EQ(readToken(inf, buf, 4), 0);
  EXPECT_TRUE(spent(inf));
  closeSrc(inf);
}
// The bound on what a file gives, here lowered to the length of a token: a token that ends exactly
// there is read, one that goes on past it is no token and fails the stream for good.
TEST(Reader, ATokenGoingOnPastTheBoundIsNoToken) {
  const std::string token(32, 'a');
  struct Case {
    std::string text;
    int len;      // what readToken returns
    bool broken;  // whether the file broke at the bound
  } cases[] = {{token, 32, false}, {token + "\n", 0, true}, {token + "glued", 0, true}, {"  " + token, 0, true}};
  for (const Case& c : cases) {
    openFile(ouf, scratch("bound", c.text).c_str());
    ouf.left = 32;
    char buf[32];
    EXPECT_EQ(readToken(ouf, buf, 32), c.len) << c.text;
    EXPECT_EQ(ouf.broken, c.broken) << c.text;
    int v = 7;
    readInt(ouf, v);
    EXPECT_TRUE(ouf.fail) << c.text;
  }
  closeSrc(ouf);
}
}  // namespace

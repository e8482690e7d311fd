// validate: checks a test's input file, or its answer file against the input, as the input
// validators of problem packages do: exit status 42 when the file is valid, 43 when it is not, with
// one line on standard error saying where and what. The standard library only, and the table of the
// task's limits beside it (validate.h), which the packages write into the copy they carry, so that
// a judge can compile that one file alone (g++ -std=c++17 -O2 validate.cpp -o validate).
//
//   validate [--lenient] < INPUT            checks an input file
//   validate [--lenient] INPUT < ANSWER     checks an answer file against its input
//
// Without --lenient a file must have the canonical layout; --lenient checks the content only and
// takes any whitespace between items. Any other argument is refused with status 2, which a package
// verifier reports as a failing validator instead of a verdict on the file: a flag this program does
// not know could only mean a rule it would not check. Status 2 is also that of a file that cannot
// be read: an INPUT that cannot be opened or is no regular file, a standard input that is closed or
// cannot be read. `validate --help`, alone (no verifier passes it), prints the usage and exits 0. A file that goes on past 1 GiB,
// more than the checker reads, is invalid.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "validate.h"

namespace {
constexpr int kValid = 42, kInvalid = 43, kUsage = 2;
// Numbers are kept exactly up to here; anything larger is out of every range anyway.
constexpr long long kHuge = 1000000000000000LL;

bool lenient = false;

const char kUsageText[] = "usage: validate [--lenient] < INPUT, or validate [--lenient] INPUT < ANSWER\n";
const char kAbout[] =
    "Checks a test's input file, or its answer file against the input, as a problem package's input\n"
    "validator: exit status 42 when the file is valid, 43 when it is not, with one line on standard\n"
    "error saying where and what; 2 for an argument it does not know or a file it cannot read.\n"
    "\n"
    "  --lenient   check the content only, with any whitespace between items (without it, the file\n"
    "              must have the plain layout: one item or one pair a line, single spaces)\n";

[[noreturn]] void unreadable(const char* file) {
  std::fprintf(stderr, "validate: cannot read %s\n", file);
  std::exit(kUsage);
}

// The most the checker reads of a file; a file that goes on past it cannot be judged.
constexpr long long kReadLimit = 1LL << 30;

struct Reader;
[[noreturn]] void tooLong(const Reader& r);

// A file read through a fixed buffer, so that memory never grows with the file, with the line and
// column of the next byte.
struct Reader {
  std::FILE* f;
  const char* name;  // put before the position in messages: "" for the file being checked
  const char* file;  // the file as a sentence names it when it cannot be read
  unsigned char buf[1 << 16];
  std::size_t pos = 0, len = 0;
  long long line = 1, col = 1;
  long long total = 0;  // bytes read so far

  int peek() {
    if (pos == len && f != nullptr) {
      len = std::fread(buf, 1, sizeof buf, f);
      pos = 0;
      // A folder, or a standard input that is closed or open for writing only, is no file that
      // could be judged: the caller's mistake, not an invalid file.
      if (len == 0 && std::ferror(f)) unreadable(file);
      total += static_cast<long long>(len);
      // Endless input, a device or a pipe that never ends, stops here too.
      if (total > kReadLimit) tooLong(*this);
    }
    return pos < len ? buf[pos] : EOF;
  }
  void skip() {
    if (peek() == '\n') {
      line++;
      col = 1;
    } else {
      col++;
    }
    pos++;
  }
};

// Where a message points: the start of the item it is about.
struct Spot {
  long long line, col;
};
Spot here(const Reader& r) { return {r.line, r.col}; }

// The part of the file being read, put before what went wrong: "test case 2 of 5: " or "test
// case 2, initial tree: " (test case 0: none). Words only for the message printed: a file can hold
// 50 million test cases.
struct Context {
  long long t, of;
  const char* tree;  // nullptr outside a tree
} context;

std::string contextText() {
  if (context.t == 0) return "";
  return "test case " + std::to_string(context.t) +
         (context.tree != nullptr ? std::string(", ") + context.tree + " tree: " : " of " + std::to_string(context.of) + ": ");
}

[[noreturn]] void fail(const Reader& r, Spot s, const std::string& what) {
  std::fprintf(stderr, "%sline %lld, column %lld: %s%s\n", r.name, s.line, s.col, contextText().c_str(), what.c_str());
  std::exit(kInvalid);
}

void tooLong(const Reader& r) { fail(r, here(r), "the file goes on past 1 GiB, further than the checker reads"); }

bool space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool digit(int c) { return c >= '0' && c <= '9'; }
bool visible(int c) { return c > ' ' && c < 127; }

// A byte as the messages name it.
std::string found(int c) {
  switch (c) {
    case EOF: return "the end of the file";
    case ' ': return "a space";
    case '\n': return "a line break";
    case '\r': return "a carriage return";
    case '\t': return "a tab";
    case '\v': return "a vertical tab";
    case '\f': return "a form feed";
    default: break;
  }
  char b[16];
  if (visible(c))
    std::snprintf(b, sizeof b, "'%c'", c);
  else
    std::snprintf(b, sizeof b, "the byte 0x%02x", c);
  return b;
}

// Before an item: nothing in the canonical layout, any whitespace under --lenient.
void lead(Reader& r) {
  while (lenient && space(r.peek())) r.skip();
}

// After an item: exactly `sep` in the canonical layout; under --lenient whitespace or the end of the
// file, so that an item never runs into the next one.
void after(Reader& r, char sep, const char* item) {
  int c = r.peek();
  if (lenient ? space(c) || c == EOF : c == sep) {
    if (c != EOF) r.skip();
    return;
  }
  fail(r, here(r), std::string("expected ") + (lenient ? "whitespace" : sep == ' ' ? "a space" : "a line break") +
                       " after " + item + ", found " + found(c));
}

// Nothing but the end of the file (under --lenient, whitespace first).
void end(Reader& r, const char* after) {
  lead(r);
  if (r.peek() != EOF) fail(r, here(r), std::string("expected the end of the file after ") + after + ", found " + found(r.peek()));
}

// The first token: a run of visible ASCII characters; the checker reads it and ignores it.
void token(Reader& r) {
  lead(r);
  Spot s = here(r);
  if (!visible(r.peek())) fail(r, s, "expected the first token, found " + found(r.peek()));
  while (visible(r.peek())) r.skip();
  int c = r.peek();
  if (!space(c) && c != EOF)
    fail(r, here(r), "the first token holds " + found(c) + "; it may hold visible ASCII characters only");
  after(r, '\n', "the first token");
}

// A plain decimal integer: digits, a minus sign on negative numbers only, no leading zeros. Its
// value must lie in lo..hi; `name` says what it is.
long long number(Reader& r, const char* name, long long lo, long long hi) {
  lead(r);
  Spot s = here(r);
  int c = r.peek();
  if (c == '+') fail(r, s, std::string("a plus sign before ") + name + ": positive numbers are written without a sign");
  bool minus = c == '-';
  if (minus) {
    r.skip();
    c = r.peek();
  }
  if (!digit(c)) fail(r, s, std::string("expected ") + name + ", found " + (minus ? "a minus sign and " : "") + found(c));
  std::string text = minus ? "-" : "";
  long long v = 0;
  bool zero = c == '0';
  while (digit(r.peek())) {
    if (text.size() < 24) text += static_cast<char>(r.peek());
    v = v < kHuge ? v * 10 + (r.peek() - '0') : kHuge;  // stays below 10 * kHuge
    r.skip();
  }
  if (zero && text.size() > (minus ? 2u : 1u)) fail(r, s, std::string("a leading zero in ") + name + ": numbers are written without one");
  if (zero && minus) fail(r, s, std::string("a minus sign on zero in ") + name);
  if (text.size() == 24) text += "...";
  if (minus) v = -v;
  if (v < lo || v > hi) {
    fail(r, s, std::string(name) + " must be within " + std::to_string(lo) + ".." + std::to_string(hi) + ", found " + text);
  }
  return v;
}

// One tree of a test case: n-1 pairs u v on the nodes 1..n, no loop, no pair twice, no cycle; n-1
// distinct pairs without a cycle connect all n nodes.
long long pairLine[task::kMaxNodes + 1][task::kMaxNodes + 1];
int parent[task::kMaxNodes + 1];

int root(int u) {
  while (parent[u] != u) u = parent[u] = parent[parent[u]];
  return u;
}

void tree(Reader& r, int n) {
  std::vector<std::pair<int, int>> seen;
  for (int u = 1; u <= n; u++) parent[u] = u;
  for (int j = 1; j < n; j++) {
    lead(r);
    Spot s = here(r);
    int u = static_cast<int>(number(r, "a node number", 1, n));
    after(r, ' ', "the pair's first node");
    int v = static_cast<int>(number(r, "a node number", 1, n));
    after(r, '\n', "the pair");
    auto pair = [&] { return "the pair " + std::to_string(u) + " " + std::to_string(v); };
    if (u == v) fail(r, s, pair() + " is a loop");
    int a = u < v ? u : v, b = u < v ? v : u;
    if (pairLine[a][b] != 0) fail(r, s, pair() + " repeats the pair of line " + std::to_string(pairLine[a][b]));
    pairLine[a][b] = s.line;
    seen.emplace_back(a, b);
    if (root(a) == root(b)) fail(r, s, pair() + " closes a cycle, so the tree's pairs do not connect all its nodes");
    parent[root(a)] = root(b);
  }
  for (auto [a, b] : seen) pairLine[a][b] = 0;
}

// Checks a whole input file and returns its number of test cases.
long long input(Reader& r) {
  context = {};
  token(r);
  number(r, "the subtask", task::kFirstSubtask, task::kLastSubtask);
  after(r, ' ', "the subtask");
  long long T = number(r, "the number of test cases", 1, task::kMaxTests);
  after(r, '\n', "the number of test cases");
  for (long long t = 1; t <= T; t++) {
    context = {t, T, nullptr};
    int n = static_cast<int>(number(r, "the node count", 1, task::kMaxNodes));
    after(r, '\n', "the node count");
    for (const char* which : {"initial", "target"}) {
      context.tree = which;
      tree(r, n);
    }
  }
  context = {};
  end(r, "the last test case");
  return T;
}

// Checks an answer file: one reference pen count per test case of the input.
void answer(Reader& r, long long T) {
  for (long long t = 1; t <= T; t++) {
    context = {t, T, nullptr};
    number(r, "the reference pen count", 0, task::kMaxPens);
    after(r, '\n', "the pen count");
  }
  context = {};
  end(r, T == 1 ? "the one pen count the input asks for" : ("the " + std::to_string(T) + " pen counts the input asks for").c_str());
}

Reader in{nullptr, "", "standard input", {}}, ans{nullptr, "", "standard input", {}};
}  // namespace

int main(int argc, char** argv) {
  // Only a person asks for the usage, alone: with anything else, it is a flag refused as any other.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("%s%s", kUsageText, kAbout);
    return std::fflush(stdout) == 0 ? 0 : kUsage;
  }
  const char* inputPath = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--lenient") == 0) {
      lenient = true;
    } else if (argv[i][0] == '-' || inputPath != nullptr) {
      std::fprintf(stderr, "validate: unexpected argument '%s'; %s", argv[i], kUsageText);
      return kUsage;
    } else {
      inputPath = argv[i];
    }
  }
  if (inputPath == nullptr) {
    in.f = stdin;
    input(in);
    return kValid;
  }
  // Standard input is tried before the input file is opened: were it closed, the file would take
  // its place and be read as the answer.
  const int first = std::fgetc(stdin);
  if (first == EOF && std::ferror(stdin)) unreadable("standard input");
  if (first != EOF) std::ungetc(first, stdin);
  const std::string named = std::string("the input file ") + inputPath;
  // Only a regular file: opening a pipe that nobody writes would wait for ever, and a device may
  // never end.
  std::error_code ec;
  if (std::filesystem::exists(inputPath, ec) && !std::filesystem::is_regular_file(inputPath, ec))
    unreadable(named.c_str());
  in.f = std::fopen(inputPath, "rb");
  if (in.f == nullptr) {
    std::fprintf(stderr, "validate: cannot open %s\n", named.c_str());
    return kUsage;
  }
  in.name = "input file, ";
  in.file = named.c_str();
  long long T = input(in);
  std::fclose(in.f);
  ans.f = stdin;
  answer(ans, T);
  return kValid;
}

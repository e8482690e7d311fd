// The input validator, run as a package verifier runs it: a table of broken files with the place
// and the words it must name, the fixture table's inputs and answers, canonical generated data over
// many seeds, and hostile files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "gen/gen.h"

namespace {
// Starts the validator as a child process for each check and judges it from outside, by exit
// status, standard error and, in the memory test, peak memory. Status 42 means the file was
// accepted, 43 that it was refused with one line of explanation, and 2 that nothing was judged.
// Most tests hand their text to validate, which puts it in scratch files and reduces the child's
// Outcome to a Checked; tests that need real paths, odd standard inputs or huge files call
// spawnProgram directly. Inputs come from the Broken table, the fixture folders, or generate,
// whose plans must first get past canonicalRefusal.
struct Checked {
  int status;
  std::string err;
  long peakKiB;
};

// Runs validate on an input, or on an answer against an input when answer is given.
Checked validate(const std::string& input, const std::string* answer, bool lenient,
                 std::vector<std::string> extra = {}) {
  std::string in = scratch("input", input);
  std::vector<std::string> args;
  if (lenient) args.push_back("--lenient");
  // The extra arguments go before the input path added below. With an answer, {"extra"} therefore
  // gives the validator two file names; without one, an extra path is the only file name and the
  // input text stays on standard input.
  args.insert(args.end(), extra.begin(), extra.end());
  std::string stdinPath = in;
  // The validator judges what arrives on standard input. An answer takes that place and the input
  // moves to an argument, since the input says how many counts the answer must hold.
  if (answer != nullptr) {
    args.push_back(in);
    stdinPath = scratch("answer", *answer);
  }
  Outcome o = spawnProgram(VALIDATE_EXE, args, stdinPath);
  // Every run through this helper also checks that standard output stays empty. EXPECT lets the
  // run go on, so the caller still gets the status and message to report.
  EXPECT_EQ(o.out, "");
  return {o.status, o.err, o.peakKiB};
}

// One row of the table. The texts are C strings, so a row ends at its first zero byte and cannot
// contain one.
struct Broken {
  const char* name;
  const char* input;
  const char* answer;  // nullptr: the input itself is checked
  bool lenient;
  const char* message;  // the line on standard error without its line break; "" when valid
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// test fails, instead of dumping the struct's bytes.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

// Lines and columns count from 1. A layout error is placed at the first byte that does not fit: in
// "1  1" the second space is column 3. A bad value or pair is placed at its start, so the repeated
// pair 2 1 is reported at column 1. When an answer is checked, a bare position refers to the
// answer, and the prefix "input file, " marks one in the input. The limits are tried on both sides
// where it matters: ten test cases pass and eleven fail, a count of 404 passes and 405 fails.
const Broken kBroken[] = {
    // Layout.
    {"empty file", "", nullptr, false, "line 1, column 1: expected the first token, found the end of the file"},
    {"token not alone on line 1", "t 1 1\n1\n", nullptr, false, "line 1, column 2: expected a line break after the first token, found a space"},
    {"blank before the token", " t\n1 1\n1\n", nullptr, false, "line 1, column 1: expected the first token, found a space"},
    {"control byte in the token", "t\x01\n1 1\n1\n", nullptr, false, "line 1, column 2: the first token holds the byte 0x01; it may hold visible ASCII characters only"},
    {"two spaces", "t\n1  1\n1\n", nullptr, false, "line 2, column 3: expected the number of test cases, found a space"},
    {"tab between numbers", "t\n1\t1\n1\n", nullptr, false, "line 2, column 2: expected a space after the subtask, found a tab"},
    {"carriage return", "t\r\n1 1\n1\n", nullptr, false, "line 1, column 2: expected a line break after the first token, found a carriage return"},
    {"no final line break", "t\n1 1\n1", nullptr, false, "line 3, column 2: test case 1 of 1: expected a line break after the node count, found the end of the file"},
    {"blank line at the end", "t\n1 1\n1\n\n", nullptr, false, "line 4, column 1: expected the end of the file after the last test case, found a line break"},
    {"more after the last test case", "t\n1 1\n1\n1\n", nullptr, false, "line 4, column 1: expected the end of the file after the last test case, found '1'"},
    {"pair split over two lines", "t\n1 1\n2\n1\n2\n1 2\n", nullptr, false, "line 4, column 2: test case 1, initial tree: expected a space after the pair's first node, found a line break"},
    // Plain decimal integers.
    {"plus sign", "t\n+1 1\n1\n", nullptr, false, "line 2, column 1: a plus sign before the subtask: positive numbers are written without a sign"},
    {"leading zero", "t\n1 01\n1\n", nullptr, false, "line 2, column 3: a leading zero in the number of test cases: numbers are written without one"},
    {"minus zero", "t\n-0 1\n1\n", nullptr, false, "line 2, column 1: a minus sign on zero in the subtask"},
    {"no number", "t\n1 x\n1\n", nullptr, false, "line 2, column 3: expected the number of test cases, found 'x'"},
    {"number runs into a letter", "t\n1 1x\n1\n", nullptr, false, "line 2, column 4: expected a line break after the number of test cases, found 'x'"},
    {"number of 30 digits", "t\n1 999999999999999999999999999999\n", nullptr, false, "line 2, column 3: the number of test cases must be within 1..10, found 999999999999999999999999..."},
    // Values.
    {"subtask 0", "t\n0 1\n1\n", nullptr, false, "line 2, column 1: the subtask must be within 1..5, found 0"},
    {"subtask 6", "t\n6 1\n1\n", nullptr, false, "line 2, column 1: the subtask must be within 1..5, found 6"},
    {"subtask 5", "t\n5 1\n1\n", nullptr, false, ""},
    {"no test case", "t\n1 0\n", nullptr, false, "line 2, column 3: the number of test cases must be within 1..10, found 0"},
    {"eleven test cases", "t\n1 11\n", nullptr, false, "line 2, column 3: the number of test cases must be within 1..10, found 11"},
    {"ten test cases", "t\n1 10\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n", nullptr, false, ""},
    {"test cases beyond 32 bits", "t\n1 2147483648\n", nullptr, false, "line 2, column 3: the number of test cases must be within 1..10, found 2147483648"},
    {"no node", "t\n1 1\n0\n", nullptr, false, "line 3, column 1: test case 1 of 1: the node count must be within 1..204, found 0"},
    {"nodes beyond the table", "t\n1 1\n205\n", nullptr, false, "line 3, column 1: test case 1 of 1: the node count must be within 1..204, found 205"},
    {"node beyond n", "t\n1 1\n2\n1 3\n1 2\n", nullptr, false, "line 4, column 3: test case 1, initial tree: a node number must be within 1..2, found 3"},
    {"loop in the target", "t\n1 1\n3\n1 2\n2 3\n1 2\n3 3\n", nullptr, false, "line 7, column 1: test case 1, target tree: the pair 3 3 is a loop"},
    {"pair twice in the target", "t\n1 1\n3\n1 2\n2 3\n1 2\n2 1\n", nullptr, false, "line 7, column 1: test case 1, target tree: the pair 2 1 repeats the pair of line 6"},
    {"initial tree not connected", "t\n1 1\n4\n1 2\n2 3\n3 1\n1 2\n2 3\n3 4\n", nullptr, false, "line 6, column 1: test case 1, initial tree: the pair 3 1 closes a cycle, so the tree's pairs do not connect all its nodes"},
    {"fewer test cases than declared", "t\n1 2\n1\n", nullptr, false, "line 4, column 1: test case 2 of 2: expected the node count, found the end of the file"},
    // Answers.
    {"answer one count short", "t\n1 2\n1\n1\n", "0\n", false, "line 2, column 1: test case 2 of 2: expected the reference pen count, found the end of the file"},
    {"answer count beyond the table", "t\n1 2\n1\n1\n", "0\n405\n", false, "line 2, column 1: test case 2 of 2: the reference pen count must be within 0..404, found 405"},
    {"answer count negative", "t\n1 2\n1\n1\n", "-1\n0\n", false, "line 1, column 1: test case 1 of 2: the reference pen count must be within 0..404, found -1"},
    {"answer one count more", "t\n1 2\n1\n1\n", "0\n0\n0\n", false, "line 3, column 1: expected the end of the file after the 2 pen counts the input asks for, found '0'"},
    {"answer counts on one line", "t\n1 2\n1\n1\n", "0 0\n", false, "line 1, column 2: test case 1 of 2: expected a line break after the pen count, found a space"},
    {"answer to a broken input", "t\n1 0\n", "", false, "input file, line 2, column 3: the number of test cases must be within 1..10, found 0"},
    // --lenient: any whitespace between items, the same content rules.
    {"lenient odd whitespace", " t\t1\r\n2 \v1\n\n1\f", nullptr, true, ""},
    {"lenient answer on one line", "t 1 2 1 1", "404\t0", true, ""},
    {"lenient leading zero", "t 1 01 1", nullptr, true, "line 1, column 5: a leading zero in the number of test cases: numbers are written without one"},
    {"lenient number runs into a letter", "t 1 1 1x", nullptr, true, "line 1, column 8: test case 1 of 1: expected whitespace after the node count, found 'x'"},
    {"lenient loop", "t 1 1\n2 1\t1 1 2", nullptr, true, "line 2, column 3: test case 1, initial tree: the pair 1 1 is a loop"},
    {"lenient answer one count short", "t 1 2 1 1", " 0 ", true, "line 1, column 4: test case 2 of 2: expected the reference pen count, found the end of the file"},
};

class BrokenFiles : public testing::TestWithParam<Broken> {};

// Compares the whole message, so a change to any word, line or column in the validator's wording
// must be made in the table too.
TEST_P(BrokenFiles, SaysWhereAndWhat) {
  const Broken& b = GetParam();
  // Building a std::string from nullptr is undefined, so a missing answer becomes "" here, and the
  // pointer passed below keeps the two cases apart: nullptr checks the input alone, while "" is a
  // real answer file of zero bytes.
  std::string answer = b.answer != nullptr ? b.answer : "";
  Checked c = validate(b.input, b.answer != nullptr ? &answer : nullptr, b.lenient);
  if (*b.message == '\0') {
    EXPECT_EQ(c.status, 42);
    EXPECT_EQ(c.err, "");
  } else {
    EXPECT_EQ(c.status, 43);
    // Equality with exactly one added line break also rules out a second line of output.
    EXPECT_EQ(c.err, std::string(b.message) + "\n");
  }
}

// GoogleTest wants the names of a suite's tests to be unique, so two rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken>& i) { return testName(i.param.name); });

// The fixtures whose input or answer is broken on purpose, to show what the checker does with
// files it trusts, or goes beyond the task's limits, which the checker takes; the rest are valid,
// and only these need --lenient.
const std::set<std::string> kBrokenFixtures = {
    "answer-missing-subtask-4",         "answer-not-a-number",             "input-ends-before-declared-cases",
    "input-fewer-cases-than-declared",  "input-nodes-beyond-table",        "input-pair-outside-nodes",
    "many-cases-lowest-late",           "negative-test-count",             "no-test-cases",
    "subtask-0-pens-do-not-count",      "subtask-3-reference-int-min",     "subtask-4-missed-target",
    "subtask-5-nothing-counts",         "subtask-negative-pens-do-not-count", "target-pair-loop",
    "target-pair-twice",
};
// Both sets are searched by exact name, so an entry takes effect only if it is spelled as the
// fixture's name is.
const std::set<std::string> kLenientFixtures = {"whitespace-any"};

class FixtureFiles : public testing::TestWithParam<Fixture> {};

TEST_P(FixtureFiles, ValidUnlessBrokenOnPurpose) {
  const Fixture& f = GetParam();
  const bool lenient = kLenientFixtures.count(f.name) != 0;
  std::vector<std::string> flags;
  if (lenient) flags.push_back("--lenient");
  // The flags must come first and the path last; the run on the input alone gets the flags without
  // the path.
  std::vector<std::string> withInput = flags;
  withInput.push_back(f.dir + "/input");
  Outcome in = spawnProgram(VALIDATE_EXE, flags, f.dir + "/input");
  Outcome ans = spawnProgram(VALIDATE_EXE, withInput, f.dir + "/answer");
  const bool broken = kBrokenFixtures.count(f.name) != 0;
  // Works in both directions: an unlisted fixture needs both runs accepted, and a listed one needs
  // at least one refused. A listed fixture that turns valid therefore fails here until it is taken
  // off the list.
  EXPECT_EQ(in.status == 42 && ans.status == 42, !broken) << in.err << ans.err;
  // Without this check a status of 2 would count as "not accepted" above, and a broken fixture
  // would pass although the validator had judged nothing.
  for (const Outcome* o : {&in, &ans}) EXPECT_TRUE(o->status == 42 || o->status == 43) << o->status;
  // Keeps the lenient list minimal: a fixture stays on it only while the strict run refuses its
  // input.
  if (lenient && !broken) {
    Outcome strict = spawnProgram(VALIDATE_EXE, {}, f.dir + "/input");
    EXPECT_EQ(strict.status, 43) << f.name << " is canonical; it needs no --lenient";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFiles, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& i) { return testName(i.param.name); });

TEST(Validate, ShippedExampleIsCanonical) {
  EXPECT_EQ(spawnProgram(VALIDATE_EXE, {}, EXAMPLE_DIR "/input").status, 42);
  // EXAMPLE_DIR has to be a string literal, because the compiler joins it with the literal beside
  // it.
  EXPECT_EQ(spawnProgram(VALIDATE_EXE, {EXAMPLE_DIR "/input"}, EXAMPLE_DIR "/answer").status, 42);
}

// The whitespace-separated items of a text.
std::vector<std::string> items(const std::string& text) {
  // Extraction skips any run of whitespace, so "1  2\n" and "1 2" both give the items 1 and 2. A
  // text of whitespace alone gives an empty list.
  std::istringstream s(text);
  std::vector<std::string> all;
  for (std::string w; s >> w;) all.push_back(w);
  return all;
}

// Each seed fixes a whole plan by remainders, so a failure can be repeated from the seed in its
// message. ASSERT ends the test at the first seed that fails.
TEST(Validate, CanonicalGeneratedFilesPass) {
  const Fault faults[] = {Fault::none, Fault::badStep, Fault::outOfRange, Fault::truncate,
                          Fault::minusTwo, Fault::wrongCount, Fault::penMismatch, Fault::badSignature};
  for (std::uint64_t seed = 1; seed <= 150; seed++) {
    GenPlan p;
    p.seed = seed;
    p.canonical = true;
    // 37 and 204 share no factor, so the 150 seeds give 150 different values of n, all within
    // 1..204. Seed 11 reaches the top: 11 * 37 = 407, 407 % 204 = 203, and n = 204.
    p.n = 1 + static_cast<int>(seed * 37 % 204);
    // Every thirteenth seed takes 404, the largest k that a canonical plan may have; the next test
    // shows 405 being refused. The other seeds stay within 0..4.
    p.k = seed % 13 == 0 ? 404 : static_cast<int>(seed % 5);
    p.m = static_cast<int>(seed % 30);
    p.T = 1 + static_cast<int>(seed % 3);
    p.subtask = 1 + static_cast<int>(seed % 5);
    p.spareRef = static_cast<int>(seed % 3);
    // The eight faults rotate with seed % 8. Since 3, 5 and 8 share no factors, the first 120
    // seeds already pair every fault with every T and subtask used here. missTarget and cycle are
    // absent because canonicalRefusal turns them down.
    p.fault = faults[seed % (sizeof faults / sizeof faults[0])];
    p.token = "case" + std::to_string(seed);
    ASSERT_EQ(canonicalRefusal(p), "");
    Triple t = generate(p);
    Checked in = validate(t.input, nullptr, false);
    ASSERT_EQ(in.status, 42) << "seed " << seed << ": " << in.err;
    Checked ans = validate(t.input, &t.answer, false);
    ASSERT_EQ(ans.status, 42) << "seed " << seed << ": " << ans.err;
    // The first line must be the token and nothing else. For seed 7 that is the first 6 bytes,
    // "case7" and its line break.
    ASSERT_EQ(t.input.substr(0, p.token.size() + 1), p.token + "\n");
    // The same run as without --canonical: only the spacing differs.
    GenPlan odd = p;
    odd.canonical = false;
    Triple u = generate(odd);
    ASSERT_EQ(items(t.input), items(u.input)) << "seed " << seed;
    ASSERT_EQ(items(t.answer), items(u.answer)) << "seed " << seed;
    // For a truncate plan only the input and answer are compared, not the output.
    if (p.fault != Fault::truncate) {
      ASSERT_EQ(items(t.output), items(u.output)) << "seed " << seed;
    }
  }
}

TEST(Validate, CanonicalRefusesPlansThatCannotGiveValidFiles) {
  GenPlan p;
  p.canonical = true;
  EXPECT_EQ(canonicalRefusal(p), "");
  // The lambdas capture nothing, so they convert to plain function pointers. Each one spoils a
  // single field, and the accepted default plan above shows that the refusal comes from that
  // field. T and the subtask are tried just outside both ends of their ranges.
  for (auto spoil : std::vector<void (*)(GenPlan&)>{
           [](GenPlan& q) { q.n = 205; }, [](GenPlan& q) { q.k = 405; }, [](GenPlan& q) { q.T = 0; },
           [](GenPlan& q) { q.T = 11; }, [](GenPlan& q) { q.subtask = 0; }, [](GenPlan& q) { q.subtask = 6; },
           [](GenPlan& q) { q.fault = Fault::missTarget; },
           [](GenPlan& q) { q.fault = Fault::cycle; }}) {
    // A fresh copy for each change, so that one spoiled field does not carry over and hide that
    // the next is accepted.
    GenPlan q = p;
    spoil(q);
    EXPECT_NE(canonicalRefusal(q), "");
  }
}

TEST(Validate, EveryProperPrefixOfACanonicalInputIsRefused) {
  GenPlan p;
  p.canonical = true;
  // Kept small because every byte of the input costs one run of the validator.
  p.n = 6;
  p.T = 2;
  const std::string input = generate(p).input;
  // Starts with the empty file and stops one byte short of the whole. Even the longest prefix,
  // which lacks only the last line break, must be refused, as strict layout requires that break.
  for (std::size_t len = 0; len < input.size(); len++) {
    Checked c = validate(input.substr(0, len), nullptr, false);
    EXPECT_EQ(c.status, 43) << "prefix of " << len << " bytes";
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
  }
}

TEST(Validate, ArgumentsItDoesNotKnowAreRefused) {
  const std::string answer = "1\n";
  EXPECT_EQ(validate("t\n1 1\n1\n", nullptr, false, {"--strict"}).status, 2);
  // Here the validator gets two file names, "extra" and the input's path.
  EXPECT_EQ(validate("t\n1 1\n1\n", &answer, false, {"extra"}).status, 2);
  Checked missing = validate("", nullptr, false, {"/nonexistent/input"});
  EXPECT_EQ(missing.status, 2);
  // Tells a file that cannot be opened apart from the other reasons for status 2.
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

// What judges no file is the caller's mistake, status 2, never a verdict (42 or 43) nor 0, which a
// verifier could take for success: --help beside a file (only a person asks for it, alone), a
// folder, a pipe or a device where a file should be, a standard input that is closed or open for
// writing only.
TEST(Validate, WhatJudgesNoFileExitsWithTwo) {
  const std::string input = scratch("input", "t\n1 1\n1\n"), answer = scratch("answer", "1\n");
  const std::string folder = freshFolder("folder"), exe = VALIDATE_EXE, pipe = folder + "/pipe";
  // Opening a pipe for reading normally waits for a writer, and none ever comes, so the pipe's row
  // also shows that the validator does not hang. ASSERT, because that row needs the pipe to exist.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The shell runs validate with standard input closed, or open for writing only.
  auto without = [&](const std::string& redirect, std::vector<std::string> args) {
    // sh takes the word after the command text as $0 and the rest as "$@", so the program goes
    // just before its own arguments. exec replaces the shell with the validator, whose status and
    // messages are then what the test sees.
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" " + redirect, exe});
    return args;
  };
  // In the shell rows stdinPath is only what the shell starts with; the redirection replaces it
  // before the validator runs. /dev/zero has no end, so a validator that tried to read it through
  // would not finish.
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string stdinPath;
    const char* said;  // a part of the line on standard error
  } cases[] = {
      {"--help before an input", exe, {"--help", input}, answer, "unexpected argument '--help'"},
      {"--help after an input", exe, {input, "--help"}, answer, "unexpected argument '--help'"},
      {"input file is a folder", exe, {folder}, answer, "cannot read the input file"},
      {"input file is a pipe nobody writes", exe, {pipe}, answer, "cannot read the input file"},
      {"input file is a device", exe, {"/dev/zero"}, answer, "cannot read the input file"},
      {"standard input is a folder", exe, {}, folder, "cannot read standard input"},
      {"answer from a folder", exe, {input}, folder, "cannot read standard input"},
      {"standard input closed", "/bin/sh", without("<&-", {}), input, "cannot read standard input"},
      {"standard input closed, with an input file", "/bin/sh", without("<&-", {input}), answer, "cannot read standard input"},
      {"standard input write-only", "/bin/sh", without("0>>" + scratch("write-only", ""), {}), input, "cannot read standard input"},
  };
  for (const Case& c : cases) {
    Outcome o = spawnProgram(c.program, c.args, c.stdinPath);
    EXPECT_EQ(o.status, 2) << c.what << ": " << o.err;
    // Only a part of the line is compared, and the count below makes sure that there is exactly
    // one line.
    EXPECT_NE(o.err.find(c.said), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.what;
    EXPECT_EQ(o.out, "") << c.what;
  }
}

// Files no author would write; each is refused with one line, and the 32 MiB ones take no more
// memory than a file of a few bytes (the sanitizers' own memory comes with both). The large ones are
// written in chunks: a spawned child starts out sharing this process's memory, whose peak its own
// counts.
TEST(Validate, HostileFilesAreRefusedInBoundedMemory) {
  const long long big = 32LL << 20;
  std::string junk(1 << 20, '\0');
  std::uint64_t x = 7;
  // A linear congruential generator with a fixed start, so the junk is the same on every run. The
  // unsigned product wraps modulo 2^64, and the top byte is taken because the low bits of such a
  // generator repeat after short periods.
  for (char& c : junk) c = static_cast<char>((x = x * 6364136223846793005ULL + 1442695040888963407ULL) >> 56);
  // Describes a file as a head, then the fill character repeated bytes times, then a tail, so that
  // 32 MiB need not be held in memory here.
  struct File {
    std::string head;
    char fill;
    long long bytes;
    std::string tail;
    bool lenient;
  };
  // Each big row stretches a different item: the token, a number, the whitespace before a missing
  // number, and what follows the last test case. In the last row the validator must get through 32
  // MiB of permitted whitespace before it meets the extra 1.
  const File files[] = {
      {junk, ' ', 0, "", false},
      {junk, ' ', 0, "", true},
      {"", 't', big, "", false},
      {"t\n1 ", '9', big, "\n", false},
      {"t", ' ', big, "", true},
      {"t\n1 1\n1\n", '\n', big, "", false},
      {"t\n1 1\n1\n", '\n', big, "1", true},
  };
  std::vector<std::string> paths;
  // The number of paths so far is part of the name, so the files are input0 to input6 and do not
  // overwrite one another.
  for (const File& f : files) paths.push_back(scratchFill("input" + std::to_string(paths.size()), f.head, f.fill, f.bytes, f.tail));
  // Measured once this process has made its files, so that both runs start from the same memory.
  const long baseKiB = spawnProgram(VALIDATE_EXE, {}, scratch("small", "t\n1 1\n1\n")).peakKiB;
  for (std::size_t i = 0; i < paths.size(); i++) {
    const File& f = files[i];
    std::vector<std::string> args;
    if (f.lenient) args.push_back("--lenient");
    Outcome o = spawnProgram(VALIDATE_EXE, args, paths[i]);
    // Removed straight after its run, before the checks, so the large files do not pile up on
    // disk.
    std::remove(paths[i].c_str());
    EXPECT_EQ(o.status, 43);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // The allowance is 4 MiB above the small file's peak. A validator that held a whole 32 MiB
    // file or number in memory would go far past it.
    EXPECT_LT(o.peakKiB, baseKiB + 4 * 1024);
  }
}
}  // namespace

// One-file sources: every line of every part, but for the project's includes and `#pragma once`,
// comes out byte for byte and in order, the standard includes in their places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {
// A separator at the end adds no empty last item, while empty items between separators are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// rfind from position 0 can match only at the line's start, so an indented include or one in angle
// brackets counts as text to keep.
bool dropped(const std::string& line) { return line.rfind("#include \"", 0) == 0 || line.rfind("#pragma once", 0) == 0; }

// Checks that `single` holds each part, under its "// ---- PART" heading, line for line.
void holdsEveryPart(const std::string& single, const std::string& root, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    const std::string text = slurp(root + "/" + part);
    // An empty text would leave no lines to compare, and the part would pass unchecked.
    ASSERT_FALSE(text.empty());
    const std::string heading = "\n// ---- " + part + "\n";
    // Searching on from the end of the part before makes the order count. That part's last newline
    // is already passed, so the heading needs another one before it.
    at = single.find(heading, at);
    ASSERT_NE(at, std::string::npos) << "no heading";
    at += heading.size();
    for (const std::string& line : split(text, '\n')) {
      if (dropped(line)) continue;
      // The newline is compared too, so "ab" does not pass for "abc", and an extra line in between
      // fails at the next one.
      ASSERT_EQ(single.compare(at, line.size() + 1, line + "\n"), 0)
          << "expected '" << line << "', found '" << single.substr(at, single.find('\n', at) - at) << "'";
      at += line.size() + 1;
    }
  }
}

TEST(OneFileSource, HoldsEveryLineOfTheChecker) {
  std::vector<std::string> parts = split(CHECKER_PARTS_LIST, ',');
  parts.push_back("checker/main.cpp");
  holdsEveryPart(slurp(CHECKER_SINGLE), SOURCE_DIR, parts);
}

TEST(OneFileSource, KeepsBracketsSemicolonsBackslashesAndNonAsciiText) {
  const std::string root = std::string(SOURCE_DIR) + "/tests/amalgamate";
  const std::string out = scratch("tricky_single.cpp", "");
  // CMake takes the -D settings only when they stand before -P.
  const std::string command = std::string("'") + CMAKE_COMMAND + "' -DSRC='" + root + "' -DOUT='" + out +
                              "' -DNAME=tricky -DPARTS=tricky.h -DMAIN=tricky_main.cpp -DSIGNATURE=0 -P '" +
                              SOURCE_DIR + "/cmake/amalgamate.cmake'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string single = slurp(out);
  holdsEveryPart(single, root, {"tricky.h", "tricky_main.cpp"});
  // holdsEveryPart passes over text between a part's last line and the next heading; these
  // searches cover the whole file.
  EXPECT_EQ(single.find("#include \"tricky.h\""), std::string::npos);
  EXPECT_EQ(single.find("#pragma once"), std::string::npos);
}
}  // namespace

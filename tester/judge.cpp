// The judging of one output, in a child of the tester: the checker's run keeps its state in the
// process and ends through its hooks, so each output gets a fresh copy of the tester to end in.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "explain/diagnosis.h"
#include "explain/render.h"
#include "judges/judges.h"
#include "tester/tester.h"

namespace {
// The sources as a judge opens them: an answer that is a reference output (a package's .ans)
// gives its pen counts, as the front ends read it.
std::string open(const Test& t, const std::string& output) {
  return openSources(t.input.c_str(), output.c_str(), t.answer.c_str());
}

// What kept an accepted output from full credit: the note on its lowest test case.
std::string lowestNote(const Diagnosis& d) {
  const CaseRow* low = nullptr;
  for (const CaseRow& r : d.rows)
    if (low == nullptr || r.factor < low->factor) low = &r;
  return low != nullptr && d.verdict != kCorrect ? rowNote(d, *low) : "";
}

bool writePageOf(const Test& t, const std::string& output, const std::string& path) {
  if (!open(t, output).empty()) return false;
  History kept;
  const Diagnosis d = diagnose(t.input.c_str(), keepHistory(kept), referenceStop());
  finishHistory(kept, d);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  writePage(f, d, kept);
  f.close();
  return static_cast<bool>(f);
}
}  // namespace

void judgeChild(const Test& t, const std::string& output, const std::string& pagePath, int fd) {
  Result r;
  std::string failed = open(t, output);
  Diagnosis d;
  if (failed.empty()) {
    d = diagnose(t.input.c_str(), {}, referenceStop());
    failed = brokenSources(t.input.c_str(), t.answer.c_str());
  }
  if (!failed.empty()) {
    r.status = "error";
    r.message = "No verdict";
    r.reason = failed;
  } else {
    r.status = "ok";
    r.message = d.message;
    r.score = d.score;
    r.ratio = d.ratio;
    r.accepted = accepted(d.verdict);
    r.reason = r.accepted ? lowestNote(d) : failureLine(d);
    if (!pagePath.empty() && d.verdict != kCorrect && !writePageOf(t, output, pagePath))
      std::cerr << "tester: cannot write the replay page " << pagePath << "\n";
  }
  const std::string text = packResult(r);
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t put = write(fd, text.data() + at, text.size() - at);
    if (put <= 0) _exit(1);
    at += static_cast<std::size_t>(put);
  }
  _exit(0);
}

std::string packResult(const Result& r) {
  // Short enough for any pipe's buffer, which the child fills before the tester reads it.
  constexpr std::size_t kMost = 2000;
  std::ostringstream o;
  char ratio[40];
  std::snprintf(ratio, sizeof ratio, "%.17g", r.ratio);
  for (std::string field : {r.status, r.message, r.score, std::string(ratio), std::string(r.accepted ? "1" : "0"), r.reason}) {
    for (char& c : field)
      if (c == '\n') c = ' ';
    if (field.size() > kMost) field = field.substr(0, kMost - 3) + "...";
    o << field << "\n";
  }
  return o.str();
}

Result unpackResult(const std::string& text) {
  std::istringstream in(text);
  Result r;
  std::string ratio, accepted;
  if (!std::getline(in, r.status) || !std::getline(in, r.message) || !std::getline(in, r.score) ||
      !std::getline(in, ratio) || !std::getline(in, accepted) || !std::getline(in, r.reason))
    return {};
  r.ratio = std::strtod(ratio.c_str(), nullptr);
  r.accepted = accepted == "1";
  return r;
}

#include "web/web.h"

#include <sstream>
#include <string>

#include "checker/checker.h"
#include "explain/explain.h"
#include "gen/command.h"
#include "gen/gen.h"

namespace {
struct RunEnded {};

std::string text, errors, faults;

// A run leaves its files open, as the program that exits after it may; the page reads them through
// a mount it takes down after each call, which an open file would keep busy.
void closeFiles() {
  for (Src* s : {&inf, &ouf, &ans}) closeSrc(*s);
}

int program(int (*main)(int, char**, std::ostream&, std::ostream&), int argc, char** argv) {
  std::ostringstream out, err;
  const int status = main(argc, argv, out, err);
  closeFiles();
  text = out.str();
  errors = err.str();
  return status;
}
}  // namespace

int webCheck(int argc, char** argv) {
  vpath = nullptr;
  endRun = [] { throw RunEnded{}; };
  try {
    run(argc, argv);
  } catch (const RunEnded&) {
  }
  endRun = nullptr;
  brokenRead = nullptr;
  closeFiles();
  text.assign(vtext, static_cast<std::size_t>(vlen));
  errors = vnone ? vmsg : "";
  return vnone ? 2 : accepted(vres) ? 0 : 1;
}

int webExplain(int argc, char** argv) { return program(explain, argc, argv); }
int webGen(int argc, char** argv) { return program(genCommand, argc, argv); }

const char* webText() { return text.data(); }
int webTextLength() { return static_cast<int>(text.size()); }
const char* webErrors() { return errors.c_str(); }

const char* webFaults() {
  faults.clear();
  for (const std::string& name : faultNames()) faults += name + "\n";
  return faults.c_str();
}

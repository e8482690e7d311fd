#include "explain/explain.h"

#include <fstream>
#include <string>
#include <vector>

#include "explain/diagnosis.h"
#include "explain/render.h"

namespace {
const char kUsage[] = "usage: explain INPUT OUTPUT ANSWER [--dot FILE] [--html FILE]\n";
const char kAbout[] =
    "Runs the checker on the three files as the judge does and says why the run got its verdict: the\n"
    "verdict, then the test case, the step and the rule that decided it. It writes no verdict file.\n"
    "Exits with status 0 when the run is accepted and 1 when it is rejected.\n"
    "\n"
    "  --dot FILE    the graph at the moment that decided, as a Graphviz DOT picture\n"
    "  --html FILE   a replay page of the run, to open in a browser\n"
    "  --help        this text\n";
}  // namespace

int explain(int argc, char** argv, std::ostream& screen, std::ostream& err) {
  std::vector<char*> files{argv[0]};
  const char* dot = nullptr;
  const char* html = nullptr;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help") {
      screen << kUsage << kAbout;
      return 0;
    }
    if (a == "--dot" || a == "--html") {
      if (i + 1 >= argc) return err << "explain: " << a << " needs a file\n" << kUsage, 2;
      (a == "--dot" ? dot : html) = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return err << "explain: unknown option " << a << "\n" << kUsage, 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 4) {
    err << "explain: " << files.size() - 1 << " files given, three needed\n" << kUsage;
    return 2;
  }

  // As the judged checker does: the judge's own files must be readable, the output reads as empty
  // when it is not.
  Src* sources[] = {&inf, &ouf, &ans};
  const char* names[] = {"input", "output", "answer"};
  for (std::size_t i = 0; i < 3; i++) {
    const Opened o = openFile(*sources[i], files[i + 1]);
    if (i != 1 && o != Opened::file && o != Opened::pipe) {
      err << "explain: cannot read the " << names[i] << " file " << files[i + 1] << ": " << whyNotRead(o)
          << "; the checker gives no verdict\n";
      return 2;
    }
  }
  History kept;
  const Diagnosis d = diagnose(files[1], html != nullptr ? keepHistory(kept) : RunHooks{});
  if (html != nullptr) finishHistory(kept, d);
  screen << verdictLine(d) << "\n" << reasonText(d);
  if (dot != nullptr) {
    std::ofstream f(dot, std::ios::trunc);
    writeDot(f, d);
    if (!f) err << "explain: cannot write " << dot << "\n";
  }
  if (html != nullptr) {
    std::ofstream f(html, std::ios::binary | std::ios::trunc);
    writePage(f, d, kept);
    if (!f) err << "explain: cannot write " << html << "\n";
  }
  return accepted(d.verdict) ? 0 : 1;
}

#include "explain/explain.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "explain/diagnosis.h"
#include "explain/render.h"

int explain(int argc, char** argv, std::ostream& screen, std::ostream& err) {
  std::vector<char*> files{argv[0]};
  const char* dot = nullptr;
  const char* html = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--dot") == 0 && i + 1 < argc)
      dot = argv[++i];
    else if (std::strcmp(argv[i], "--html") == 0 && i + 1 < argc)
      html = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1] != '\0')
      files.clear();
    else
      files.push_back(argv[i]);
    if (files.empty()) break;
  }
  if (files.size() != 4) {
    err << "usage: explain INPUT OUTPUT ANSWER [--dot FILE] [--html FILE]\n";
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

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

  // The checker's own opening of the files, with its rule: where a judge's file cannot be read, or
  // breaks off while the check reads it, there is no verdict to explain. explain never touches the
  // verdict file, not even to take a stale one away.
  struct NoVerdict {};
  const char* wasPath = vpath;
  void (*wasEnd)() = endRun;
  vpath = nullptr;
  endRun = [] { throw NoVerdict{}; };
  bool opened = true;
  try {
    openRun(static_cast<int>(files.size()), files.data());
  } catch (const NoVerdict&) {
    opened = false;
  }
  endRun = wasEnd;
  History kept;
  Diagnosis d;
  if (opened) d = diagnose(files[1], html != nullptr ? keepHistory(kept) : RunHooks{});
  vpath = wasPath;
  brokenRead = nullptr;
  if (vnone) {
    err << "explain: " << vmsg << "; the checker gives no verdict\n";
    return 2;
  }
  if (html != nullptr) finishHistory(kept, d);
  screen << verdictLine(d) << "\n" << reasonText(d);
  // A file asked for and not written is explain's own failure, whatever the verdict. A stream is
  // looked at once closed, so that the last of it failing to reach the file counts too.
  int status = accepted(d.verdict) ? 0 : 1;
  if (dot != nullptr) {
    std::ofstream f(dot, std::ios::trunc);
    writeDot(f, d);
    f.close();
    if (!f) {
      err << "explain: cannot write " << dot << "\n";
      status = 2;
    }
  }
  if (html != nullptr) {
    std::ofstream f(html, std::ios::binary | std::ios::trunc);
    writePage(f, d, kept);
    f.close();
    if (!f) {
      err << "explain: cannot write " << html << "\n";
      status = 2;
    }
  }
  return status;
}

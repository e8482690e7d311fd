// checker-cms INPUT ANSWER OUTPUT: the checker of a CMS Batch task. Standard output's line is the
// score ratio in [0, 1], standard error's the verdict message; the exit status is 0. Any other exit
// is the judge's own error, which CMS takes for a failed evaluation.
#include <cstdio>

#include "judges/judges.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("checker-cms: usage: checker-cms INPUT ANSWER OUTPUT\n", stderr);
    return 1;
  }
  std::string failed = openSources(argv[1], argv[3], argv[2]);
  if (!failed.empty()) {
    std::fprintf(stderr, "checker-cms: %s\n", failed.c_str());
    return 1;
  }
  checkSources();
  failed = brokenSources(argv[1], argv[2]);
  if (!failed.empty()) {
    std::fprintf(stderr, "checker-cms: %s\n", failed.c_str());
    return 1;
  }
  std::printf("%s\n", ratioText(vratio).c_str());
  std::fprintf(stderr, "%s\n", vmsg);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

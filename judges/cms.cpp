// checker-cms INPUT ANSWER OUTPUT: the checker of a CMS Batch task. Standard output's line is the
// score ratio in [0, 1], standard error's the verdict message with the reason after it, which CMS
// shows the contestant (only the message when built with CHECKER_CMS_VERDICT_ONLY); the exit status
// is 0. Any other exit is the judge's own error, which CMS takes for a failed evaluation.
#include <cstdio>

#include "explain/diagnosis.h"
#include "judges/judges.h"

int main(int argc, char** argv) {
  answerHelp(argc, argv,
             "usage: checker-cms INPUT ANSWER OUTPUT\n"
             "The checker of a CMS Batch task: writes the score ratio, 0 to 1, on standard output and the\n"
             "verdict's message on standard error, and exits 0; any other exit status is the judge's own\n"
             "failure (a file of the task cannot be read), which CMS takes for a failed evaluation.\n");
  if (argc < 4) {
    std::fputs("checker-cms: usage: checker-cms INPUT ANSWER OUTPUT\n", stderr);
    return 1;
  }
  std::string failed = openSources(argv[1], argv[3], argv[2]);
  if (!failed.empty()) {
    std::fprintf(stderr, "checker-cms: %s\n", failed.c_str());
    return 1;
  }
  const Diagnosis d = diagnose(argv[1], {}, referenceStop());
  failed = brokenSources(argv[1], argv[2]);
  if (!failed.empty()) {
    std::fprintf(stderr, "checker-cms: %s\n", failed.c_str());
    return 1;
  }
  std::printf("%s\n", ratioText(d.ratio).c_str());
#ifdef CHECKER_CMS_VERDICT_ONLY
  std::fprintf(stderr, "%s\n", d.message.c_str());
#else
  std::fprintf(stderr, "%s\n", messageWithReason(d).c_str());
#endif
  return std::fflush(stdout) == 0 ? 0 : 1;
}

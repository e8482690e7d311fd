// The judged program: checker INPUT OUTPUT ANSWER. It writes its verdict to the built-in verdict
// file, prints nothing and exits with status 0 whatever the verdict; a run that cannot give one
// (the judge's own files cannot be read, the verdict file cannot be made) says so on standard error
// and exits with status 1.
#include "checker/checker.h"

int main(int argc, char** argv) {
  vpath = CHECKER_VERDICT_PATH;
  answerHelp(argc, argv,
             "usage: checker INPUT OUTPUT ANSWER\n"
             "Checks the contestant's OUTPUT against the task's INPUT and ANSWER and writes the verdict, its\n"
             "message and then its score out of 10, to " CHECKER_VERDICT_PATH ". A run that gets its verdict\n"
             "prints nothing and exits with status 0, whatever the verdict. A run that cannot give one (the\n"
             "input or the answer cannot be read, the verdict cannot be written) says why on standard error\n"
             "and exits with status 1, taking away any verdict an earlier run left there.\n");
  // Without files there is no run, and no verdict may stand as if there were one.
  if (argc < 2) noVerdict("no files given; usage: checker INPUT OUTPUT ANSWER (checker --help says more)");
  run(argc, argv);
}

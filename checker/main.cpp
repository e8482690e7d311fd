// The judged program: checker INPUT OUTPUT ANSWER. It writes its verdict to the built-in verdict
// file, prints nothing and exits with status 0 whatever the verdict; a run that cannot give one
// (the judge's own files cannot be read, the verdict file cannot be made) says so on standard error
// and exits with status 1.
#include "checker/checker.h"

int main(int argc, char** argv) {
  vpath = CHECKER_VERDICT_PATH;
  run(argc, argv);
}

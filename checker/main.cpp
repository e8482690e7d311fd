// The judged program: checker INPUT OUTPUT ANSWER. It writes its verdict to the built-in verdict
// file, prints nothing and always exits with status 0.
#include "checker/checker.h"

int main(int argc, char** argv) {
  vpath = CHECKER_VERDICT_PATH;
  run(argc, argv);
}

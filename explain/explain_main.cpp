// explain INPUT OUTPUT ANSWER [--dot FILE] [--html FILE]: the checker's run on three files, told to a person.
#include <iostream>

#include "explain/explain.h"

int main(int argc, char** argv) {
  const int status = explain(argc, argv, std::cout, std::cerr);
  // The report is what was asked for: one that did not reach standard output is no success.
  if (!std::cout.flush()) {
    std::cerr << "explain: cannot write the report to standard output\n";
    return 2;
  }
  return status;
}

// explain INPUT OUTPUT ANSWER [--dot FILE] [--html FILE]: the checker's run on three files, told to a person.
#include <iostream>

#include "explain/explain.h"

int main(int argc, char** argv) { return explain(argc, argv, std::cout, std::cerr); }

// gen: writes a generated run, an input, an output and an answer file, for trying the checker.
#include <iostream>

#include "gen/command.h"

int main(int argc, char** argv) { return genCommand(argc, argv, std::cout, std::cerr); }

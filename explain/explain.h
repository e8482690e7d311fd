// Runs the checker on three files and tells a person why its verdict came out as it did.
#pragma once

#include <ostream>

// explain INPUT OUTPUT ANSWER [--dot FILE] [--html FILE], or explain --help. Writes the report, or
// the help, to out and usage errors, naming the argument at fault, to err. Returns 0 when the run
// is accepted (and for --help), 1 when it is rejected, 2 on wrong usage, where the checker gives no
// verdict (the judge's files cannot be read whole) and where a file asked for cannot be written.
// Never writes the verdict file.
int explain(int argc, char** argv, std::ostream& out, std::ostream& err);

#include "tricky.h"

#include <cstdio>

// Lines after the parts must survive too: [ ; \ and ≥.
int main() { return tricky({}); }

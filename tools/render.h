// explain's renderers of a diagnosis besides its words.
#pragma once

#include <ostream>

#include "tools/diagnosis.h"

// The graph at the diagnosis's moment as Graphviz DOT, what went wrong in red, titled with the
// failure (or the verdict of an accepted run).
void writeDot(std::ostream& o, const Diagnosis& d);

// explain's renderers of a diagnosis besides its words: the DOT picture and the replay page.
#pragma once

#include <ostream>

#include "explain/diagnosis.h"
#include "explain/history.h"

// The graph at the diagnosis's moment as Graphviz DOT, what went wrong in red, titled with the
// failure (or the verdict of an accepted run).
void writeDot(std::ostream& o, const Diagnosis& d);

// The replay page: one self-contained HTML file that shows the run kept in h moment by moment,
// with the verdict, the reason in words and the failure marked where it happened.
void writePage(std::ostream& o, const Diagnosis& d, const History& h);

// Putting a text at a path that other programs on the judging machine may have tampered with: the
// judged program's verdict file, and the files the front ends leave in their judge's folders.
#pragma once

#include <cstddef>

// What a named pipe found at the path is: the judge waiting to read there (the verdict file), or
// one more thing to replace (a feedback file, which the judge reads after the run). Only a pipe the
// judge can have made is written into (see deliver.cpp); any other is replaced.
enum class AtPipe { write, replace };

// Puts the len bytes of text at path; false when they could not be put there. A failure removes
// what it can of what stood there, so that it does not pass for this text.
bool deliver(const char* path, const char* text, std::size_t len, AtPipe pipe);

// Takes away what stands at path, for a run that has no text to put there: a file is removed where
// it can be, and a pipe of the judge's is opened and closed, so that a reader waiting on it sees an
// empty verdict. A folder stays. True when nothing that could pass for a verdict is left.
bool withdraw(const char* path);

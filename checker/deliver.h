// Putting a text at a path that other programs on the judging machine may have tampered with: the
// judged program's verdict file, and the files the front ends leave in their judge's folders.
#pragma once

#include <cstddef>

// What a named pipe found at the path is: the judge waiting to read there (the verdict file), or
// one more thing to replace (a feedback file, which the judge reads after the run).
enum class AtPipe { write, replace };

// Puts the len bytes of text at path; false when they could not be put there.
bool deliver(const char* path, const char* text, std::size_t len, AtPipe pipe);

// The checker's reader: formatted extraction of numbers and tokens through a fixed buffer.
#pragma once

#include <cstddef>
#include <cstdio>

// A file read through a fixed buffer, so that memory never grows with the file's size, or a text
// already in memory. Its state mirrors a std::istream's eofbit and failbit.
struct Src {
  std::FILE* f;                    // nullptr for a text in memory or a file that could not be opened
  const char* p;                   // next unread byte
  const char* end;                 // end of the bytes at hand
  bool eof, fail;
  char buf[1 << 18];
};

// Opens a file; a null path or a file that cannot be opened reads as an empty file.
void openFile(Src& s, const char* path);
// Reads an open stream, binary, which closeSrc closes; nullptr reads as an empty file.
void openStream(Src& s, std::FILE* f);
// Reads a text in memory, which must outlive the reads.
void openText(Src& s, const char* data, std::size_t len);
void closeSrc(Src& s);

// Formatted extraction, as `std::istream >> int` does it: optional sign and digits; a value outside
// the 32-bit range stores the nearest limit and fails the stream; no digits stores 0 and fails it;
// once the stream has failed or ended, reads leave the target unchanged.
void readInt(Src& s, int& v);
// Reads one whitespace-delimited token as `>> std::string` would, but keeps at most `cap`
// characters in buf. Returns the token's length, cut at cap + 1 so that a longer token can never
// pass for one of `cap` characters; 0 when no token could be read.
int readToken(Src& s, char* buf, int cap);
// Whether the next read from the stream is bound to fail.
bool spent(const Src& s);

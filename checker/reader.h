// The checker's reader: formatted extraction of numbers and tokens through a fixed buffer.
#pragma once

#include <cstddef>
#include <cstdio>

// The most a file is read of: 1 GiB, about a hundred times the largest legal output. A file that
// goes on past it fails the read there, so that no file, an endless pipe included, keeps a run
// going for ever; an output that fails can never be accepted. A judge's own file that is longer is
// refused as it is opened (openWhole) where its size is known.
constexpr long long kReadLimit = 1LL << 30;

// A file read through a fixed buffer, so that memory never grows with the file's size, or a text
// already in memory. Its state mirrors a std::istream's eofbit and failbit.
struct Src {
  std::FILE* f;                    // nullptr for a text in memory or a file that could not be opened
  const char* p;                   // next unread byte
  const char* end;                 // end of the bytes at hand
  bool eof, fail;
  bool broken;                     // a read failed short of the file's end: a read error, or kReadLimit
  long long left;                  // bytes the file may still give; for a text, kReadLimit less its length
  long long stopAt;                // where the first failed read started (see stopOffset), -1 before
  char buf[1 << 18];
};

// What opening a file found. Only a regular file or a pipe is read: a pipe that nobody writes reads
// as empty, and is never waited for.
enum class Opened {
  file,     // a regular file, open for reading
  pipe,     // a pipe, open for reading
  notRead,  // something else that opened, a device or a socket: it reads as an empty file
  tooLong,  // a regular file longer than kReadLimit, refused by openWhole: it reads as an empty file
  failed,   // it cannot be read (missing, not permitted, a folder, a descriptor not open for
            // reading): it reads as an empty file too; whyNotRead says why
};
// Opens a file by its path; a null path fails.
Opened openFile(Src& s, const char* path);
// Opens, as openFile does, a file that the run must read whole, one of the judge's own: a regular
// file longer than kReadLimit is refused before anything of it is read, for a check that stopped
// short of the bound would pass it as a file that can be read. A pipe, whose length is not known,
// fails its read where it reaches the bound.
Opened openWhole(Src& s, const char* path);
// Reads a descriptor handed to the program, such as standard input, in binary; closeSrc closes it.
Opened openHanded(Src& s, int fd);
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
// Called, when set, the moment a read of s breaks, for a host that cannot go on with a file it
// cannot read whole: it may end the run there.
extern void (*brokenRead)(const Src& s);
// Called, when set, at the first failed read of s, once stopAt is set, with the number the read
// was for (nullptr for a token): for whoever tells a person what the run was reading there.
extern void (*firstFailure)(const Src& s, const int* into);
// The offset in the file of the next unread byte. A failed read records in stopAt the offset of
// what it met: the token that is no number or lies outside the 32-bit range (of its sign, or of
// the byte after the digits a read took from it before), or the file's end.
long long stopOffset(const Src& s);
// Why the last open did not read the file, in words for a judge's log ("Is a directory", "is
// neither a regular file nor a pipe", "is longer than 1 GiB, the most the checker reads of a file").
const char* whyNotRead(Opened o);
// Whether the next read from the stream is bound to fail.
bool spent(const Src& s);

#include "judges/judges.h"

namespace {
// The reference pen counts taken from a reference output, the text the run reads as `ans`.
std::string refCounts;

// Reads past `count` numbers; stops early once the source has run out or stopped being numbers.
void skipNumbers(Src& s, long long count) {
  int ignored = 0;
  for (long long i = 0; i < count && !spent(s); i++) readInt(s, ignored);
}
}  // namespace

bool openAnswer(const char* path, int cases) {
  if (!openJudgeFile(ans, path)) return false;
  char first[sizeof tok];
  if (!isSignature(first, readToken(ans, first, sizeof first))) {
    // A plain list: read from its start, exactly as the judged checker reads it.
    return openJudgeFile(ans, path);
  }
  // Each test case of a reference output: its pen count and step count, the start nodes, the
  // steps. Only the pen count is kept, so memory grows with the test cases, never with the steps.
  refCounts.clear();
  for (int t = 0; t < cases; t++) {
    int pensUsed = 0, steps = 0;
    readInt(ans, pensUsed);
    if (ans.fail) break;
    refCounts += std::to_string(pensUsed) + "\n";
    readInt(ans, steps);
    if (ans.fail) break;
    skipNumbers(ans, pensUsed > 0 ? pensUsed : 0);
    skipNumbers(ans, steps > 0 ? 3LL * steps : 0);
  }
  openText(ans, refCounts.data(), refCounts.size());
  return true;
}

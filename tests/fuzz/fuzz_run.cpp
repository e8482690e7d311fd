// libFuzzer target over the whole run. FUZZ_INPUT unset: the fuzzer's bytes are the output file,
// checked against a fixed small input; set: they are the input file, with a fixed output. Every run
// must end in a verdict, as the judged program would, without touching memory outside the tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "checker/checker.h"

namespace {
struct Ended {};

// Two test cases under subtask 4: the worked example, then a path of five nodes turned into a star
// by three pens. The fixed files pass as they stand.
[[maybe_unused]] const char kInput[] =
    "pens 4 2\n"
    "3\n1 2\n2 3\n1 2\n1 3\n"
    "5\n1 2\n2 3\n3 4\n4 5\n1 2\n1 3\n1 4\n1 5\n";
const char kAnswer[] = "1\n3\n";
[[maybe_unused]] std::string fixedOutput() {
  return std::string(secret_out) + "\n1 1\n3\n1 1 2\n3 3\n3 4 5\n1 1 2\n2 1 3\n3 1 4\n" + secret_out + "\n";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
#ifdef FUZZ_INPUT
  static const std::string output = fixedOutput();
  openText(inf, bytes, size);
  openText(ouf, output.data(), output.size());
#else
  openText(inf, kInput, sizeof kInput - 1);
  openText(ouf, bytes, size);
#endif
  openText(ans, kAnswer, sizeof kAnswer - 1);
  vpath = nullptr;
  endRun = [] { throw Ended{}; };
  vmsg = nullptr;
  try {
    judge();
  } catch (const Ended&) {
  }
  // A verdict must have been given, and it must be one of the five.
  if (vmsg == nullptr || vres < 0 || vres >= kVerdicts || std::strcmp(vmsg, verdictText[vres]) != 0) std::abort();
  return 0;
}

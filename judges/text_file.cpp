#include "checker/deliver.h"
#include "judges/judges.h"

bool writeText(const std::string& path, const std::string& text) {
  // The judge's folder is written as the verdict file is: never through a link, and a pipe planted
  // there is replaced rather than waited on.
  return deliver(path.c_str(), text.data(), text.size(), AtPipe::replace);
}

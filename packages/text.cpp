// Reading, writing and filling in the packages' texts.
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "packages/packages.h"

namespace pkg {
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) all.push_back(l);
  return all;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string grouped(long long number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string fill(std::string text, const std::map<std::string, std::string>& with) {
  for (const auto& [word, value] : with) replaceAll(text, "{" + word + "}", value);
  return text;
}
}  // namespace pkg

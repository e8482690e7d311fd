// What the tests of the verdict file's delivery share: the folders of their cases, the run they
// judge and what a run leaves in a folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>

// The verdict of the run the delivery tests judge, with the input they give it.
inline const std::string kCorrect = "Correct\n10.000000\n";
inline const std::string kInput = "x 1 1\n3\n1 2\n2 3\n1 2\n1 3\n";

// Each case has a program of its own, built with the verdict path DELIVERY_DIR/NAME/verdict.
inline std::string folder(const std::string& name) { return std::string(DELIVERY_DIR) + "/" + name; }

// The names in a folder.
inline std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& d : std::filesystem::directory_iterator(dir)) names.insert(d.path().filename().string());
  return names;
}

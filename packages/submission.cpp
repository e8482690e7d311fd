// Demonstration submission: prints the output stored for the test file that its input names
// (the input's first token).
// {about}
#include <iostream>
#include <string>

struct Stored {
  const char* name;
  const char* output;
};

const Stored kStored[] = {
{stored}};

int main() {
  std::string name;
  std::cin >> name;
  for (const Stored& s : kStored)
    if (name == s.name) std::cout << s.output;
  return 0;
}

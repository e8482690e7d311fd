// A stand-in solution for the tester's tests and benchmark: prints the output stored for its input
// in STORE (the file named by storedName of the input's bytes), or misbehaves as ACTION says.
//   tester_solution STORE [print|sleep|spin|crash|exit3|flood|alloc|fork|escape]
// fork leaves a child running in its group, escape one in a session of its own. sleep, fork and
// escape leave their process numbers in STORE/pids/, so that a test can tell whether
// anything of theirs outlived the tester.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tester_store.h"

namespace {
void notePid(const std::string& store, pid_t pid) {
  std::ofstream(store + "/pids/" + std::to_string(pid)) << pid << "\n";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string store = argv[1], action = argc > 2 ? argv[2] : "print";
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (action == "sleep") {
    notePid(store, getpid());
    for (;;) pause();
  }
  if (action == "spin")
    for (volatile unsigned long i = 0;; i = i + 1) {
    }
  if (action == "crash") std::raise(SIGSEGV);
  if (action == "exit3") {
    std::cerr << "giving up on this input\n";
    return 3;
  }
  if (action == "flood") {
    const std::string line(4096, '7');
    for (;;) std::cout << line << '\n';
  }
  if (action == "alloc") {
    // Reserved, not written, so that the address space runs out long before the CPU time.
    std::vector<std::vector<char>> all;
    for (;;) {
      all.emplace_back();
      all.back().reserve(std::size_t{64} << 20);
    }
  }
  if (action == "fork" || action == "escape") {
    // The child keeps running after the solution has printed and exited.
    int ready[2];
    if (pipe(ready) != 0) return 2;
    const pid_t child = fork();
    if (child == 0) {
      if (action == "escape") setsid();
      close(ready[0]);
      close(ready[1]);
      for (;;) pause();
    }
    // Printed once the child stands where it will stay.
    close(ready[1]);
    char none;
    if (read(ready[0], &none, 1) != 0) return 2;
    notePid(store, child);
  }
  std::ifstream stored(store + "/" + storedName(input), std::ios::binary);
  std::cout << stored.rdbuf();
  return 0;
}

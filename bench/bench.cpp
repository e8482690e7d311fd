// Benchmarks of the whole check on generated runs of n = 204, against the read floor (merely
// reading the output's numbers with std::ifstream >> int), the checker's own reader reading the
// same numbers, and the brute-force model of the tests. The repetitions of all of them are
// interleaved, so that a slow spell of the machine falls on every column alike; after the usual
// output it prints one table with the medians side by side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/repeated.h"
#include "checker/reader.h"
#include "tests/harness.h"
#include "tests/model.h"
#include "timeline/timeline.h"
#include "gen/gen.h"

namespace {
struct Bench {
  int m, k, T;
  std::string dir;
  Triple text;
};

std::vector<Bench>& runs() {
  static std::vector<Bench> all;
  return all;
}

std::string label(const Bench& r) {
  return "m=" + std::to_string(r.m) + "/k=" + std::to_string(r.k) + "/T=" + std::to_string(r.T);
}

void prepare() {
  const std::string root = BENCH_DATA;
  for (int m : {10000, 30000, 100000})
    for (int k : {1, 404})
      for (int T : {1, 10}) {
        GenPlan plan;
        plan.n = 204;
        plan.k = k;
        plan.m = m;
        plan.T = T;
        plan.seed = static_cast<std::uint64_t>(m + k + T);
        Bench r{m, k, T, root + "/" + std::to_string(m) + "-" + std::to_string(k) + "-" + std::to_string(T), generate(plan)};
        std::filesystem::create_directories(r.dir);
        std::ofstream(r.dir + "/input") << r.text.input;
        std::ofstream(r.dir + "/output") << r.text.output;
        std::ofstream(r.dir + "/answer") << r.text.answer;
        runs().push_back(std::move(r));
      }
}

// Peak resident memory of the judged program on one run, in MiB. A child's peak counts whatever
// its parent held when it was forked, so the runs are started by a helper forked before the runs were
// generated, while this process was still small; its own size is the floor of the figure.
struct Spawner {
  int ask = -1, tell = -1;
  void start() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    if (fork() == 0) {
      close(down[1]);
      close(up[0]);
      char dir[4096];
      ssize_t got;
      while ((got = read(down[0], dir, sizeof dir - 1)) > 0) {
        dir[got] = 0;
        std::string exe = BENCH_PROGRAM, d = dir, in = d + "/input", out = d + "/output", ans = d + "/answer";
        char* argv[] = {&exe[0], &in[0], &out[0], &ans[0], nullptr};
        pid_t pid = fork();
        if (pid == 0) {
          execv(exe.c_str(), argv);
          _exit(127);
        }
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        long kib = use.ru_maxrss;
        if (write(up[1], &kib, sizeof kib) != sizeof kib) break;
      }
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    ask = down[1];
    tell = up[0];
  }
  double peakMiB(const std::string& dir) {
    long kib = -1;
    if (write(ask, dir.data(), dir.size()) != static_cast<ssize_t>(dir.size()) ||
        read(tell, &kib, sizeof kib) != sizeof kib)
      return -1;
    return static_cast<double>(kib) / 1024.0;
  }
};
Spawner spawner;

void fullCheck(benchmark::State& st, const Bench* r) {
  for (auto _ : st) {
    Lines v = checkFiles(r->dir + "/input", r->dir + "/output", r->dir + "/answer");
    benchmark::DoNotOptimize(v);
    if (!v.accepted) st.SkipWithError(v.message.c_str());
  }
  st.counters["records_last_case"] = num;
  st.counters["bytes"] = static_cast<double>(r->text.output.size());
  st.counters["peak_MiB"] = spawner.peakMiB(r->dir);
}

void readFloor(benchmark::State& st, const Bench* r) {
  for (auto _ : st) {
    std::ifstream f(r->dir + "/output");
    std::string token;
    f >> token;
    long long sum = 0;
    int v;
    while (f >> v) sum += v;
    benchmark::DoNotOptimize(sum);
  }
}

// The same reads as the floor, through the checker's reader.
void ownReader(benchmark::State& st, const Bench* r) {
  static Src src;  // its buffer is too big for the stack
  const std::string path = r->dir + "/output";
  for (auto _ : st) {
    openFile(src, path.c_str());
    char token[32];
    readToken(src, token, sizeof token);
    long long sum = 0;
    int v = 0;
    for (;;) {
      readInt(src, v);
      if (spent(src)) break;
      sum += v;
    }
    closeSrc(src);
    benchmark::DoNotOptimize(sum);
  }
}

void bruteForce(benchmark::State& st, const Bench* r) {
  for (auto _ : st) {
    Expected e = model(r->text);
    benchmark::DoNotOptimize(e);
  }
}

// Collects the medians of the repetitions for the closing table.
struct Table : benchmark::ConsoleReporter {
  std::map<std::string, std::map<std::string, double>> cell;  // run label -> column -> value
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.aggregate_name != "median") continue;
      std::string name = run.benchmark_name();  // kind/label..._median
      std::string kind = name.substr(0, name.find('/'));
      std::string key = name.substr(name.find('/') + 1);
      key = key.substr(0, key.find("/repeats"));
      key = key.substr(0, key.find("/iterations"));
      key = key.substr(0, key.find("/real_time"));
      if (key.size() > 7 && key.compare(key.size() - 7, 7, "_median") == 0) key.resize(key.size() - 7);
      cell[key][kind] = run.GetAdjustedRealTime();
      for (const auto& [c, v] : run.counters) cell[key][c] = v;
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  spawner.start();
  prepare();
  for (const Bench& r : runs()) {
    benchmark::RegisterBenchmark(("check/" + label(r)).c_str(), fullCheck, &r)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("floor/" + label(r)).c_str(), readFloor, &r)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("reader/" + label(r)).c_str(), ownReader, &r)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("model/" + label(r)).c_str(), bruteForce, &r)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
  Table table;
  runRepeated(argc, argv, 5, table);

  std::printf("\n%-24s %10s %10s %8s %10s %10s %10s %9s %9s\n", "run (n=204)", "check ms", "floor ms",
              "ratio", "reader ms", "model ms", "records", "peak MiB", "MB");
  for (const Bench& r : runs()) {
    auto& c = table.cell[label(r)];
    if (!c.count("check")) continue;
    std::printf("%-24s %10.2f %10.2f %8.3f %10.2f %10.1f %10.0f %9.1f %9.2f\n", label(r).c_str(),
                c["check"], c["floor"], c["floor"] > 0 ? c["check"] / c["floor"] : 0.0, c["reader"],
                c["model"], c["records_last_case"], c["peak_MiB"], c["bytes"] / 1e6);
  }
}

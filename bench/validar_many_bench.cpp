// A month-end of many files: `escriturador validar` of 8 files of 250,000 lines each
// (25,000 invoices, 5,000 products apiece), all at once on two threads (-j2) against one
// at a time (-j1), both run as child processes, in alternation.
//
// Counters: wall and CPU seconds of each run; `ratio`, the -j1 wall time over the -j2
// one (2.0 is perfect on two idle cores); `j2_cores_used`, the -j2 run's CPU over its
// wall time (below 2 when other work takes the machine); the throughput of one core
// (files and lines per CPU second of the -j1 run); the largest resident set of each
// (-j2 holds two checkers at a time; at least bench_rss_kb: a child starts as this
// process's copy).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "processes.hpp"
#include "sales_input.hpp"

namespace {

namespace fs = std::filesystem;

#ifdef ESCRITURADOR_PROGRAM
constexpr const char* kProgram = ESCRITURADOR_PROGRAM;
#else
constexpr const char* kProgram = nullptr;
#endif

constexpr int kFiles = 8;
constexpr long kLines = 250000;

void BM_ValidarMany(benchmark::State& state) {
  if (kProgram == nullptr || !fs::exists(kProgram)) {
    state.SkipWithError("the program escriturador is not built");
    return;
  }
  const bench::TempFolder folder("escriturador-validar-many");
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path& dir = folder.path();
  const fs::path messages = dir / "mensagens.txt";
  const std::vector<std::string> env = bench::child_environment(fs::path(kProgram).parent_path());
  const fs::path first = dir / "cliente-1.txt";
  if (!bench::write_sales_file(state, kProgram, env, first, kLines, kLines / 10, kLines / 50)) return;
  std::vector<std::string> files{first.string()};
  for (int i = 2; i <= kFiles; ++i) {
    const fs::path copy = dir / ("cliente-" + std::to_string(i) + ".txt");
    fs::copy_file(first, copy);
    files.push_back(copy.string());
  }
  auto validar = [&](const char* jobs) {
    std::vector<std::string> argv{kProgram, "validar", "-j", jobs};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
  };
  const std::vector<std::string> one_at_a_time = validar("1");
  const std::vector<std::string> all_at_once = validar("2");
  if (auto r = bench::run(all_at_once, env, messages); !bench::succeeded(r)) {
    state.SkipWithError(("escriturador validar found problems: " + bench::first_line(messages)).c_str());
    return;
  }

  bench::Run serial, parallel;
  auto add = [](bench::Run& total, const bench::Run& r) {
    total.cpu_s += r.cpu_s;
    total.wall_s += r.wall_s;
    total.max_rss_kb = std::max(total.max_rss_kb, r.max_rss_kb);
  };
  for (auto _ : state) {
    bench::Run one = bench::run(one_at_a_time, env, messages);
    bench::Run two = bench::run(all_at_once, env, messages);
    if (!bench::succeeded(one) || !bench::succeeded(two)) {
      state.SkipWithError("a run failed while timed");
      return;
    }
    add(serial, one);
    add(parallel, two);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["j1_wall_s"] = serial.wall_s / n;
  state.counters["j2_wall_s"] = parallel.wall_s / n;
  state.counters["j1_cpu_s"] = serial.cpu_s / n;
  state.counters["j2_cpu_s"] = parallel.cpu_s / n;
  state.counters["ratio"] = serial.wall_s / parallel.wall_s;
  // The cores the -j2 run had: near 2 on an idle machine, less when others compete.
  state.counters["j2_cores_used"] = parallel.cpu_s / parallel.wall_s;
  state.counters["files_per_core_s"] = kFiles * n / serial.cpu_s;
  state.counters["lines_per_core_s"] = static_cast<double>(kFiles * kLines) * n / serial.cpu_s;
  state.counters["j1_max_rss_kb"] = static_cast<double>(serial.max_rss_kb);
  state.counters["j2_max_rss_kb"] = static_cast<double>(parallel.max_rss_kb);
  struct rusage self {};
  getrusage(RUSAGE_SELF, &self);
  state.counters["bench_rss_kb"] = static_cast<double>(self.ru_maxrss);
}

BENCHMARK(BM_ValidarMany)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Appending E15 lines to the E-record line list: time per line, and the resident memory
// of the process, which must stay flat from ten thousand to millions of lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

#include "session/e_file.hpp"

namespace {

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// An E15 line of 267 characters: fixed fields, a padded description, and digit fields
// that change from line to line.
std::string E15Line() {
  std::string line = "E15BE091110100011234567A" "MP-4000 TH FI       ";
  line += "000123001";                             // COO and item number
  line += "7891234567895  ";                       // product code
  line += "REFRIGERANTE LATA 350ML GUARANA ANTARCTICA ZERO A\xC7\xDA" "CAR";
  line.resize(200, ' ');
  line += "0000001000UN 00000000450000000000000000000450T1800  N0000000000000000";
  line.resize(267, '0');
  return line;
}

void SetDigits(std::string& line, std::size_t end, std::int64_t value, int width) {
  for (int i = 1; i <= width; ++i, value /= 10)
    line[end - i] = static_cast<char>('0' + value % 10);
}

void BM_EFileAppendE15(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::string line = E15Line();
  const std::int64_t rss_before = ResidentBytes();
  std::int64_t rss_peak = rss_before;
  for (auto _ : state) {
    esc::EFile file;
    for (std::int64_t i = 0; i < n; ++i) {
      SetDigits(line, 50, i / 1000, 6);  // COO
      SetDigits(line, 53, i % 1000, 3);  // item
      file.append(line);
    }
    std::string digest = file.digest_hex();
    benchmark::DoNotOptimize(digest);
    // Read while the file is still alive: what it holds is gone once it is destroyed.
    rss_peak = std::max(rss_peak, ResidentBytes());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
  state.counters["rss_KiB"] = static_cast<double>(rss_peak) / 1024;
  state.counters["rss_growth_KiB"] = static_cast<double>(rss_peak - rss_before) / 1024;
  state.counters["efile_bytes"] = sizeof(esc::EFile);
}
BENCHMARK(BM_EFileAppendE15)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(5'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

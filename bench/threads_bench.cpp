// Several taxpayers' files at once through the C++ API: one Session per taxpayer, one
// thread per file. BM_FilesOnThreads makes one file on one thread, then two files on
// two threads, in alternation, and reports the lines per second of each and their
// ratio in the counter `scaling` (2.0 is perfect on two idle cores; a lock shared by
// the sessions on the line's path would hold it near 1.0). `machine_scaling` is the same
// ratio for work that shares nothing, which is what the machine itself allows.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "escriturador.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLinesPerFile = 20000;

class TablesDir {
 public:
  TablesDir() {
    std::string pattern = (fs::temp_directory_path() / "escriturador-threads-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    std::ofstream(dir_ / "cfop.res") << "CFOP DESCRICAO\r\n1102 Compra\r\n2102 Compra\r\n5102 Venda\r\n";
    std::ofstream(dir_ / "ncm.res") << "NCM DESCRICAO\r\n22021000 Aguas\r\n";
  }
  ~TablesDir() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// One taxpayer's January file: record 10, 11, the invoices, record 90. Returns the
// bytes written, or 0 when a line was refused.
std::size_t one_file(const fs::path& tables, std::string& file) {
  escriturador::Session s(tables, {std::chrono::milliseconds(100), nullptr});
  const escriturador::Builder* r10 = escriturador::Session::builder("10");
  const escriturador::Builder* r11 = escriturador::Session::builder("11");
  const escriturador::Builder* r50 = escriturador::Session::builder("50");
  file.clear();
  auto keep = [&](escriturador::LineView v) {
    if (!v.ok) return false;
    file.append(v.text).append("\r\n");
    return true;
  };
  const std::array<std::string_view, 11> head{"14572338000122", "254128735108", "DOCERIA SAO BENTO LTDA",
                                              "CAMPOS DO JORDAO", "SP", "1236621845", "01012013",
                                              "31012013", "3", "3", "1"};
  const std::array<std::string_view, 7> address{"AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2", "CAPIVARI",
                                                "12460000", "MARIA APARECIDA DOS SANTOS", "1236621844"};
  if (!keep(s.line(*r10, head)) || !keep(s.line(*r11, address))) return 0;
  std::array<char, 12> number{};
  for (int i = 0; i < kLinesPerFile; ++i) {
    std::snprintf(number.data(), number.size(), "%d", 1000 + i);
    const std::array<std::string_view, 16> invoice{
        "07351962000134", "647381200112", "03012013", "SP",    "55",   "1",    number.data(), "1102",
        "T",              "341250",       "325000",   "58500", "0",    "16250", "1800",       "N"};
    if (!keep(s.line(*r50, invoice))) return 0;
  }
  for (const std::string& line : s.totals()) file.append(line).append("\r\n");
  return file.size();
}

// Runs `work(t)` on `threads` threads at once; the seconds the last one took.
template <class F>
double at_once(int threads, F work) {
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) running.emplace_back(work, t);
  for (std::thread& t : running) t.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine's own scaling, for comparison: work that shares nothing at all (FNV-1a
// over a buffer of the thread's own, in its cache), about as long as one file.
std::uint64_t private_work() {
  std::array<unsigned char, 4096> buffer{};
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7);
  std::uint64_t h = 1469598103934665603u;
  for (int round = 0; round < 2000; ++round)
    for (unsigned char b : buffer) h = (h ^ b) * 1099511628211u;
  return h;
}

void BM_FilesOnThreads(benchmark::State& state) {
  TablesDir tables;
  std::vector<std::string> files(2);
  std::array<std::size_t, 2> sizes{};
  // Each thread writes into a string of its own and hands it over at the end: two
  // strings side by side in one vector would share a cache line, which every append
  // writes.
  auto file = [&](int t) {
    std::string text = std::move(files[t]);  // its room kept from the last round
    const std::size_t size = one_file(tables.dir(), text);
    sizes[t] = size;
    files[t] = std::move(text);
  };
  std::array<std::uint64_t, 2> hashes{};
  auto work = [&](int t) { hashes[t] = private_work(); };
  bool refused = false;
  double one = 0, two = 0, work_one = 0, work_two = 0;
  for (auto _ : state) {
    one += at_once(1, file);
    refused = refused || sizes[0] == 0;
    two += at_once(2, file);
    refused = refused || sizes[0] == 0 || sizes[1] == 0;
    work_one += at_once(1, work);
    work_two += at_once(2, work);
  }
  benchmark::DoNotOptimize(hashes);
  if (refused || files[0] != files[1]) {
    state.SkipWithError("a line was refused, or the two files differ");
    return;
  }
  const double lines = static_cast<double>(kLinesPerFile) * static_cast<double>(state.iterations());
  state.counters["lines_per_s_1"] = lines / one;
  state.counters["lines_per_s_2"] = 2 * lines / two;
  state.counters["scaling"] = (2 * lines / two) / (lines / one);
  state.counters["machine_scaling"] = 2 * work_one / work_two;
}
BENCHMARK(BM_FilesOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// What `escriturador gerar` costs on a large file, against iconv(1) turning the same
// UTF-8 input into Windows-1252: the least that reading, converting and writing the file
// costs, whatever else a program does with its lines.
//
// BM_Gerar/<lines> runs both as child processes, in alternation inside one benchmark so
// that a loaded machine slows both alike, and reports per run their CPU time (user +
// system, from wait4) and wall time, the ratios `ratio` (CPU) and `wall_ratio`, and each
// child's largest resident set. The program's memory does not grow with the number of
// lines: compare gerar_max_rss_kb at both sizes. A child starts as a copy of this process
// and the system counts that copy in its largest resident set, so neither figure goes
// below bench_rss_kb, this process's own. The program's wall time includes the fsync of
// the finished file, which iconv does not do.
#include <benchmark/benchmark.h>

#include "processes.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::child_environment;
using bench::first_line;
using bench::run;
using bench::Run;
using bench::succeeded;

#ifdef ESCRITURADOR_PROGRAM
constexpr const char* kProgram = ESCRITURADOR_PROGRAM;
#else
constexpr const char* kProgram = nullptr;  // the build has no command-line program
#endif

// The shop of the example input, January 2013: its records 10 and 11, then purchases and
// sales from five firms of four states, every line a different invoice.
const char kHead[] =
    "|10|14572338000122|254128735108|DOCERIA E CHOCOLATES SÃO BENTO LTDA|CAMPOS DO JORDÃO|SP|1236621845|"
    "01012013|31012013|3|3|1|\n"
    "|11|AVENIDA FREI ORESTES GIRARDI|1475|LOJA 2|CAPIVARI|12460000|MARIA APARECIDA DOS SANTOS|1236621844|\n";

struct Party {
  const char* cnpj;
  const char* ie;
  const char* uf;
  const char* cfop;
  const char* emitente;
  const char* rate;
};
constexpr Party kParties[] = {
    {"07351962000134", "647381200112", "SP", "1101", "T", "18,00"},
    {"52669184000180", "337.205.610.106", "SP", "5101", "P", "18,00"},
    {"60284715000145", "9041728636", "PR", "2101", "T", "12,00"},
    {"08936425000119", "3171234560046", "MG", "2101", "T", "12,00"},
    {"27501843000128", "86423170", "RJ", "6101", "P", "12,00"},
};

// "1.234,56" from cents.
std::string amount(long cents) {
  const std::string digits = std::to_string(cents / 100);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  const long fraction = cents % 100;
  text += ',';
  text += static_cast<char>('0' + fraction / 10);
  text += static_cast<char>('0' + fraction % 10);
  return text;
}

std::string record_50(long i) {
  const Party& p = kParties[i % 5];
  const long total = 10000 + (i * 7919) % 9000000;  // cents
  const long base = total - (i % 3 == 0 ? total / 20 : 0);
  const long icms = base * (p.rate[0] == '1' && p.rate[1] == '8' ? 18 : 12) / 100;
  // Series "É" on one line in ten: a field with a letter beyond ASCII to convert.
  const char* series = i % 10 == 9 ? "É" : i % 2 == 0 ? "1" : "2";
  const long day = i % 31 + 1;
  return std::string("|50|") + p.cnpj + "|" + p.ie + "|" + static_cast<char>('0' + day / 10) +
         static_cast<char>('0' + day % 10) + "012013|" + p.uf + "|55|" + series + "|" +
         std::to_string(i % 999999 + 1) + "|" + p.cfop + "|" + p.emitente + "|" + amount(total) + "|" + amount(base) +
         "|" + amount(icms) + "|0,00|" + amount(total - base) + "|" + p.rate + "|N|\n";
}

// A temporary folder with one input per number of lines, written on first use.
class Inputs {
 public:
  static Inputs& get() {
    static Inputs inputs;
    return inputs;
  }
  const fs::path& dir() const { return dir_; }
  fs::path input(long lines) {
    fs::path path = dir_ / ("entrada-" + std::to_string(lines) + ".txt");
    if (written_.emplace(lines, true).second) {
      std::ofstream out(path, std::ios::binary);
      out << kHead;
      for (long i = 0; i < lines; ++i) out << record_50(i);
    }
    return path;
  }

 private:
  Inputs() {
    std::string pattern = (fs::temp_directory_path() / "escriturador-gerar-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~Inputs() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::map<long, bool> written_;
};

void BM_Gerar(benchmark::State& state) {
  if (kProgram == nullptr || !fs::exists(kProgram)) {
    state.SkipWithError("the program escriturador is not built");
    return;
  }
  Inputs& inputs = Inputs::get();
  if (inputs.dir().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const long lines = state.range(0);
  const fs::path input = inputs.input(lines);
  const fs::path output = inputs.dir() / "saida.txt";
  const fs::path converted = inputs.dir() / "iconv.txt";
  const fs::path messages = inputs.dir() / "mensagens.txt";
  const std::vector<std::string> env = child_environment(fs::path(kProgram).parent_path());
  const std::vector<std::string> gerar{kProgram, "gerar", input.string(), "-o", output.string()};
  const std::vector<std::string> iconv{"iconv", "-f", "UTF-8", "-t", "CP1252", input.string(), "-o", converted.string()};

  std::vector<std::string> before;
  if (const char* earlier = std::getenv("ESCRITURADOR_GERAR_ANTES"); earlier != nullptr && *earlier != '\0')
    before = {earlier, "gerar", input.string(), "-o", (inputs.dir() / "antes.txt").string()};

  // Once before timing: both must do their work, or their times mean nothing.
  if (Run r = run(gerar, env, messages); !succeeded(r)) {
    state.SkipWithError(("escriturador gerar failed: " + first_line(messages)).c_str());
    return;
  }
  const auto expected = static_cast<std::uintmax_t>(lines + 3) * 128;  // 126 bytes and CR LF; 10, 11 and 90
  if (fs::file_size(output) != expected) {
    state.SkipWithError("escriturador gerar did not write every line");
    return;
  }
  if (Run r = run(iconv, env, messages); !succeeded(r)) {
    state.SkipWithError(r.spawned ? ("iconv failed: " + first_line(messages)).c_str() : "iconv is not installed");
    return;
  }

  Run total_gerar, total_iconv, total_before;
  for (auto _ : state) {
    Run g = run(gerar, env, messages);
    Run i = run(iconv, env, messages);
    if (!succeeded(g) || !succeeded(i)) {
      state.SkipWithError("a run failed while timed");
      return;
    }
    if (!before.empty()) {
      Run b = run(before, env, messages);
      if (!succeeded(b)) {
        state.SkipWithError("the earlier program failed");
        return;
      }
      total_before.cpu_s += b.cpu_s;
      total_before.max_rss_kb = std::max(total_before.max_rss_kb, b.max_rss_kb);
    }
    total_gerar.cpu_s += g.cpu_s;
    total_gerar.wall_s += g.wall_s;
    total_gerar.max_rss_kb = std::max(total_gerar.max_rss_kb, g.max_rss_kb);
    total_iconv.cpu_s += i.cpu_s;
    total_iconv.wall_s += i.wall_s;
    total_iconv.max_rss_kb = std::max(total_iconv.max_rss_kb, i.max_rss_kb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["gerar_cpu_s"] = total_gerar.cpu_s / n;
  state.counters["iconv_cpu_s"] = total_iconv.cpu_s / n;
  state.counters["gerar_wall_s"] = total_gerar.wall_s / n;
  state.counters["iconv_wall_s"] = total_iconv.wall_s / n;
  state.counters["ratio"] = total_gerar.cpu_s / total_iconv.cpu_s;
  state.counters["wall_ratio"] = total_gerar.wall_s / total_iconv.wall_s;
  state.counters["gerar_max_rss_kb"] = static_cast<double>(total_gerar.max_rss_kb);
  state.counters["iconv_max_rss_kb"] = static_cast<double>(total_iconv.max_rss_kb);
  if (!before.empty()) {
    state.counters["antes_cpu_s"] = total_before.cpu_s / n;
    state.counters["ratio_antes"] = total_gerar.cpu_s / total_before.cpu_s;
    state.counters["antes_max_rss_kb"] = static_cast<double>(total_before.max_rss_kb);
  }
  struct rusage self {};
  getrusage(RUSAGE_SELF, &self);
  state.counters["bench_rss_kb"] = static_cast<double>(self.ru_maxrss);
  state.SetItemsProcessed(state.iterations() * lines);
}

// A few runs of a second or so each are enough; the children's own clocks are read.
BENCHMARK(BM_Gerar)->Arg(30000)->Arg(300000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

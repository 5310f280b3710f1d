// What `escriturador validar` costs on a large, relationally rich file: 1,000,000 lines
// with 100,000 invoices (records 50), 879,997 items (records 54) and 20,000 products
// (records 75), so that every per-file index (invoice keys, product codes) is full.
//
// BM_ValidarFile runs, as child processes and in alternation, `escriturador validar` and
// iconv(1) turning the same file from Windows-1252 into UTF-8 (the least any reading of
// the file costs), and, when ESCRITURADOR_VALIDAR_ANTES names another build of the
// program (an earlier version, say), that program's `validar` on the same file. Counters:
// CPU and wall seconds of each, the ratios to iconv and to the earlier program, and each
// child's largest resident set (at least this process's own, bench_rss_kb: a child starts
// as its copy).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

constexpr long kInvoices = 100000;
constexpr long kProducts = 20000;
void BM_ValidarFile(benchmark::State& state) {
  if (kProgram == nullptr || !fs::exists(kProgram)) {
    state.SkipWithError("the program escriturador is not built");
    return;
  }
  const bench::TempFolder folder("escriturador-validar-bench");
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path& dir = folder.path();
  const fs::path file = dir / "arquivo.txt";
  const fs::path messages = dir / "mensagens.txt";
  const std::vector<std::string> env = bench::child_environment(fs::path(kProgram).parent_path());
  if (!bench::write_sales_file(state, kProgram, env, file, 1000000, kInvoices, kProducts)) return;
  const std::vector<std::string> validar{kProgram, "validar", file.string()};
  const std::vector<std::string> iconv{"iconv", "-f", "CP1252", "-t", "UTF-8", file.string(), "-o",
                                       (dir / "iconv.txt").string()};
  std::vector<std::string> before;
  if (const char* earlier = std::getenv("ESCRITURADOR_VALIDAR_ANTES"); earlier != nullptr && *earlier != '\0')
    before = {earlier, "validar", file.string()};
  if (auto r = bench::run(validar, env, messages); !bench::succeeded(r)) {
    state.SkipWithError(("escriturador validar found problems: " + bench::first_line(messages)).c_str());
    return;
  }

  bench::Run now, yardstick, earlier;
  auto add = [](bench::Run& total, const bench::Run& r) {
    total.cpu_s += r.cpu_s;
    total.wall_s += r.wall_s;
    total.max_rss_kb = std::max(total.max_rss_kb, r.max_rss_kb);
  };
  for (auto _ : state) {
    bench::Run v = bench::run(validar, env, messages);
    bench::Run i = bench::run(iconv, env, messages);
    if (!bench::succeeded(v) || !bench::succeeded(i)) {
      state.SkipWithError("a run failed while timed");
      return;
    }
    add(now, v);
    add(yardstick, i);
    if (!before.empty()) {
      bench::Run b = bench::run(before, env, messages);  // it may find what it finds: exit 0 or 1
      if (!b.spawned || !WIFEXITED(b.status) || WEXITSTATUS(b.status) > 1) {
        state.SkipWithError("the earlier program failed");
        return;
      }
      add(earlier, b);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["validar_cpu_s"] = now.cpu_s / n;
  state.counters["validar_wall_s"] = now.wall_s / n;
  state.counters["iconv_cpu_s"] = yardstick.cpu_s / n;
  state.counters["ratio_iconv"] = now.cpu_s / yardstick.cpu_s;
  state.counters["validar_max_rss_kb"] = static_cast<double>(now.max_rss_kb);
  state.counters["iconv_max_rss_kb"] = static_cast<double>(yardstick.max_rss_kb);
  if (!before.empty()) {
    state.counters["antes_cpu_s"] = earlier.cpu_s / n;
    state.counters["ratio_antes"] = now.cpu_s / earlier.cpu_s;
    state.counters["antes_max_rss_kb"] = static_cast<double>(earlier.max_rss_kb);
  }
  struct rusage self {};
  getrusage(RUSAGE_SELF, &self);
  state.counters["bench_rss_kb"] = static_cast<double>(self.ru_maxrss);
  state.SetItemsProcessed(state.iterations() * 1000000);
}

BENCHMARK(BM_ValidarFile)->Iterations(3)->Unit(benchmark::kMillisecond);

// `escriturador corrigir` of the same file against `escriturador validar` of it, in
// alternation: /0 the file as gerar writes it (nothing to repair), /1 the same file with
// LF line ends (every line rewritten, the output judged again).
void BM_Corrigir(benchmark::State& state) {
  if (kProgram == nullptr || !fs::exists(kProgram)) {
    state.SkipWithError("the program escriturador is not built");
    return;
  }
  const bench::TempFolder folder("escriturador-corrigir-bench");
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path& dir = folder.path();
  const fs::path file = dir / "arquivo.txt";
  const fs::path messages = dir / "mensagens.txt";
  const std::vector<std::string> env = bench::child_environment(fs::path(kProgram).parent_path());
  if (!bench::write_sales_file(state, kProgram, env, file, 1000000, kInvoices, kProducts)) return;
  if (state.range(0) == 1) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::erase(bytes, '\r');
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::vector<std::string> validar{kProgram, "validar", file.string()};
  const std::vector<std::string> corrigir{kProgram, "corrigir", file.string(), "-o", (dir / "saida.txt").string()};
  bench::Run v_total, c_total;
  auto add = [](bench::Run& total, const bench::Run& r) {
    total.cpu_s += r.cpu_s;
    total.wall_s += r.wall_s;
    total.max_rss_kb = std::max(total.max_rss_kb, r.max_rss_kb);
  };
  auto ran = [](const bench::Run& r) { return r.spawned && WIFEXITED(r.status) && WEXITSTATUS(r.status) <= 1; };
  for (auto _ : state) {
    bench::Run v = bench::run(validar, env, messages);
    bench::Run c = bench::run(corrigir, env, messages);
    if (!ran(v) || !ran(c) || WEXITSTATUS(c.status) != 0) {
      state.SkipWithError(("a run failed while timed: " + bench::first_line(messages)).c_str());
      return;
    }
    add(v_total, v);
    add(c_total, c);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["validar_cpu_s"] = v_total.cpu_s / n;
  state.counters["corrigir_cpu_s"] = c_total.cpu_s / n;
  state.counters["corrigir_wall_s"] = c_total.wall_s / n;
  state.counters["ratio_validar"] = c_total.cpu_s / v_total.cpu_s;
  state.counters["validar_max_rss_kb"] = static_cast<double>(v_total.max_rss_kb);
  state.counters["corrigir_max_rss_kb"] = static_cast<double>(c_total.max_rss_kb);
  state.SetItemsProcessed(state.iterations() * 1000000);
}

BENCHMARK(BM_Corrigir)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

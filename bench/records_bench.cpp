// Whole record lines through the engine: record 10 once, then invoice lines of record 50,
// each formatting sixteen fields and running its eleven checks, the CFOP lookup among them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "records/layouts.hpp"
#include "records/totals.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each benchmark a session opened on its own directory, named with the process id and
// removed on destruction, with record 10 already built, so record 50 lines and the totals have a
// taxpayer and a period to be checked against.
struct OpenFile {
  fs::path dir = fs::temp_directory_path() / ("esc-records-bench-" + std::to_string(getpid()));
  esc::Session s;
  OpenFile() {
    fs::create_directories(dir);
    // The table holds only 1102 and 5102, so the CFOP lookup for the invoice's 5102 below finds
    // its code.
    std::ofstream(dir / "cfop.res") << "CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n";
    esc::Inicia_SIntegra(s, dir);
    // The period 01012013 to 31012013 takes in the invoice dated 15012013 below.
    const std::array<std::string_view, 11> r10{"11.222.333/0001-81", "110.042.490.114", "LOJA",
                                               "SAO PAULO", "SP", "", "01012013", "31012013",
                                               "3", "3", "1"};
    esc::build(s, esc::layouts::Registro10, r10);
  }
  ~OpenFile() { fs::remove_all(dir); }
};

void BM_Registro50(benchmark::State& state) {
  OpenFile f;
  const std::array<std::string_view, 16> r50{
      "11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", "5102",
      "P", "1.234,56", "1.234,56", "222,22", "0", "0", "1800", "N"};
  for (auto _ : state) benchmark::DoNotOptimize(esc::build(f.s, esc::layouts::Registro50, r50));
  // One item per record 50 line built.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Registro50);

void BM_Registro90(benchmark::State& state) {
  OpenFile f;
  // Times the closing record alone, on a session that has counted record 10 only.
  for (auto _ : state) benchmark::DoNotOptimize(esc::Registro90(f.s, 0));
}
BENCHMARK(BM_Registro90);

}  // namespace

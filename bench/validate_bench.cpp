// Validators: the check-digit identifiers, the state registration rules of every state,
// and the CFOP and NCM lookups against full-size reference files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "format/ansi.hpp"
#include "session/session.hpp"
#include "validate/identifiers.hpp"
#include "validate/insc_est.hpp"
#include "validate/reference_codes.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Verifica_CPF(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(esc::Verifica_CPF("529.982.247-25"));
}
BENCHMARK(BM_Verifica_CPF);

void BM_Verifica_CNPJ(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(esc::Verifica_CNPJ("11.222.333/0001-81"));
}
BENCHMARK(BM_Verifica_CNPJ);

// One rule row's example, checked against its state (all of the state's rows).
void BM_Verifica_InscEst(benchmark::State& state) {
  const auto& rule = esc::insc_est::Rules()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(rule.uf) + " " + rule.row[0]);
  for (auto _ : state) benchmark::DoNotOptimize(esc::Verifica_InscEst(rule.example, rule.uf));
}
BENCHMARK(BM_Verifica_InscEst)
    ->DenseRange(0, static_cast<int>(esc::insc_est::Rules().size()) - 1);

// Every example in turn; items are numbers checked.
void BM_Verifica_InscEstAll(benchmark::State& state) {
  const auto rules = esc::insc_est::Rules();
  for (auto _ : state)
    for (const auto& rule : rules) benchmark::DoNotOptimize(esc::Verifica_InscEst(rule.example, rule.uf));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rules.size()));
}
BENCHMARK(BM_Verifica_InscEstAll);

// A directory of reference files for one benchmark, removed when it ends.
class ReferenceDir {
 public:
  explicit ReferenceDir(const char* name)
      : dir_(fs::temp_directory_path() / ("escriturador_bench_" + std::to_string(getpid()) + name)) {
    fs::create_directories(dir_);
    // As the library keeps its session: the tables looked at every 100 ms at most.
    session_.cfop.set_recheck_interval(std::chrono::milliseconds(100));
    session_.ncm.set_recheck_interval(std::chrono::milliseconds(100));
    esc::Inicia_SIntegra(session_, (dir_ / "").string());
  }
  ~ReferenceDir() { fs::remove_all(dir_); }
  void Write(const char* file, const std::string& text) {
    std::ofstream(dir_ / file, std::ios::binary) << text;
  }
  esc::Session& session() { return session_; }

 private:
  fs::path dir_;
  esc::Session session_;
};

// The project's CFOP table (data/cfop.res, the published 619 codes); its codes, in file order.
std::vector<std::string> WriteCfopTable(ReferenceDir& dir) {
  std::ifstream in(fs::path(ESCRITURADOR_SOURCE_DIR) / "data" / "cfop.res", std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  dir.Write("cfop.res", text);
  std::vector<std::string> codes;
  for (std::size_t at = text.find('\n'); at != std::string::npos && at + 5 < text.size();
       at = text.find('\n', at + 1))
    codes.push_back(text.substr(at + 1, 4));
  return codes;
}

// A lookup of each code in turn, then one absent code; range(0) = 1 reads the file anew
// on every call, as a lookup without the kept codes would.
// Looks the codes up in turn; with range(0) set, the file's path is set again before
// every call, which drops what was read, so each call reads the whole file.
void LookUp(benchmark::State& state, esc::Session& session, esc::ReferenceFile& file,
            bool (*lookup)(const esc::Session&, std::string_view),
            const std::vector<std::string>& codes) {
  const std::filesystem::path path = file.path();
  std::size_t i = 0;
  for (auto _ : state) {
    if (state.range(0)) file.set_path(path);
    benchmark::DoNotOptimize(lookup(session, codes[i]));
    if (++i == codes.size()) i = 0;
  }
}

void BM_Verifica_CFOP(benchmark::State& state) {
  ReferenceDir dir("cfop");
  std::vector<std::string> codes = WriteCfopTable(dir);
  if (codes.size() < 600) {
    state.SkipWithError("no CFOP table");
    return;
  }
  codes.push_back("9999");
  LookUp(state, dir.session(), dir.session().cfop, esc::Verifica_CFOP, codes);
}
BENCHMARK(BM_Verifica_CFOP)->Arg(0)->Arg(1);

void BM_Verifica_NCM(benchmark::State& state) {
  ReferenceDir dir("ncm");
  std::string text = "NCM DESCRICAO\r\n";
  std::vector<std::string> codes;
  for (int n = 0; n < 10000; ++n) {
    std::string code = std::to_string(10000000 + n * 8971 % 89990000);
    text += code + " Mercadoria de teste numero " + std::to_string(n) + "\r\n";
    // Looked up as the records pass them, with the dots.
    codes.push_back(code.substr(0, 4) + "." + code.substr(4, 2) + "." + code.substr(6));
  }
  codes.push_back("0000.00.00");
  dir.Write("ncm.res", text);
  LookUp(state, dir.session(), dir.session().ncm, esc::Verifica_NCM, codes);
}
BENCHMARK(BM_Verifica_NCM)->Arg(0)->Arg(1);

}  // namespace

// The input of `escriturador gerar` for a large, relationally rich SINTEGRA file: one
// shop's month of sales, each invoice (record 50) to one customer with its items (record
// 54) spread over every product (record 75), so that every per-file index of the checker
// (invoice keys, product codes) is full.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "processes.hpp"

namespace bench {

// `lines` lines once gerar has added record 90: records 10 and 11, `invoices` records 50,
// the items, `products` records 75.
inline void write_sales_input(const std::filesystem::path& path, long lines, long invoices, long products) {
  const long items_total = lines - 2 - invoices - products - 1;
  auto product = [](long p) {
    std::string code = std::to_string(p);
    return "P" + std::string(code.size() < 5 ? 5 - code.size() : 0, '0') + code;
  };
  std::ofstream out(path, std::ios::binary);
  out << "|10|14572338000122|254128735108|DOCERIA E CHOCOLATES SÃO BENTO LTDA|CAMPOS DO JORDÃO|SP|1236621845|"
         "01012013|31012013|3|3|1|\n"
         "|11|AVENIDA FREI ORESTES GIRARDI|1475|LOJA 2|CAPIVARI|12460000|MARIA APARECIDA DOS SANTOS|1236621844|\n";
  for (long i = 0; i < invoices; ++i) {
    const long day = i % 31 + 1;
    out << "|50|52669184000180|337.205.610.106|" << (day < 10 ? "0" : "") << day
        << "012013|SP|55|1|" << i + 1 << "|5102|P|100,00|100,00|18,00|0,00|0,00|18,00|N|\n";
  }
  long item = 0;
  for (long i = 0; i < invoices; ++i) {
    const long items = items_total / invoices + (i < items_total % invoices ? 1 : 0);
    for (long k = 1; k <= items; ++k, ++item)
      out << "|54|52669184000180|55|1|" << i + 1 << "|5102|000|" << k << "|" << product(item % products)
          << "|1,000|10,00|0,00|10,00|0,00|0,00|18,00|\n";
  }
  for (long p = 0; p < products; ++p)
    out << "|75|01012013|31012013|" << product(p) << "|22011000|PRODUTO " << p << "|UN|0,00|18,00|0,00|0,00|\n";
}

// The file `gerar` writes, through `program`, from that input of `lines` lines into
// `file` (the input and gerar's messages beside it); false, with the benchmark skipped
// and told why, when gerar refuses it.
inline bool write_sales_file(benchmark::State& state, const char* program, const std::vector<std::string>& env,
                             const std::filesystem::path& file, long lines, long invoices, long products) {
  const std::filesystem::path input = file.parent_path() / "entrada.txt";
  const std::filesystem::path messages = file.parent_path() / "mensagens.txt";
  write_sales_input(input, lines, invoices, products);
  if (auto r = run({program, "gerar", input.string(), "-o", file.string()}, env, messages); !succeeded(r)) {
    state.SkipWithError(("escriturador gerar failed: " + first_line(messages)).c_str());
    return false;
  }
  return true;
}

}  // namespace bench

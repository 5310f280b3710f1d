// escriturador corrigir: a SINTEGRA file repaired where the repair changes no fact, what
// only a person can decide listed; the repairing is the core's, this reads, reports and
// writes.
#pragma once

#include <filesystem>
#include <string>

namespace escriturador {

struct CorrigirOptions {
  std::string file;              // as the user wrote it
  std::string output;            // "-": standard output; empty with `simular`
  bool simular = false;          // report only, write nothing
  bool json = false;             // the report as one JSON object on standard output
  bool estrito = false;          // also mend how a field is written where Escriturador writes it otherwise
  std::filesystem::path tables;  // where cfop.res and ncm.res are read from
};

// Reports each change, the count per repair, what a person must decide and the judgement
// of the output; writes the output as `gerar` writes (all or nothing), never over the
// input. Returns the exit code: 0 the output has no erro, 1 erros remain (the output is
// still written, with the repairs made), 2 a file that cannot be read or written.
int corrigir(const CorrigirOptions& options);

}  // namespace escriturador

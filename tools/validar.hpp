// escriturador validar: checks a SINTEGRA file or a fiscal-printer electronic file made
// by any program, line by line through the same layouts and checks that write them, and
// as a whole (order of the records, record 90, products of record 75, digest of EAD).
#pragma once

#include <filesystem>
#include <string>

namespace escriturador {

struct ValidarOptions {
  std::string file;              // as the user wrote it, for the reports
  bool utf8 = false;             // the file is UTF-8 rather than Windows-1252
  bool json = false;             // the findings as a JSON array on standard output
  std::filesystem::path tables;  // where cfop.res and ncm.res are read from
};

// Writes one report per finding on standard output (ARQUIVO:LINHA:COLUNA: registro
// campo: mensagem, or a JSON array) and a summary on stderr. Returns the exit code: 0
// no findings, 1 findings, 2 a file that cannot be read.
int validar(const ValidarOptions& options);

}  // namespace escriturador

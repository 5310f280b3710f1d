// escriturador validar: checks a SINTEGRA file or a fiscal-printer electronic file made
// by any program, as the tax offices' validator judges it; the checking is the core's,
// this prints it.
#pragma once

#include <filesystem>
#include <string>

namespace escriturador {

struct ValidarOptions {
  std::string file;              // as the user wrote it, for the reports
  bool utf8 = false;             // the file is UTF-8 rather than Windows-1252
  bool json = false;             // the findings as a JSON array on standard output
  std::filesystem::path tables;  // where cfop.res and ncm.res are read from
  bool estrito = false;          // also where a field differs from how Escriturador writes it
  bool avisos_sao_erros = false; // avisos make the exit code 1 too
};

// Writes one report per finding on standard output (ARQUIVO:LINHA:COLUNA: registro
// campo: mensagem [REGRA], or a JSON array) and a summary on stderr. Returns the exit
// code: 0 no erro (avisos allowed unless they count as errors), 1 an erro, 2 a file that
// cannot be read.
int validar(const ValidarOptions& options);

// The rules table, one rule per line (`validar --regras`).
void print_rules();

}  // namespace escriturador

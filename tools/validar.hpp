// escriturador validar: checks SINTEGRA files or fiscal-printer electronic files made by
// any program, as the tax offices' validator judges them; the checking is the core's,
// this prints it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace escriturador {

struct ValidarOptions {
  std::vector<std::string> files;  // files and folders, as the user wrote them
  unsigned jobs = 0;               // files checked at once; 0: one per core
  bool utf8 = false;               // the files are UTF-8 rather than Windows-1252
  bool json = false;               // the findings as JSON on standard output
  std::filesystem::path tables;    // where cfop.res and ncm.res are read from
  bool estrito = false;            // also where a field differs from how Escriturador writes it
  bool avisos_sao_erros = false;   // avisos make the exit code 1 too
};

// One file: one report per finding on standard output (ARQUIVO:LINHA:COLUNA: registro
// campo: mensagem [REGRA], or a JSON array) as it is found, and a summary on stderr.
// Several files, or a folder (its regular files in name order): the files are checked
// on `jobs` threads, each file's findings printed together and in the order given, its
// summary after them, and a table of every file at the end (stderr); `--json` is one
// array holding an object per file with its findings' array. Returns the exit code: 0
// no erro (avisos allowed unless they count as errors), 1 an erro in some file, 2 a file
// that could not be read.
int validar(const ValidarOptions& options);

// The rules table, one rule per line (`validar --regras`).
void print_rules();

}  // namespace escriturador

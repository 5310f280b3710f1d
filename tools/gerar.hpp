// escriturador gerar: a whole SINTEGRA or fiscal-printer electronic file from one
// pipe-delimited input file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "library.hpp"

namespace escriturador {

struct GerarOptions {
  std::string input;  // as the user wrote it, for the messages
  std::string output;  // "-": standard output
  bool cp1252 = false;  // the input is Windows-1252 rather than UTF-8
  std::filesystem::path tables;  // where the library will read cfop.res and ncm.res
  bool library_beside = false;  // the library is the one beside this program, not one chosen
};

// Writes the output file, or reports every refused line on stderr and writes nothing
// (see Output). Before any work it refuses an output Output::check refuses, and reference
// tables the library could not read. Returns the exit code: 0 written, 1 not written.
int gerar(const Library& library, const GerarOptions& options);

}  // namespace escriturador

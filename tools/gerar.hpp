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
};

inline constexpr std::string_view kStandardOutput = "-";

// Writes the output file, or reports every refused line on stderr and leaves no output
// file behind. Before any work it refuses an output that is the input, a directory or a
// file the user may not replace, and reference tables the library could not read. A
// symbolic link as output is written through: its target gets the new file. Returns the
// exit code: 0 written, 1 not written.
int gerar(const Library& library, const GerarOptions& options);

}  // namespace escriturador

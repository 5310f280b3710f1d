// escriturador gerar: a whole SINTEGRA or fiscal-printer electronic file from one
// pipe-delimited input file.
#pragma once

#include <filesystem>
#include <string>

#include "library.hpp"

namespace escriturador {

struct GerarOptions {
  std::string input;  // as the user wrote it, for the messages
  std::string output;
  bool cp1252 = false;  // the input is Windows-1252 rather than UTF-8
};

// Writes the output file, or reports every refused line on stderr and leaves no output
// file behind. Returns the exit code: 0 written, 1 not written.
int gerar(const Library& library, const GerarOptions& options);

}  // namespace escriturador

// escriturador ler: a SINTEGRA file or a fiscal-printer electronic file turned back into
// the pipe-delimited input of `gerar`, through the layouts that write its lines.
#pragma once

#include <string>

namespace escriturador {

struct LerOptions {
  std::string file;    // as the user wrote it, for the messages
  std::string output;  // "-": standard output
  bool utf8 = false;   // the file is UTF-8 rather than Windows-1252
};

// Writes one input line per record line (UTF-8), without the lines of record 90 and
// EAD, which `gerar` makes, as Output writes (all or nothing). Each line that cannot be
// read back is reported on stderr as ARQUIVO:LINHA: registro: mensagem, and then nothing
// is written. Returns the exit code: 0 written, 1 some line not read back (nothing
// written), 2 a file that cannot be read or written.
int ler(const LerOptions& options);

}  // namespace escriturador

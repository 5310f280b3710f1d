/*
 * Turns a SINTEGRA or fiscal-printer file back into gerar's pipe-delimited input. FileLines hands
 * over one raw line at a time, decode_line turns it into text (UTF-8 or Windows-1252, as chosen),
 * and FileToInput::take finds the record layout that wrote it and rebuilds the field line. Every
 * accepted line and a two-line header go into an Output, which holds them until commit. Any
 * problem on any line makes the whole output be discarded, so exit code 1 or 2 always leaves
 * nothing written.
 */
#include "ler.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "file_lines.hpp"
#include "format/ansi.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "input/input.hpp"

namespace escriturador {
namespace {

// Exit code for a file that cannot be read, created or written, kept apart from 1, which means
// some line was refused.
constexpr int kUnreadable = 2;

}  // namespace

int ler(const LerOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = as_utf8(options.file);
  // A directory is caught before opening so that it gets its own message rather than whatever
  // opening or reading it would give.
  if (fs::is_directory(path_of(options.file), ec)) {
    print(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  std::FILE* file = open_for_reading(options.file);
  if (file == nullptr) {
    print(stderr, "%s: não foi possível ler: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  FileLines lines(file);
  const std::string output_name = as_utf8(options.output);
  Output out(options.output);
  std::string why;
  // The input's path is passed so that an output naming the input file itself (through any path or
  // link) is refused before it is opened and emptied.
  if (why = out.check(options.file); !why.empty()) {
    print(stderr, "%s: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  if (!out.open(why)) {
    print(stderr, "%s: não foi possível criar: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  // Goes into Output's buffer like every line after it and reaches the target only at commit.
  out.write("# " + text_of(path_of(options.file).filename()) +
          " lido por escriturador ler: a entrada de escriturador gerar, um registro por linha,\n"
          "# |registro|campo|...|campo|, os campos na ordem de escriturador campos REGISTRO.\n");

  std::size_t problems = 0;
  // Counts and prints one problem as NAME:LINE: record: message; the ": " after the record appears
  // only when a record is given.
  auto problem = [&](std::size_t line, std::string_view record, const std::string& message) {
    ++problems;
    print(stderr, "%s:%zu: %s%s%s\n", name.c_str(), line, std::string(record).c_str(),
                 record.empty() ? "" : ": ", message.c_str());
  };
  std::size_t written = 0;
  FileToInput back;
  std::vector<Finding> findings;
  bool looks_utf8 = false;  // a line with letters beyond ASCII that reads as UTF-8
  FileLine read;
  while (lines.next(read)) {
    // Empty lines are neither records nor problems.
    if (read.length == 0) continue;
    // A line longer than the reader keeps is not held whole, so it is reported and skipped rather
    // than decoded.
    if (read.length > FileLines::kKeptBytes) {
      problem(read.number, {}, "linha de " + std::to_string(read.length) + " bytes: nenhum registro tem uma linha tão longa");
      continue;
    }
    // Scanning stops once one line qualified. A line needs a byte of 0x80 or more and must also
    // decode as UTF-8; pure ASCII reads the same either way and proves nothing. The flag only adds
    // the --utf8 hint at the end.
    if (!options.utf8 && !looks_utf8)
      looks_utf8 = std::any_of(read.text.begin(), read.text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
                   is_utf8(read.text);
    Decoded decoded = decode_line(read.text, options.utf8);
    if (!decoded.problem.empty() && !read.nul) problem(read.number, {}, "coluna " + std::to_string(decoded.column) + ": " + decoded.problem);
    // take appends its findings for this line; clearing them after reporting keeps them from being
    // reported again with the next line.
    const FileToInput::Outcome outcome = back.take(decoded.text, read.number, findings);
    for (const Finding& f : findings) problem(f.line, f.record, f.text);
    findings.clear();
    if (outcome == FileToInput::Outcome::Closing) continue;  // gerar makes them
    // Until some record has been written, a line holding a NUL byte or matching no record means
    // the file is of another kind. One message then replaces a problem for every line, and reading
    // stops.
    if (written == 0 && (read.nul || outcome == FileToInput::Outcome::Unplaced)) {
      problem(read.number, {}, "o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF");
      break;
    }
    // After the first record, unplaced and undecidable lines are reported and skipped, so every
    // bad line is listed in one run.
    if (outcome != FileToInput::Outcome::Read) {
      problem(read.number, {}, outcome == FileToInput::Outcome::Unplaced ? "nenhum registro começa assim" : "o registro não pode ser decidido entre os de mesmo tipo");
      continue;
    }
    out.write(back.text());
    out.write("\n");
    ++written;
  }
  if (lines.stopped())
    problem(read.number, {}, "leitura interrompida: linhas longas demais para um arquivo de registros (um dispositivo ou um arquivo binário?)");
  if (written == 0 && problems == 0 && !lines.failed()) problem(read.number == 0 ? 1 : read.number, {}, "nenhum registro no arquivo");
  // Returning without commit leaves Output's destructor to discard what was buffered.
  if (lines.failed()) {
    print(stderr, "%s: erro de leitura: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  // All or nothing, as gerar: an input with lines left out would make another file.
  if (problems > 0) {
    out.discard();
    if (looks_utf8) print(stderr, "%s: o arquivo parece estar em UTF-8: use --utf8\n", name.c_str());
    print(stderr, "%s: %zu %s; %s\n", name.c_str(), problems, problems == 1 ? "problema" : "problemas",
                 out.standard() ? "nada foi escrito" : (output_name + " não foi escrito").c_str());
    return 1;
  }
  if (!out.commit(why)) {
    print(stderr, "%s: não foi possível escrever: %s\n", output_name.c_str(), why.c_str());
    return kUnreadable;
  }
  print(stderr, "%s: %zu %s\n", as_utf8(out.where()).c_str(), written,
               written == 1 ? "registro escrito" : "registros escritos");
  return 0;
}

}  // namespace escriturador

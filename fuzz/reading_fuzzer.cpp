// The reading side under any bytes: the line reader, the placing of each line by its
// layout, the whole-file rules of validar, and ler's turning of the lines back into
// input lines. The input is a file as a program might have written it (seeds: the
// examples' finished files).
//
// One property on top of "nothing crashes": a file in which validar, asked to be strict,
// finds nothing at all is one Escriturador would write itself, so reading it back (ler)
// and building it again (gerar) gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "escriturador.hpp"
#include "host.hpp"
#include "input/input.hpp"
#include "session/session.hpp"

namespace {

std::filesystem::path tables;

// The file's lines read back into input lines and built again; empty when a line
// cannot be read back.
std::string round_trip(std::string_view file) {
  escriturador::FileToInput reading;
  escriturador::Session session(tables);
  escriturador::SessionLines lines(session);
  escriturador::InputFile input(lines, {});
  std::vector<escriturador::Finding> findings;
  std::string built;
  esc::LineReader reader = esc::LineReader::of_memory(file);
  esc::FileLine line;
  while (reader.next(line)) {
    switch (reading.take(line.text, line.number, findings)) {
      case escriturador::FileToInput::Outcome::Read:
        break;
      case escriturador::FileToInput::Outcome::Closing:
        continue;
      case escriturador::FileToInput::Outcome::Unplaced:
      case escriturador::FileToInput::Outcome::Undecided:
        FUZZ_CHECK(false, "a line validar passed was not read back: " + line.text);
    }
    const std::string text = reading.text();
    auto made = input.take(text, line.number, findings);
    FUZZ_CHECK(made.has_value(), "a line read back was refused: " + text);
    built.append(made->line).append("\r\n");
  }
  for (const auto& closing : input.finish(findings)) built.append(closing.line).append("\r\n");
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // cfop.res and ncm.res lie beside the fuzzers.
  tables = std::filesystem::absolute(std::filesystem::path((*argv)[0])).parent_path();
  (void)argc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  esc::Session session;
  esc::Inicia_SIntegra(session, tables);
  const std::vector<esc::Finding> findings = esc::check_bytes(session, file, {.utf8 = false, .estrito = true});
  for (const esc::Finding& f : findings) {
    FUZZ_CHECK(f.rule != nullptr, f.message);
    FUZZ_CHECK(f.line == 0 || f.column >= 1, f.message);
  }

  // ler meets any file, found sound or not.
  escriturador::FileToInput reading;
  std::vector<escriturador::Finding> read_findings;
  esc::LineReader reader = esc::LineReader::of_memory(file);
  esc::FileLine line;
  while (reader.next(line)) reading.take(line.text, line.number, read_findings);

  if (findings.empty() && !file.empty()) {
    const std::string again = round_trip(file);
    FUZZ_CHECK(again == file, "the file came back otherwise:\n" + again);
  }
  return 0;
}

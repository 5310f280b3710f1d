// The reading side under any bytes: the line reader, the placing of each line by its
// layout, the whole-file rules of validar, and ler's turning of the lines back into
// input lines. The input is a file as a program might have written it (seeds: the
// examples' finished files).
//
// Properties on top of "nothing crashes": a file in which validar, asked to be strict,
// finds nothing at all is one Escriturador would write itself, so reading it back (ler)
// and building it again (gerar) gives the same bytes; and corrigir never finds a rule it
// repairs more often than before, nor changes a fact.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "escriturador.hpp"
#include "host.hpp"
#include "input/input.hpp"
#include "records/reader.hpp"
#include "repair/repair.hpp"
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

  // corrigir: no rule a repair answers is found more often in the output, and every
  // line that came through states the same facts (fields a repair may set aside).
  {
    esc::Session fresh;
    esc::Inicia_SIntegra(fresh, tables);
    const std::vector<esc::Finding> plain = esc::check_bytes(fresh, file, {});
    const esc::Repair r = esc::corrigir(fresh, file);
    std::map<std::string_view, long> count;
    for (const esc::Finding& f : plain) ++count[f.rule->id];
    for (const esc::Pending& p : r.pending) --count[p.finding.rule->id];
    for (const esc::Fix& fix : esc::all_fixes())
      FUZZ_CHECK(count[fix.rule] >= 0, "corrigir raised the count of " + std::string(fix.rule));
    std::vector<std::string_view> in, out;
    for (auto* lines : {&in, &out}) {
      std::string_view bytes = lines == &in ? file : std::string_view(r.bytes);
      for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view l = bytes.substr(at, end - at);
        if (!l.empty() && l.back() == '\r' && end < bytes.size()) l.remove_suffix(1);
        lines->push_back(l);
        at = end + 1;
      }
    }
    std::map<std::size_t, std::vector<std::string_view>> declared;
    for (const esc::Change& c : r.changes)
      if (!c.fix->declared.empty()) declared[c.input_line].push_back(c.fix->declared);
    std::vector<const esc::NamedLayout*> candidates;
    for (std::size_t o = 0; o < r.origin.size() && o < out.size(); ++o) {
      const std::size_t i = r.origin[o];
      if (i == 0 || i > in.size() || out[o].starts_with("90")) continue;
      const esc::NamedLayout* named = esc::place_line(out[o], "", candidates);
      if (named == nullptr) continue;
      for (std::size_t k = 0; k < named->layout->fields.size(); ++k) {
        const esc::Field& f = named->layout->fields[k];
        bool may = false;
        for (std::string_view d : declared[i]) may = may || f.name.starts_with(d);
        FUZZ_CHECK(may || esc::fact(f, esc::field_text(*named->layout, k, in[i - 1])) ==
                              esc::fact(f, esc::field_text(*named->layout, k, out[o])),
                   "corrigir changed " + std::string(f.name) + " of line " + std::to_string(i));
      }
    }
  }

  if (findings.empty() && !file.empty()) {
    const std::string again = round_trip(file);
    FUZZ_CHECK(again == file, "the file came back otherwise:\n" + again);
  }
  return 0;
}

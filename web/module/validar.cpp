// The module's checking of a whole file, through the same checker as `escriturador
// validar`, its findings written as `validar --json` writes them. A check runs in steps
// of a few thousand lines, so that the page's worker can say how far it got.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "check/check.hpp"
#include "check/json.hpp"
#include "session/session.hpp"
#include "web.hpp"

namespace web {

struct Validation::State {
  esc::Session session;
  std::string name;
  std::string findings;
  bool first = true;
  std::unique_ptr<esc::Checker> checker;
  esc::LineReader lines;
  esc::FileLine line;
  bool done = false;

  State(std::string_view bytes, bool utf8, std::string_view file_name)
      : name(file_name), lines(esc::LineReader::of_memory(bytes)) {
    esc::Inicia_SIntegra(session, kTables);
    // One run reads the tables as they are when it starts, as the program does.
    session.cfop.set_recheck_interval(std::chrono::hours(24));
    session.ncm.set_recheck_interval(std::chrono::hours(24));
    checker = std::make_unique<esc::Checker>(session, esc::CheckOptions{.utf8 = utf8},
                                             [this](const esc::Finding& f) { add(f); });
  }

  void add(const esc::Finding& f) {
    findings += first ? "\n" : ",\n";
    first = false;
    findings += esc::finding_json(name, f);  // as validar --json writes it
  }
};

Validation::Validation(std::string_view bytes, bool utf8, std::string_view name)
    : s_(std::make_unique<State>(bytes, utf8, name)) {}
Validation::~Validation() = default;

bool Validation::step(std::size_t most_lines) {
  State& s = *s_;
  if (s.done) return false;
  for (std::size_t n = 0; n < most_lines; ++n) {
    if (!s.lines.next(s.line) || !s.checker->line(s.line)) {
      s.checker->finish(s.lines);
      s.done = true;
      return false;
    }
  }
  return true;
}

std::size_t Validation::offset() const { return s_->lines.offset(); }

void Validation::answer(std::string& out) const {
  const State& s = *s_;
  out = "{\"achados\": [";
  out += s.findings;
  out += "], \"linhas\": " + std::to_string(s.checker->lines()) + ", \"erros\": " + std::to_string(s.checker->errors()) +
         ", \"avisos\": " + std::to_string(s.checker->warnings()) + ", \"registros\": [";
  // The lines by record as the checker counted them, in the order they first came.
  bool first = true;
  for (const auto& [record, n] : s.checker->tally()) {
    out += first ? "" : ", ";
    first = false;
    out += "[";
    json_text(out, record);
    out += ", " + std::to_string(n) + "]";
  }
  out += "]}";
}

void validar(std::string_view bytes, bool utf8, std::string_view name, std::string& out) {
  Validation v(bytes, utf8, name);
  while (v.step(1 << 16)) {
  }
  v.answer(out);
}

}  // namespace web

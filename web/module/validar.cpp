// The module's checking of a whole file, through the same checker as `escriturador
// validar`, its findings written as `validar --json` writes them.
#include <chrono>
#include <string>
#include <string_view>

#include "check/check.hpp"
#include "session/session.hpp"
#include "web.hpp"

namespace web {

void validar(std::string_view bytes, bool utf8, std::string_view name, std::string& out) {
  esc::Session session;
  esc::Inicia_SIntegra(session, kTables);
  // One run reads the tables as they are when it starts, as the program does.
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  out = "{\"achados\": [";
  bool first = true;
  esc::Checker checker(session, {.utf8 = utf8}, [&](const esc::Finding& f) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"arquivo\": ";
    json_text(out, name);
    out += ", \"linha\": " + std::to_string(f.line) + ", \"coluna\": " + std::to_string(f.column) + ", \"registro\": ";
    json_text(out, f.record);
    out += ", \"campo\": ";
    json_text(out, f.field);
    out += ", \"mensagem\": ";
    json_text(out, f.message);
    out += ", \"regra\": ";
    json_text(out, f.rule != nullptr ? f.rule->id : std::string_view{});
    out += ", \"severidade\": ";
    json_text(out, esc::severity_name(f.severity));
    out += "}";
  });
  esc::LineReader lines = esc::LineReader::of_memory(bytes);
  esc::FileLine line;
  while (lines.next(line) && checker.line(line)) {
  }
  checker.finish(lines);
  out += "], \"linhas\": " + std::to_string(checker.lines()) + ", \"erros\": " + std::to_string(checker.errors()) +
         ", \"avisos\": " + std::to_string(checker.warnings()) + "}";
}

}  // namespace web

// The module's whole-file work: checking a file as `escriturador validar` does, reading
// it back into the input as `ler` does, and building one from the input as `gerar` does,
// each through the same core pieces as the program.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "escriturador.hpp"
#include "input/input.hpp"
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

namespace {

void input_findings(const std::vector<escriturador::Finding>& findings, std::string& out, bool& first) {
  for (const escriturador::Finding& f : findings) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"linha\": " + std::to_string(f.line) + ", \"registro\": ";
    json_text(out, f.record);
    out += ", \"severidade\": ";
    json_text(out, f.severity == escriturador::Severity::Error     ? "erro"
                   : f.severity == escriturador::Severity::Warning ? "aviso"
                                                                   : "nota");
    out += ", \"mensagem\": ";
    json_text(out, f.text);
    out += "}";
  }
}

}  // namespace

void gerar(std::string_view input, std::string& out) {
  escriturador::Session session(kTables);
  escriturador::SessionLines builder(session);
  escriturador::InputFile file(builder, {});
  std::vector<escriturador::Finding> findings;
  std::string written;
  std::size_t lines = 0;
  out = "{\"achados\": [";
  bool first = true;
  std::size_t number = 1;
  for (std::string_view rest = input; !rest.empty(); ++number) {
    std::size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    auto built = file.take(text, number, findings);
    input_findings(findings, out, first);
    findings.clear();
    if (built && file.errors() == 0) {
      written.append(built->line).append("\r\n");
      ++lines;
    }
  }
  auto closing = file.finish(findings);
  input_findings(findings, out, first);
  out += "], \"linhas\": ";
  if (file.errors() != 0) {
    out += "0, \"arquivo\": null}";
    return;
  }
  for (const auto& c : closing) {
    written.append(c.line).append("\r\n");
    ++lines;
  }
  out += std::to_string(lines) + ", \"arquivo\": ";
  json_bytes(out, written);
  out += "}";
}

}  // namespace web

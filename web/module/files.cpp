// The module's reading of a file back into the input, as `escriturador ler` does, and
// building one from the input, as `gerar` does, through the same core pieces as the
// program.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "escriturador.hpp"
#include "format/ansi.hpp"
#include "input/input.hpp"
#include "session/session.hpp"
#include "web.hpp"

namespace web {

namespace {

// Appends each finding as one JSON object; `first` is shared by the caller across calls, so the
// comma rule holds over findings from every line and from the end. Any severity other than Error
// or Warning is written as "nota".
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

// The file is built only if no line of the input has an error: lines already built stay in
// `written`, but an error anywhere drops the whole file and reports "linhas" 0.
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
  // Input lines are numbered from 1. A trailing newline ends the loop without passing an empty
  // last line, but empty lines between others still go to `take`.
  for (std::string_view rest = input; !rest.empty(); ++number) {
    std::size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    auto built = file.take(text, number, findings);
    input_findings(findings, out, first);
    findings.clear();
    // `errors()` counts the whole run, so after the first error no later line is appended.
    if (built && file.errors() == 0) {
      written.append(built->line).append("\r\n");
      ++lines;
    }
  }
  // `finish` may still add findings, and its closing lines are appended after every built line.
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

void ler(std::string_view bytes, bool utf8, std::string& out) {
  escriturador::FileToInput back;
  std::vector<escriturador::Finding> findings;
  std::string input, text;
  out = "{\"achados\": [";
  bool first = true;
  std::size_t number = 0;
  for (std::string_view line : split_lines(bytes)) {
    ++number;
    if (line.empty()) continue;
    text = utf8 ? esc::Utf8ToAnsi(line) : std::string(line);
    const auto outcome = back.take(text, number, findings);
    if (outcome == escriturador::FileToInput::Outcome::Unplaced)
      findings.push_back({.line = number, .text = "nenhum registro começa assim"});
    else if (outcome == escriturador::FileToInput::Outcome::Undecided)
      findings.push_back({.line = number, .text = "o registro não pode ser decidido entre os de mesmo tipo"});
    input_findings(findings, out, first);
    findings.clear();
    // Only a line read into the input adds its text; unplaced or undecided lines leave only a
    // finding.
    if (outcome == escriturador::FileToInput::Outcome::Read) input.append(back.text()).append("\n");
  }
  out += "], \"entrada\": ";
  json_text(out, input);
  out += "}";
}

}  // namespace web

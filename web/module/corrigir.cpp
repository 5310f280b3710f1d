// The module's repair of a whole file, through the same layer as `escriturador
// corrigir`: every change with its rule, before and after, and what only a person can
// decide; and the repaired file with some of the changes turned down.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "records/reader.hpp"
#include "repair/repair.hpp"
#include "session/session.hpp"
#include "web.hpp"

namespace web {

namespace {

void json_ansi(std::string& out, std::string_view ansi) { json_text(out, esc::AnsiToUtf8(ansi)); }

esc::Repair repair(std::string_view bytes, bool estrito) {
  esc::Session session;
  esc::Inicia_SIntegra(session, kTables);
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  return esc::corrigir(session, bytes, {.estrito = estrito});
}

// A change that can be turned down alone: a field, a whole line whose before and after
// are the line itself, a line taken out or written. Line ends changed throughout the
// file cannot (the page saves CR LF in every line), nor a line moved to its place.
bool revertible(const esc::Change& c, const std::vector<std::string>& lines) {
  if (c.more != 0) return false;
  if (c.output_line == 0) return c.input_line > 0;
  if (c.output_line > lines.size()) return false;
  if (!c.field.empty()) return true;
  return lines[c.output_line - 1] == c.after && c.before != c.after;
}

std::vector<std::string> lines_of(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::string_view line : split_lines(bytes)) lines.emplace_back(line);
  if (!bytes.empty() && bytes.back() == '\n' && !lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Puts `c`'s before back in the repaired lines.
void turn_down(const esc::Change& c, std::vector<std::string>& lines, std::vector<bool>& removed) {
  if (c.output_line == 0) {
    // A line taken out goes back where it stood in the input.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(c.input_line - 1, lines.size())), c.before);
    removed.insert(removed.begin() + static_cast<std::ptrdiff_t>(std::min(c.input_line - 1, removed.size())), false);
    return;
  }
  if (c.output_line > lines.size()) return;
  std::string& line = lines[c.output_line - 1];
  if (c.field.empty()) {
    if (c.before.empty() && c.input_line == 0) removed[c.output_line - 1] = true;  // a line the repair wrote
    else line = c.before;
    return;
  }
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(line, {}, candidates);
  if (placed == nullptr) return;
  const esc::Layout& layout = *placed->layout;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i].name != c.field) continue;
    const std::size_t at = esc::field_column(layout, i) - 1, width = esc::field_width(layout.fields[i]);
    if (line.size() < at + width) line.resize(at + width, ' ');
    std::string value = c.before;
    value.resize(width, ' ');
    line.replace(at, width, value);
    return;
  }
}

}  // namespace

void corrigir(std::string_view bytes, std::string_view turned_down, bool estrito, std::string& out) {
  esc::Repair r = repair(bytes, estrito);
  std::set<std::size_t> down;
  for (std::string_view rest = turned_down; !rest.empty();) {
    std::size_t end = rest.find(',');
    std::string_view n = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!n.empty()) down.insert(std::stoul(std::string(n)));
  }
  std::string repaired = r.bytes;
  const std::vector<std::string> output = lines_of(r.bytes);
  if (!down.empty()) {
    std::vector<std::string> lines = output;
    std::vector<bool> removed(lines.size(), false);
    // From the last change up, so that a line put back does not move those above it.
    for (std::size_t k = r.changes.size(); k-- > 0;)
      if (down.count(k) != 0 && revertible(r.changes[k], output)) turn_down(r.changes[k], lines, removed);
    repaired.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!removed[i]) repaired.append(lines[i]).append("\r\n");
  }
  out = "{\"arquivo\": ";
  json_bytes(out, repaired);
  out += ", \"recusado\": ";
  json_text(out, r.refused);
  out += ", \"erros\": " + std::to_string(r.errors) + ", \"avisos\": " + std::to_string(r.warnings) + ", \"mudancas\": [";
  for (std::size_t k = 0; k < r.changes.size(); ++k) {
    const esc::Change& c = r.changes[k];
    out += k == 0 ? "\n" : ",\n";
    out += "{\"indice\": " + std::to_string(k) + ", \"linha\": " + std::to_string(c.input_line) +
           ", \"linha_saida\": " + std::to_string(c.output_line) + ", \"mais\": " + std::to_string(c.more) +
           ", \"revertivel\": " + (revertible(c, output) ? "true" : "false") + ", \"correcao\": ";
    json_text(out, c.fix != nullptr ? c.fix->id : std::string_view{});
    out += ", \"regra\": ";
    json_text(out, c.fix != nullptr ? c.fix->rule : std::string_view{});
    out += ", \"o_que\": ";
    json_text(out, c.fix != nullptr ? c.fix->rewrites : std::string_view{});
    out += ", \"registro\": ";
    json_text(out, c.record);
    out += ", \"campo\": ";
    json_text(out, c.field);
    out += ", \"antes\": ";
    json_ansi(out, c.before);
    out += ", \"depois\": ";
    json_ansi(out, c.after);
    out += "}";
  }
  out += "], \"pendentes\": [";
  for (std::size_t k = 0; k < r.pending.size(); ++k) {
    const esc::Pending& p = r.pending[k];
    out += k == 0 ? "\n" : ",\n";
    out += "{\"linha\": " + std::to_string(p.input_line) + ", \"linha_saida\": " + std::to_string(p.finding.line) +
           ", \"coluna\": " + std::to_string(p.finding.column) + ", \"regra\": ";
    json_text(out, p.finding.rule != nullptr ? p.finding.rule->id : std::string_view{});
    out += ", \"severidade\": ";
    json_text(out, esc::severity_name(p.finding.severity));
    out += ", \"registro\": ";
    json_text(out, p.finding.record);
    out += ", \"campo\": ";
    json_text(out, p.finding.field);
    out += ", \"mensagem\": ";
    json_text(out, p.finding.message);
    out += ", \"valor\": ";
    json_ansi(out, p.value);
    out += ", \"decidir\": ";
    json_text(out, p.decide);
    out += "}";
  }
  out += "]}";
}

}  // namespace web

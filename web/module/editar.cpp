// Editing a file in the page: a field typed by a person read as `gerar` reads it, the
// line built again by its record's builder in a session opened by the file's own record
// 10 (or E00), and record 90 made by the library from the lines' counts.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "escriturador.hpp"
#include "format/ansi.hpp"
#include "input/input.hpp"
#include "input/rules.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"
#include "records/totals.hpp"
#include "session/session.hpp"
#include "web.hpp"

namespace web {

namespace {

bool is_head(const esc::Layout& layout) { return layout.type == "10" || layout.type == "E00"; }

void json_line(std::string& out, std::string_view line) {
  out += "{\"linha\": ";
  json_bytes(out, line);
  out += "}";
}

void json_error(std::string& out, std::string_view utf8) {
  out = "{\"erro\": ";
  json_text(out, utf8);
  out += "}";
}

// A session opened as the file's record 10 (or E00) leaves it, so that a line is judged
// against the file's taxpayer and period; the reason when that record is refused.
std::string open_session(esc::Session& session, std::string_view head, std::string_view uf) {
  esc::Inicia_SIntegra(session, kTables);
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  if (head.empty()) return {};
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(head, uf, candidates);
  if (placed == nullptr || !is_head(*placed->layout)) return {};
  std::vector<std::string> args = esc::read_arguments(*placed->layout, head);
  std::vector<std::string_view> views(args.begin(), args.end());
  esc::Built built = esc::build(session, *placed->layout, views);
  if (built.accepted) return {};
  return "o registro " + std::string(placed->layout->type) + " do arquivo é recusado (" +
         esc::AnsiToUtf8(built.text) + "): corrija-o antes";
}

// The line of `named` from its arguments, built in a session of the file's head line;
// the line itself when it is that head.
void build_line(const esc::NamedLayout& named, std::span<const std::string> args, std::string_view head,
                std::string_view uf, std::string& out) {
  esc::Session session;
  if (std::string why = open_session(session, is_head(*named.layout) ? std::string_view{} : head, uf); !why.empty())
    return json_error(out, why);
  std::vector<std::string_view> views(args.begin(), args.end());
  esc::Built built = esc::build(session, *named.layout, views);
  if (!built.accepted) return json_error(out, esc::AnsiToUtf8(built.text));
  out.clear();
  json_line(out, built.text);
}

}  // namespace

void editar(std::string_view line, std::string_view head, std::string_view uf, std::size_t index,
            std::string_view typed_utf8, std::string& out) {
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(line, uf, candidates);
  if (placed == nullptr) return json_error(out, "nenhum registro começa assim");
  const esc::Layout& layout = *placed->layout;
  if (index >= layout.fields.size()) return json_error(out, "campo desconhecido");
  const esc::Field& field = layout.fields[index];
  if (field.arg == 0 || field.source != esc::Source::Argument)
    return json_error(out, "o campo " + std::string(field.name) + " é escrito pela biblioteca");
  // Typed as in the input of gerar: dd/mm/aaaa, 8.460,00, 11.222.333/0001-81.
  escriturador::Reading reading = escriturador::read_field(field, esc::Utf8ToAnsi(typed_utf8));
  if (!reading.problem.empty()) return json_error(out, reading.problem);
  std::vector<std::string> args = esc::read_arguments(layout, line);
  args.resize(esc::arguments(layout));
  args[field.arg - 1] = reading.value;
  build_line(*placed, args, head, uf, out);
  if (!reading.warning.empty() && out.starts_with("{\"linha\"")) {
    out.pop_back();
    out += ", \"aviso\": ";
    json_text(out, reading.warning);
    out += "}";
  }
}

void construir(std::string_view record, std::string_view head, std::string_view uf, std::string_view fields_utf8,
               std::string& out) {
  const esc::NamedLayout* named = escriturador::find_record(record);
  if (named == nullptr) return json_error(out, "registro desconhecido: " + std::string(record));
  const esc::Layout& layout = *named->layout;
  std::vector<std::string> args(esc::arguments(layout));
  std::vector<std::string> warnings;
  std::size_t arg = 0;
  // The typed fields in argument order, separated by the unit separator (0x1F).
  for (std::string_view rest = fields_utf8; arg < args.size(); ++arg) {
    std::size_t end = rest.find('\x1f');
    std::string_view typed = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const esc::Field* field = esc::field_of_argument(layout, arg + 1);
    if (field == nullptr || field->source != esc::Source::Argument) continue;
    escriturador::Reading reading = escriturador::read_field(*field, esc::Utf8ToAnsi(typed));
    if (!reading.problem.empty()) return json_error(out, reading.problem);
    if (!reading.warning.empty()) warnings.push_back(reading.warning);
    args[arg] = reading.value;
  }
  build_line(*named, args, head, uf, out);
  if (!warnings.empty() && out.starts_with("{\"linha\"")) {
    std::string all;
    for (const std::string& w : warnings) all += (all.empty() ? "" : "; ") + w;
    out.pop_back();
    out += ", \"aviso\": ";
    json_text(out, all);
    out += "}";
  }
}

void registro90(std::string_view head, std::string_view uf, std::span<const std::int32_t> counts, std::string& out) {
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(head, uf, candidates);
  if (placed == nullptr || placed->layout->type != "10") {
    out = "{\"linhas\": null}";
    return;
  }
  esc::Session session;
  if (std::string why = open_session(session, head, uf); !why.empty()) return json_error(out, why);
  for (std::size_t c = 0; c < counts.size() && c < session.counters.size(); ++c) session.counters[c] = counts[c];
  out = "{\"linhas\": [";
  for (std::int32_t i = 0;; ++i) {
    esc::Built built = esc::Registro90(session, i);
    if (!built.accepted) {
      if (i == 0) return json_error(out, esc::AnsiToUtf8(built.text));
      break;
    }
    if (i > 0) out += ", ";
    json_bytes(out, built.text);
  }
  out += "]}";
}

void tipo(std::string_view line, std::string_view uf, std::string& out) {
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(line, uf, candidates);
  out = "{\"registro\": ";
  if (placed == nullptr) {
    // Record 90 has no field table: the library writes it from the counts alone.
    out += line.starts_with("90") ? "\"90\"" : "null";
    out += ", \"contador\": -1, \"cabeca\": false}";
    return;
  }
  json_text(out, placed->layout->type);
  out += ", \"contador\": " + std::to_string(counter_of(*placed->layout)) +
         ", \"cabeca\": " + (is_head(*placed->layout) ? "true" : "false") + "}";
}

int counter_of(const esc::Layout& layout) {
  // Records 10 and 11 are record 90's fixed lines, not counted by type.
  if (layout.counter == esc::Counter::None || layout.type == "10" || layout.type == "11") return -1;
  return static_cast<int>(layout.counter);
}

void registros(std::string& out) {
  out = "{\"registros\": [";
  bool first = true;
  for (const esc::NamedLayout* named : escriturador::records_in_file_order()) {
    const esc::Layout& layout = *named->layout;
    // Record 90 is made by the library from the counts, never typed.
    if (layout.type == "90") continue;
    out += first ? "" : ", ";
    first = false;
    out += "{\"registro\": ";
    json_text(out, escriturador::record_name(*named));
    out += ", \"familia\": ";
    json_text(out, escriturador::family_of(*named));
    out += ", \"campos\": [";
    for (std::size_t arg = 1; arg <= esc::arguments(layout); ++arg) {
      if (arg > 1) out += ", ";
      const esc::Field* field = esc::field_of_argument(layout, arg);
      if (field == nullptr) {
        out += "null";
        continue;
      }
      field_json(*field, out);
    }
    out += "]}";
  }
  out += "]}";
}

// The name, width and typed form of a field, for its entry in the page.
void field_json(const esc::Field& field, std::string& out) {
  const escriturador::FieldInfo info = escriturador::field_info(field);
  out += "{\"nome\": ";
  json_text(out, field.name);
  out += ", \"argumento\": " + std::to_string(field.arg) + ", \"largura\": " + std::to_string(info.width) +
         ", \"tipo\": ";
  json_text(out, info.kind == escriturador::FieldKind::Amount    ? "valor"
                 : info.kind == escriturador::FieldKind::Integer ? "inteiro"
                 : info.kind == escriturador::FieldKind::Digits  ? "digitos"
                 : info.kind == escriturador::FieldKind::Date    ? "data"
                                                                 : "texto");
  out += ", \"decimais\": " + std::to_string(info.kind == escriturador::FieldKind::Amount ? info.decimals : 0);
  out += ", \"editavel\": ";
  out += field.arg != 0 && !info.from_session ? "true" : "false";
  out += ", \"dica\": ";
  json_text(out, escriturador::describe_form(field));
  out += "}";
}

}  // namespace web

// The web page's module: the core compiled to WebAssembly, and the few C functions the
// page's script calls. Each takes bytes the script copied into the module's memory and
// leaves its answer, a JSON text in UTF-8, in one buffer read through web_resultado()
// and web_tamanho() until the next call. The page is one file at a time on one thread,
// so that buffer is the module's only state besides the reference tables in its file
// system (/tabelas, embedded at link time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "input/input.hpp"
#include "records/catalog.hpp"
#include "records/engine.hpp"
#include "records/reader.hpp"
#include "web.hpp"

namespace web {

namespace {

// Quotes `s`, escaping the quote, the backslash, control bytes and bytes from `from_byte`.
void quote(std::string& out, std::string_view s, unsigned from_byte) {
  out.push_back('"');
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20 || b >= from_byte) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", b);
      out += buffer;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

void json_text(std::string& out, std::string_view utf8) { quote(out, utf8, 0x100); }
void json_bytes(std::string& out, std::string_view bytes) { quote(out, bytes, 0x80); }

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace web

namespace {

std::string answer;
std::unique_ptr<web::Validation> validation;  // a check in steps, between its calls

using web::json_text;
using web::split_lines;

// JSON string of Windows-1252 text, as the person reads it.
void json_ansi(std::string& out, std::string_view ansi) { json_text(out, esc::AnsiToUtf8(ansi)); }

const char* form_name(const esc::Field& f) {
  switch (f.form) {
    case esc::Form::Text: return "texto";
    case esc::Form::Number: return f.decimals > 0 ? "valor" : "número";
    case esc::Form::Date: return "data";
    case esc::Form::InscEst: return "inscrição estadual";
    case esc::Form::Filler: return "brancos";
    case esc::Form::Literal: return "fixo";
    case esc::Form::TextOrNumber: return "texto ou número";
  }
  return "";
}

// A field's value as a person reads it: a date as dd/mm/aaaa (its argument is ddmmaaaa),
// an amount with its decimal comma as the input takes it; other values as they stand.
std::string as_read(const esc::Field& f, const std::string& arg) {
  if (f.form == esc::Form::Date && arg.size() == 8 && arg.find_first_not_of("0123456789") == std::string::npos)
    return arg.substr(0, 2) + "/" + arg.substr(2, 2) + "/" + arg.substr(4);
  if (f.form == esc::Form::Number && f.decimals > 0) return escriturador::amount_text(arg, f.decimals);
  return arg;
}

// The state of record 10 (its UF), which tells apart the states' forms of a record.
std::string_view taxpayer_uf(std::span<const std::string_view> lines) {
  std::vector<const esc::NamedLayout*> candidates;
  for (std::string_view line : lines) {
    const esc::NamedLayout* placed = esc::place_line(line, {}, candidates);
    if (placed == nullptr || placed->builder != "Registro10") continue;
    for (std::size_t i = 0; i < placed->layout->fields.size(); ++i)
      if (placed->layout->fields[i].name == "Unidade da Federação")
        return esc::field_text(*placed->layout, i, line);
  }
  return {};
}

}  // namespace

extern "C" {

const char* web_resultado() { return answer.data(); }
std::size_t web_tamanho() { return answer.size(); }

// Line `line` (Windows-1252, no line break) laid out by the table of the record that
// writes it: {"construtor", "registro", "campos": [{"nome", "coluna", "largura",
// "forma", "escrito", "lido"}]}, or {"construtor": null} when no record starts so. `uf`
// is the state of the file's record 10 (or empty).
int web_campos(const char* line_bytes, std::size_t size, const char* uf) {
  std::string_view line(line_bytes, size);
  std::vector<const esc::NamedLayout*> candidates;
  const esc::NamedLayout* placed = esc::place_line(line, uf == nullptr ? "" : uf, candidates);
  answer = "{\"construtor\": ";
  if (placed == nullptr) {
    answer += "null}";
    return 0;
  }
  const esc::Layout& layout = *placed->layout;
  json_text(answer, placed->builder);
  answer += ", \"registro\": ";
  json_text(answer, layout.type);
  answer += ", \"comprimento\": " + std::to_string(layout.length) +
            ", \"contador\": " + std::to_string(web::counter_of(layout)) + ", \"campos\": [";
  std::vector<std::string> args = esc::read_arguments(layout, line);
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const esc::Field& f = layout.fields[i];
    if (i > 0) answer += ", ";
    web::field_json(f, answer);
    answer.pop_back();
    answer += ", \"coluna\": " + std::to_string(esc::field_column(layout, i)) +
              ", \"largura\": " + std::to_string(esc::field_width(f)) + ", \"forma\": ";
    json_text(answer, form_name(f));
    answer += ", \"decimais\": " + std::to_string(f.form == esc::Form::Number ? f.decimals : 0);
    answer += ", \"escrito\": ";
    json_ansi(answer, esc::field_text(layout, i, line));
    answer += ", \"lido\": ";
    if (f.arg == 0 || f.arg > args.size()) {
      answer += "null";
    } else {
      json_ansi(answer, as_read(f, args[f.arg - 1]));
    }
    answer += "}";
  }
  answer += "]}";
  return 0;
}

// From record 50 the invoices by day (entries, exits) and the totals by CFOP, and what
// record 90 counts: {"dias": {"aaaammdd": {"entradas", "saidas", "linhas"}}, "cfop":
// {"5102": digits}, "uf": "SP", "contadores": [n by counter]}. Amounts are the digit
// strings of their fields, with the field's implied decimals in "decimais". The lines
// by record are the checker's (web_validar), never counted twice.
int web_resumo(const char* bytes, std::size_t size) {
  std::vector<std::string_view> lines = split_lines({bytes, size});
  std::string_view uf = taxpayer_uf(lines);
  std::vector<std::int32_t> counters(static_cast<std::size_t>(esc::Counter::kCount));
  struct Day {
    std::uint64_t entries = 0, exits = 0;
    std::size_t lines = 0;
  };
  std::map<std::string, Day> days;
  std::map<std::string, std::uint64_t> cfops;
  int decimals = 0;
  std::vector<const esc::NamedLayout*> candidates;
  for (std::string_view line : lines) {
    const esc::NamedLayout* placed = esc::place_line(line, uf, candidates);
    if (placed == nullptr) continue;
    const esc::Layout& layout = *placed->layout;
    if (int c = web::counter_of(layout); c >= 0) ++counters[static_cast<std::size_t>(c)];
    if (placed->builder != "Registro50" || line.size() != layout.length) continue;
    std::string_view date, cfop, value;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const esc::Field& f = layout.fields[i];
      if (f.form == esc::Form::Date) date = esc::field_text(layout, i, line);
      if (f.name == "CFOP") cfop = esc::field_text(layout, i, line);
      if (f.name == "Valor Total") {
        value = esc::field_text(layout, i, line);
        decimals = f.decimals;
      }
    }
    if (value.find_first_not_of("0123456789") != std::string_view::npos || cfop.empty()) continue;
    std::uint64_t amount = value.empty() ? 0 : std::stoull(std::string(value));
    cfops[std::string(cfop)] += amount;
    Day& day = days[std::string(date)];
    ++day.lines;
    // CFOP 1, 2 and 3 are entries; 5, 6 and 7 exits.
    (cfop[0] < '5' ? day.entries : day.exits) += amount;
  }
  answer = "{\"uf\": ";
  json_ansi(answer, uf);
  answer += ", \"decimais\": " + std::to_string(decimals) + ", \"contadores\": [";
  for (std::size_t c = 0; c < counters.size(); ++c) answer += (c > 0 ? ", " : "") + std::to_string(counters[c]);
  answer += "], \"dias\": {";
  bool first = true;
  for (const auto& [date, d] : days) {
    if (!first) answer += ", ";
    first = false;
    json_ansi(answer, date);
    answer += ": {\"entradas\": " + std::to_string(d.entries) + ", \"saidas\": " + std::to_string(d.exits) +
              ", \"linhas\": " + std::to_string(d.lines) + "}";
  }
  answer += "}, \"cfop\": {";
  first = true;
  for (const auto& [cfop, total] : cfops) {
    if (!first) answer += ", ";
    first = false;
    json_ansi(answer, cfop);
    answer += ": " + std::to_string(total);
  }
  answer += "}}";
  return 0;
}

}  // extern "C"

extern "C" {

// The whole file `bytes` checked as `escriturador validar` checks it (Windows-1252, or
// UTF-8 when `utf8`), its findings naming the file `name` (UTF-8).
int web_validar(const char* bytes, std::size_t size, int utf8, const char* name) {
  web::validar({bytes, size}, utf8 != 0, name == nullptr ? "" : name, answer);
  return 0;
}

// The same check in steps, for the page's worker: begun over `bytes` (kept by the
// caller until the end), taken `lines` lines at a time (1 while lines remain),
// web_verificar_lido() bytes read so far, and web_verificar_fim() leaving the answer.
int web_verificar_inicio(const char* bytes, std::size_t size, int utf8, const char* name) {
  validation = std::make_unique<web::Validation>(std::string_view(bytes, size), utf8 != 0,
                                                 name == nullptr ? "" : name);
  return 0;
}
int web_verificar_passo(int lines) {
  return validation && validation->step(static_cast<std::size_t>(lines > 0 ? lines : 1)) ? 1 : 0;
}
double web_verificar_lido() { return validation ? static_cast<double>(validation->offset()) : 0; }
int web_verificar_fim() {
  if (!validation) return -1;
  validation->answer(answer);
  validation.reset();
  return 0;
}

// Field `index` of `line` typed anew as `typed` (UTF-8), the line built again in a
// session of the file's `head` line (record 10 or E00) of state `uf`.
int web_editar(const char* line, std::size_t size, const char* head, std::size_t head_size, const char* uf, int index,
               const char* typed) {
  web::editar({line, size}, {head, head_size}, uf == nullptr ? "" : uf, static_cast<std::size_t>(index < 0 ? 0 : index),
              typed == nullptr ? "" : typed, answer);
  return 0;
}

// A new line of `record` ("50") from its fields typed in argument order, each ended by 0x1F.
int web_construir(const char* record, const char* head, std::size_t head_size, const char* uf, const char* fields) {
  web::construir(record == nullptr ? "" : record, {head, head_size}, uf == nullptr ? "" : uf,
                 fields == nullptr ? "" : fields, answer);
  return 0;
}

// Record 90 of a file of record 10 `head` whose lines count `counts[n]` by counter.
int web_registro90(const char* head, std::size_t head_size, const char* uf, const std::int32_t* counts,
                   std::size_t n) {
  web::registro90({head, head_size}, uf == nullptr ? "" : uf, {counts, n}, answer);
  return 0;
}

int web_tipo(const char* line, std::size_t size, const char* uf) {
  web::tipo({line, size}, uf == nullptr ? "" : uf, answer);
  return 0;
}

// The repair of the file `bytes` (Windows-1252), the changes numbered in `turned_down`
// ("2,5") left out; `estrito` as `corrigir --estrito`.
int web_corrigir(const char* bytes, std::size_t size, const char* turned_down, int estrito) {
  web::corrigir({bytes, size}, turned_down == nullptr ? "" : turned_down, estrito != 0, answer);
  return 0;
}

int web_registros() {
  web::registros(answer);
  return 0;
}

// The file built from the pipe-delimited input `input` (UTF-8), as `escriturador gerar`
// builds it.
int web_gerar(const char* input, std::size_t size) {
  web::gerar({input, size}, answer);
  return 0;
}

// The file `bytes` (Windows-1252, or UTF-8 when `utf8`) read back into the input of
// gerar, as `escriturador ler` reads it: {"entrada", "achados"}.
int web_ler(const char* bytes, std::size_t size, int utf8) {
  web::ler({bytes, size}, utf8 != 0, answer);
  return 0;
}

}  // extern "C"

// The engine of the checker and the rules of the single line: each line is read once,
// placed by its layout, cut into its fields once, judged by its layout and by the
// library's checks, and handed to each family of whole-file rules.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "check/check.hpp"
#include "check/conveyances.hpp"
#include "check/electronic.hpp"
#include "check/file.hpp"
#include "check/invoices.hpp"
#include "check/period.hpp"
#include "check/printers.hpp"
#include "check/products.hpp"
#include "check/sources.hpp"
#include "check/totals.hpp"
#include "format/ansi.hpp"
#include "records/catalog.hpp"
#include "records/engine.hpp"
#include "records/reader.hpp"

namespace esc {

namespace checking {
namespace {

constexpr Rule kRules[] = {
    {"ARQUIVO", "todos", Severity::Erro,
     "o arquivo é um arquivo do SINTEGRA ou um arquivo eletrônico de ECF: linhas de texto, não vazio", kConvenio},
    {"LINHA", "todos", Severity::Erro, "cada linha tem o tamanho do seu registro (126 no SINTEGRA), sem linhas em branco",
     kGuia},
    {"CRLF", "todos", Severity::Erro, "cada linha termina em CR LF, a última também", kGuia},
    {"TEXTO", "todos", Severity::Erro, "só caracteres de texto de Windows-1252, sem caracteres de controle", kConvenio},
    {"TIPO", "todos", Severity::Erro, "cada linha começa pelo tipo de um registro conhecido", kConvenio},
    {"FORMA", "todos", Severity::Erro,
     "campos numéricos só com algarismos, alinhados à direita com zeros; alfanuméricos alinhados à esquerda; datas "
     "AAAAMMDD que existem; brancos em branco",
     kConvenio},
    {"CAMPO", "todos", Severity::Erro,
     "CNPJ/CPF, inscrição estadual pela UF, CFOP, códigos, datas no período do registro 10 e demais verificações "
     "campo a campo, como a biblioteca as faz ao escrever o registro",
     kOwn},
    {"ESCRITA", "todos", Severity::Aviso,
     "(só com --estrito) o campo difere de como o Escriturador o escreveria, sem ser um erro de leiaute", kOwn},
    {"ORDEM", "todos", Severity::Erro, "os registros seguem a ordem crescente dos tipos", kGuia},
};

constexpr std::string_view kDigestType = "EAD";
constexpr std::string_view kTotalsType = "90";
constexpr std::string_view kUnplaced = "?";
constexpr std::size_t kDateWidth = 8;  // of the scratch for a date turned back, per field
constexpr std::size_t kMemoSlots = 64;

// A Windows-1252 line that reads as UTF-8 with accented letters: a file given without --utf8.
std::string utf8_hint(std::string_view line) {
  bool high = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return high && is_utf8(line) ? " (o arquivo parece estar em UTF-8: use --utf8)" : "";
}

std::string form_words(const Field& f) {
  switch (f.form) {
    case Form::Number: return "só algarismos, alinhados à direita com zeros";
    case Form::Date: return "data AAAAMMDD";
    case Form::InscEst: return "letras e algarismos, ou ISENTO, alinhados à esquerda";
    case Form::Text:
    case Form::TextOrNumber: return "texto alinhado à esquerda, completado com espaços";
    case Form::Filler: return "espaços";
    case Form::Literal: return "\"" + std::string(f.word) + "\"";
  }
  return {};
}

// The sorting rank of a record type: 60R after the 60M group and 61R after 61.
int rank_of(std::string_view type) {
  int number = 0;
  for (char c : type.substr(type.starts_with("E") ? 1 : 0, 2)) number = number * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  return number * 10 + (type == "60R" || type == "61R" ? 1 : 0);
}

// What decides a line's layout: its first bytes (the longest type literal), its length
// and record 10's UF.
using Prefix = std::array<std::uint64_t, 2>;
// Masks keeping the first 0 to 16 bytes of a Prefix.
// Made by copying bytes, as prefix_of fills a Prefix, so that they hold on any byte order.
const std::array<Prefix, sizeof(Prefix) + 1> kPrefixMasks = [] {
  std::array<Prefix, sizeof(Prefix) + 1> masks{};
  for (std::size_t size = 0; size <= sizeof(Prefix); ++size) {
    std::array<unsigned char, sizeof(Prefix)> bytes{};
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0xFF;
    std::memcpy(masks[size].data(), bytes.data(), sizeof(Prefix));
  }
  return masks;
}();

Prefix prefix_of(std::string_view line, std::size_t n) {
  Prefix p{};
  const std::size_t size = std::min({line.size(), n, sizeof p});
  if (line.size() < sizeof p) {
    std::memcpy(p.data(), line.data(), size);
    return p;
  }
  // The whole width at once, the bytes past `size` then cleared.
  std::memcpy(p.data(), line.data(), sizeof p);
  p[0] &= kPrefixMasks[size][0];
  p[1] &= kPrefixMasks[size][1];
  return p;
}

std::size_t most_fields() {
  std::size_t n = 0;
  for (const NamedLayout& l : all_layouts()) n = std::max(n, l.layout->fields.size());
  return n;
}

// What a layout asks of the bytes of its line, read from its field table once: the
// bytes that must be digits (its number and date fields), as words to be compared eight
// bytes at a time, and the fields whose form is judged one by one.
struct Shape {
  // 0xFF at each byte that must be a digit: a word for each eight bytes of the line, then
  // one for its last eight bytes when the length is not a multiple of eight.
  std::vector<std::uint64_t> digits;
  std::vector<std::uint8_t> others;  // every field but the number fields
  // Where each field starts in the line and its width.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> cuts;
  int rank = 0;  // of the record's type, for the order of the records
  // Whether a line of this layout built by a library of the same build has been judged.
  bool judged_once = false;
};

Shape shape_of(const Layout& layout) {
  Shape shape;
  shape.rank = rank_of(layout.type);
  std::vector<unsigned char> must(layout.length, 0);
  std::size_t at = layout.type.size();
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const Field& f = layout.fields[i];
    const std::size_t width = field_width(f);
    const bool number = f.form == Form::Number && !f.layout_text && width > 0;
    if (number || f.form == Form::Date)
      std::fill_n(must.begin() + static_cast<std::ptrdiff_t>(std::min(at, must.size())),
                  std::min(width, must.size() - std::min(at, must.size())), 0xFF);
    if (!number) shape.others.push_back(static_cast<std::uint8_t>(i));
    shape.cuts.emplace_back(static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(width));
    at += width;
  }
  // Whole words, then the last eight bytes when the length is not a multiple of eight.
  if (at != layout.length) {
    Shape plain;  // judged field by field
    plain.rank = shape.rank;
    return plain;
  }
  if (layout.length < 8) {
    shape.digits.clear();
    shape.others.clear();
    return shape;
  }
  auto word = [&](std::size_t from) {
    std::uint64_t w;
    std::memcpy(&w, must.data() + from, sizeof w);
    return w;
  };
  for (std::size_t from = 0; from + 8 <= must.size(); from += 8) shape.digits.push_back(word(from));
  if (must.size() % 8 != 0) shape.digits.push_back(word(must.size() - 8));
  return shape;
}

// The bytes `shape` asks to be digits are. Each such byte XOR '0' is 0 to 9 for a digit:
// nothing in its high half, and adding 6 leaves it so. The other bytes are masked to 0
// first, so no sum carries out of a byte but from a byte already found wrong.
bool digits_in_place(std::string_view line, const Shape& shape) {
  constexpr std::uint64_t kHalves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kThrees = 0x3030303030303030ull;
  constexpr std::uint64_t kSixes = 0x0606060606060606ull;
  const auto fault = [&](std::size_t from, std::uint64_t must) {
    std::uint64_t w;
    std::memcpy(&w, line.data() + from, sizeof w);
    const std::uint64_t m = (w ^ kThrees) & must;
    return (m + kSixes) | m;
  };
  const std::uint64_t* must = shape.digits.data();
  const std::size_t whole = line.size() / 8;
  std::uint64_t any = 0;
  for (std::size_t k = 0; k < whole; ++k) any |= fault(k * 8, must[k]);
  if (line.size() % 8 != 0) any |= fault(line.size() - 8, must[whole]);
  return (any & kHalves) == 0;
}

}  // namespace

std::span<const Rule> line_rules() { return kRules; }

}  // namespace checking

using namespace checking;

struct Checker::State {
  State(Session& s, CheckOptions o, Sink k)
      : file(s, o, std::move(k)),
        period(file),
        totals(file),
        invoices(file),
        products(file),
        conveyances(file),
        printers(file),
        electronic(file),
        fields(most_fields()),
        args(most_fields()),
        dates(most_fields() * kDateWidth),
        explained(most_fields()),
        tally_slot(all_layouts().size(), -1) {
    decoded.text.reserve(LineReader::kKeptBytes);
    shapes.reserve(all_layouts().size());
    for (const NamedLayout& l : all_layouts()) shapes.push_back(shape_of(*l.layout));
    for (const NamedLayout& l : all_layouts()) {
      const std::string_view type = l.layout->type;
      if (type.size() > sizeof(Prefix) || type.size() < 2) memo_off = true;
      if (type.size() < 2) continue;
      auto at = std::find_if(type_lengths.begin(), type_lengths.end(),
                             [&](const auto& t) { return t.first == type.substr(0, 2); });
      if (at == type_lengths.end()) type_lengths.emplace_back(type.substr(0, 2), type.size());
      else at->second = std::max(at->second, type.size());
    }
  }

  FileState file;
  Period period;
  Totals totals;
  Invoices invoices;
  Products products;
  Conveyances conveyances;
  Printers printers;
  Electronic electronic;

  // Scratch storage kept from line to line.
  std::vector<const NamedLayout*> candidates;
  Decoded decoded;
  std::vector<std::string_view> fields;  // of the line, by the layout's field table
  static constexpr std::size_t kNoLayout = ~std::size_t{0};
  std::size_t cut_index = kNoLayout;     // the layout `fields` were cut by
  const char* cut_at = nullptr;          // and where that line stood
  std::vector<std::string_view> args;    // as the builder takes them
  std::vector<char> dates;               // dates turned back, kDateWidth bytes a field
  std::vector<char> explained;           // fields with a finding on this line
  std::vector<Shape> shapes;             // by layout index

  // The layouts the last lines were placed by.
  struct Memo {
    Prefix prefix{};
    std::size_t size = 0;
    const NamedLayout* named = nullptr;
  };
  std::array<Memo, kMemoSlots> memo{};
  struct Last {
    std::array<char, 2> start{};  // the first two characters of the line
    std::size_t length = 0;       // of the bytes that decide, as in type_lengths
    Memo memo;                    // where the line was placed
  } last;
  bool memo_off = false;
  std::string memo_uf;
  // The longest type literal of the layouts by the first two characters of their type:
  // the bytes of a line that decide its layout, with its length and record 10's UF.
  std::vector<std::pair<std::string_view, std::size_t>> type_lengths;

  // Lines read by record, as tallied; the same names as they stand in the file.
  std::vector<std::pair<std::string, std::size_t>> tally;
  std::vector<std::string> tally_raw;
  std::vector<std::int32_t> tally_slot;  // by layout index

  std::size_t lf_only = 0;  // lines ended by LF without CR
  std::size_t first_lf_only = 0;
  std::size_t after_closing = 0;

  struct Order {
    std::size_t line = 0;
    int rank = -1;
    std::string_view record;
  };
  Order previous;    // the last record line
  int highest = -1;  // the highest rank before it
  Order highest_at;  // where that rank began

  bool same_build() const { return file.options.library_built && file.options.same_build; }
  // What text_fault or decode_line found wrong in line `n`'s text, said once.
  void text_finding(std::size_t n) {
    if (!decoded.problem.empty()) file.add(n, decoded.column, "TEXTO", "", "", std::exchange(decoded.problem, {}));
  }
  const NamedLayout* place(std::string_view line);
  void count(std::string_view raw, std::string_view name);
  void count(std::size_t layout);
  bool take(const FileLine& read);
  void record_line(std::size_t n, std::string_view line, const NamedLayout& named);
  void ascending(std::size_t n, int rank, std::string_view record);
  void layout_findings(const Placed& line);
  void library_findings(const Placed& line, bool head);
  void late();
  void finish(bool stopped);
};

const NamedLayout* Checker::State::place(std::string_view line) {
  if (memo_off) return place_line(line, file.uf, candidates);
  if (memo_uf != file.uf) {
    memo = {};
    memo_uf = file.uf;
    last = {};
  }
  if (line.size() < 2) return place_line(line, file.uf, candidates);
  // Most lines are of the record of the line before: the same first two characters, so
  // the same bytes decide.
  std::size_t n = 0;
  if (last.memo.named != nullptr && line[0] == last.start[0] && line[1] == last.start[1]) {
    n = last.length;
    const Prefix prefix = prefix_of(line, n);
    if (prefix == last.memo.prefix && line.size() == last.memo.size) return last.memo.named;
  } else {
    for (const auto& [start, length] : type_lengths)
      if (start[0] == line[0] && start[1] == line[1]) {
        n = length;
        break;
      }
  }
  if (n == 0) return place_line(line, file.uf, candidates);
  const Prefix prefix = prefix_of(line, n);
  Memo& m = memo[hash_bytes(prefix.data(), sizeof prefix) % kMemoSlots];
  if (m.named == nullptr || m.prefix != prefix || m.size != line.size()) {
    const NamedLayout* named = place_line(line, file.uf, candidates);
    if (named == nullptr) return nullptr;
    m = {prefix, line.size(), named};
  }
  last = {{line[0], line[1]}, n, m};
  return m.named;
}

void Checker::State::count(std::string_view raw, std::string_view name) {
  for (std::size_t i = 0; i < tally_raw.size(); ++i)
    if (tally_raw[i] == raw) return void(++tally[i].second);
  tally_raw.emplace_back(raw);
  tally.emplace_back(std::string(name), 1);
}

void Checker::State::count(std::size_t layout) {
  std::int32_t& slot = tally_slot[layout];
  if (slot < 0) {
    const std::string_view name = record_name(all_layouts()[layout]);
    count(name, name);
    slot = static_cast<std::int32_t>(std::find(tally_raw.begin(), tally_raw.end(), name) - tally_raw.begin());
    return;
  }
  ++tally[static_cast<std::size_t>(slot)].second;
}

void Checker::State::ascending(std::size_t n, int rank, std::string_view record) {
  const Order current{n, rank, record};
  if (previous.line != 0 && current.rank < previous.rank) {
    const std::string r(record);
    if (current.rank >= highest) {
      // The line before went ahead of its place: this line follows the ones before it.
      file.add(previous.line, 1, "ORDEM", previous.record, "",
               "fora de ordem: o registro " + std::string(previous.record) + " vem antes do registro " + r + " (linha " +
                   std::to_string(n) + "); os registros seguem a ordem crescente dos tipos");
      previous = current;
      return;
    }
    file.add(n, 1, "ORDEM", record, "",
             "fora de ordem: o registro " + r + " vem depois do registro " + std::string(highest_at.record) + " (linha " +
                 std::to_string(highest_at.line) + "); os registros seguem a ordem crescente dos tipos");
    return;  // the order goes on from the lines in place
  }
  if (previous.line != 0 && previous.rank > highest) {
    highest = previous.rank;
    highest_at = previous;
  }
  previous = current;
}

bool Checker::State::take(const FileLine& read) {
  file.lines = read.number;
  const std::size_t n = read.number;
  if (read.ended && !read.crlf && lf_only++ == 0) first_lf_only = n;
  if (read.length == 0) {
    file.add(n, 1, "LINHA", "", "", "linha em branco");
    return true;
  }
  // A Windows-1252 line is its own text: only whether it is text is asked of it (of a
  // line of a library of the same build, once it is placed).
  if (file.options.utf8) decode_line(read.text, true, decoded);
  else if (!same_build()) text_fault(read.text, decoded);
  const std::string_view line = file.options.utf8 ? std::string_view(decoded.text) : std::string_view(read.text);
  const Kind kind = file.kind;
  if (kind == Kind::None) {
    // The first line tells a file of another format: nothing more is read of it.
    const bool placed = place(line) != nullptr;
    if (read.nul || (!placed && candidates.empty() && !line.starts_with("E"))) {
      file.add(n, 1, "ARQUIVO", "", "",
               std::string("o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF: ") +
                   (read.nul ? "tem bytes nulos (um arquivo binário?)"
                             : "a primeira linha, " + shown(line.substr(0, 20)) + (line.size() > 20 ? "...," : ",") +
                                   " não começa por um tipo de registro"));
      count(kUnplaced, kUnplaced);
      return false;
    }
  }
  if (!read.ended)
    file.add(n, read.length + 1, "CRLF", "", "", "a última linha termina sem fim de linha (CR LF): o arquivo pode estar cortado");
  if (read.cut) {
    file.add(n, 1, "LINHA", "", "",
             "linha de " + std::to_string(read.length) + (read.endless ? " bytes ou mais" : " bytes") +
                 ": nenhum registro tem uma linha tão longa");
    count(kUnplaced, kUnplaced);
    return true;
  }
  text_finding(n);

  if (kind == Kind::Sintegra && line.starts_with(kTotalsType)) {
    count(kTotalsType, kTotalsType);
    totals.line(n, line);
    return true;
  }
  if ((kind == Kind::Ecf || kind == Kind::Cotepe) && line.starts_with(kDigestType)) {
    count(kDigestType, kDigestType);
    electronic.digest(n, line);
    return true;
  }
  if (file.closing_line != 0 && after_closing++ == 0) {
    if (kind == Kind::Sintegra) totals.after_closing(n);
    else electronic.after_closing(n);
  }

  if (kind == Kind::None && line.starts_with("E") && !line.starts_with("E00")) file.kind = Kind::Cotepe;
  const NamedLayout* named = place(line);
  if (file.kind == Kind::Cotepe && (named == nullptr || named->layout->length != line.size())) {
    // A record of the Ato COTEPE/ICMS 17/04 file the library has no layout of.
    const std::string_view type = line.substr(0, 3);
    count(type, electronic.unchecked(n, type));
    return true;
  }
  if (named == nullptr) {
    count(kUnplaced, kUnplaced);
    if (candidates.empty()) {
      file.add(n, 1, "TIPO", "", "", "nenhum registro começa assim: " + shown(line.substr(0, 20)) + (line.size() > 20 ? "..." : ""));
      return true;
    }
    std::string which;
    for (const NamedLayout* c : candidates)
      which += (which.empty() ? "" : " ou ") + std::string(record_name(*c)) + " (" + std::to_string(c->layout->length) +
               " caracteres)";
    file.add(n, 1, "LINHA", candidates.front()->layout->type, "",
             "linha de " + std::to_string(line.size()) + " caracteres; pode ser " + which +
                 (file.uf.empty() ? ", e falta a UF do registro 10 para decidir" : ", e a UF " + file.uf + " do registro 10 não decide"));
    return true;
  }
  record_line(n, line, *named);
  return true;
}

void Checker::State::record_line(std::size_t n, std::string_view line, const NamedLayout& named) {
  const Layout& layout = *named.layout;
  const std::size_t index = layout_index(named);
  const std::string_view record = record_name(named);
  const bool ecf = layout.type.starts_with("E");
  count(index);
  if (file.kind == Kind::None) file.kind = ecf ? Kind::Ecf : Kind::Sintegra;
  const Kind kind = file.kind;
  if ((kind != Kind::Sintegra) != ecf) {
    file.add(n, 1, "TIPO", record, "",
             kind == Kind::Sintegra ? "registro do arquivo eletrônico de ECF num arquivo do SINTEGRA"
                                    : "registro do SINTEGRA num arquivo eletrônico de ECF");
    return;
  }
  ++file.records;
  const bool head = layout.type == (ecf ? "E00" : "10");
  if (kind == Kind::Ecf) electronic.append(line);
  else if (!ecf) totals.count(layout, head);
  if (kind == Kind::Sintegra) period.opening(n, layout.type, record);
  else if (kind == Kind::Ecf) electronic.opening(n, layout.type, record);
  const Shape& shape = shapes[index];
  if (!(kind == Kind::Sintegra && (layout.type == "10" || layout.type == "11"))) ascending(n, shape.rank, record);

  if (line.size() != layout.length) {
    file.add(n, std::min(line.size(), layout.length) + 1, "LINHA", record, "",
             "a linha tem " + std::to_string(line.size()) + " caracteres; a do registro " + std::string(record) + " tem " +
                 std::to_string(layout.length) + utf8_hint(line));
    return;
  }
  // The line cut into its fields, once. The views of the line before serve again when it
  // was of the same layout and stood in the same storage (the reader's, kept from line to
  // line): they are views of the same places.
  if (shape.cuts.size() == layout.fields.size()) {
    if (cut_index != index || cut_at != line.data()) {
      std::string_view* out = fields.data();
      const std::pair<std::uint16_t, std::uint16_t>* cut = shape.cuts.data();
      for (std::size_t i = 0; i < shape.cuts.size(); ++i) out[i] = {line.data() + cut[i].first, cut[i].second};
      cut_index = index;
      cut_at = line.data();
    }
  } else {
    cut_index = kNoLayout;
    std::size_t at = layout.type.size();
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const std::size_t width = field_width(layout.fields[i]);
      fields[i] = line.substr(at, width);
      at += width;
    }
  }
  const Placed placed{n, line, layout, index, record, std::span<const std::string_view>(fields.data(), layout.fields.size())};

  if (!ecf) invoices.prepare(placed);
  if (head && !ecf) period.declarant(placed);
  std::fill_n(explained.begin(), layout.fields.size(), 0);
  if (!same_build()) {
    layout_findings(placed);
  } else if (Shape& judged = shapes[index]; !judged.judged_once) {
    judged.judged_once = true;
    if (!file.options.utf8) {
      text_fault(line, decoded);
      text_finding(n);
    }
    layout_findings(placed);
  }
  if (head && !ecf) period.head(placed, explained);
  if (kind == Kind::Cotepe) electronic.command(placed);
  else library_findings(placed, head);
  if (!ecf) {
    period.state(placed);
    invoices.line(placed);
    conveyances.line(placed);
    printers.line(placed);
    products.line(placed);
  }
}

namespace {

// A field of text is aligned to the left: blank, or not starting with a space.
bool left_aligned(std::string_view have) { return have.empty() || have.front() != ' ' || blank(have); }

// A field in its form, asked first and with no words made: the findings below say what
// is wrong with a field that is not.
bool in_form(const Field& f, std::string_view have) {
  switch (f.form) {
    case Form::Literal: return have == f.word;
    case Form::Filler: return blank(have);
    case Form::Number: return f.layout_text ? left_aligned(have) : digits(have);
    case Form::Date: return digits(have) && (real_date(have) || have == "00000000");
    case Form::InscEst: {
      if (blank(have)) return true;
      const std::string_view value = trim(have);
      return have.front() != ' ' && (digits(value) || std::all_of(value.begin(), value.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
             }));
    }
    case Form::Text:
    case Form::TextOrNumber: return left_aligned(have);
  }
  return false;
}

}  // namespace

// The Convênio's layout: each field in its form, whatever program wrote it.
void Checker::State::layout_findings(const Placed& line) {
  const Layout& layout = line.layout;
  // A line all in form, the common case, shown so without a word made: the digits of its
  // number fields at once, then each other field.
  const Shape& shape = shapes[line.index];
  if (!shape.digits.empty() && digits_in_place(line.text, shape) &&
      std::all_of(shape.others.begin(), shape.others.end(), [&](std::uint8_t i) {
        const Field& f = layout.fields[i];
        const std::string_view have = line.fields[i];
        switch (f.form) {
          case Form::Text:
          case Form::TextOrNumber:
          case Form::Number:
            // Text starting with other than a space is aligned to the left, all that is asked of it.
            if (!have.empty() && have.front() != ' ') return true;
            break;
          case Form::Date:
            // Its digits are in place: a day that exists, or none.
            if (have.size() == 8 && real_day(have)) return true;
            break;
          case Form::InscEst: {
            // Digits from the first character, then spaces.
            std::string_view value = have;
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            if (!value.empty() && digits(value)) return true;
            break;
          }
          default: break;
        }
        return in_form(f, have);
      }))
    return;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const Field& f = layout.fields[i];
    const std::string_view have = line.fields[i];
    if (in_form(f, have)) continue;
    std::string message;
    switch (f.form) {
      case Form::Literal:
        if (have != f.word) message = shown(have) + ": o campo tem " + shown(f.word);
        break;
      case Form::Filler:
        if (!blank(have)) message = shown(have) + ": o campo fica em branco";
        break;
      case Form::Number:
        if (f.layout_text) {
          if (!blank(have) && have.front() == ' ') message = shown(have) + ": campo alfanumérico alinhado à esquerda";
        } else if (!digits(have)) message = shown(have) + " fora da forma do campo (" + form_words(f) + ")";
        break;
      case Form::Date:
        if (!digits(have)) message = shown(have) + " fora da forma do campo (" + form_words(f) + ")";
        else if (!real_date(have) && have != "00000000") message = shown(have) + " não é uma data que existe (AAAAMMDD)";
        break;
      case Form::InscEst: {
        const std::string_view value = trim(have);
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        if (!blank(have) && (have.front() == ' ' || !plain))
          message = shown(have) + " fora da forma do campo (" + form_words(f) + ")";
        break;
      }
      case Form::Text:
      case Form::TextOrNumber:
        if (!blank(have) && have.front() == ' ') message = shown(have) + ": campo alfanumérico alinhado à esquerda";
        break;
    }
    if (message.empty()) continue;
    explained[i] = 1;
    file.add(line.number, line.column(i), "FORMA", line.record, f.name, std::move(message));
  }
}

// The library's own checks, as it runs them when it writes the record: the line's fields
// are read back as the builder's arguments and the record built again from them.
void Checker::State::library_findings(const Placed& line, bool head) {
  if (!file.head_accepted && !head) return;
  // The library's own line passed these checks when it was built; its record 10 or E00
  // is built again all the same, for the session's period and taxpayer.
  if (file.options.library_built && !head) return;
  const Layout& layout = line.layout;
  const std::span<std::string_view> views(args.data(), arguments(layout));
  argument_views(layout, line.fields, views, dates);
  const BuiltView built = build_in_place(file.session, layout, views);
  if (!built.accepted) {
    std::size_t index = 0;
    const Field* f = built.failed != nullptr ? field_of_argument(layout, built.failed->field, &index) : nullptr;
    // A field out of its form is read as the builder would take it; a check that then
    // fails on it says nothing more.
    if (f != nullptr && explained[index]) return;
    if (f == nullptr && std::find(explained.begin(), explained.begin() + static_cast<std::ptrdiff_t>(layout.fields.size()), 1) !=
                            explained.begin() + static_cast<std::ptrdiff_t>(layout.fields.size()))
      return;
    file.add(line.number, f != nullptr ? line.column(index) : 1, "CAMPO", line.record, f != nullptr ? f->name : "",
             AnsiToUtf8(built.text));
    return;
  }
  file.head_accepted = file.head_accepted || head;
  if (built.text == line.text) return;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const std::string_view have = line.fields[i];
    const std::string_view want = built.text.substr(line.column(i) - 1, have.size());
    if (have == want || explained[i]) continue;
    const Field& f = layout.fields[i];
    if (f.source != Source::Argument)
      file.add(line.number, line.column(i), "CAMPO", line.record, f.name, shown(have) + " difere do registro 10, que tem " + shown(want));
    else if (file.options.estrito)
      file.add(line.number, line.column(i), "ESCRITA", line.record, f.name, shown(have) + ": o Escriturador escreveria " + shown(want));
  }
}

// The lines that named records not seen when they came, in the order they came.
void Checker::State::late() {
  for (const Pending& p : file.pending) {
    switch (p.owner) {
      case Pending::Owner::Invoices: invoices.late(p); break;
      case Pending::Owner::Printers: printers.late(p); break;
      case Pending::Owner::Conveyances: conveyances.late(p); break;
    }
  }
}

void Checker::State::finish(bool stopped) {
  if (stopped && file.kind != Kind::None)
    file.add(file.lines, 1, "ARQUIVO", "", "",
             "leitura interrompida: linhas longas demais para um arquivo de registros (um dispositivo ou um arquivo binário?)");
  if (file.lines == 0) {
    file.add(1, 1, "ARQUIVO", "", "", "o arquivo está vazio");
    return;
  }
  if (file.kind == Kind::None) {
    if (file.errors + file.warnings == 0) file.add(1, 1, "ARQUIVO", "", "", "nenhum registro no arquivo");
    return;
  }
  if (lf_only != 0)
    file.add(first_lf_only, 1, "CRLF", "", "",
             lf_only == 1 ? std::string("a linha termina só em LF; o arquivo pede CR LF")
                          : "a linha termina só em LF, e mais " + plural(lf_only - 1, "linha", "linhas") +
                                " depois dela; o arquivo pede CR LF");
  if (file.kind == Kind::Sintegra) {
    period.finish();
    totals.finish();
  } else {
    electronic.finish();
  }
  late();
  printers.finish();
  products.finish();
}

Checker::Checker(Session& session, CheckOptions options, Sink sink)
    : s_(std::make_unique<State>(session, options, std::move(sink))) {}
Checker::~Checker() = default;

bool Checker::line(const FileLine& line) { return s_->take(line); }
void Checker::finish(const LineReader& reader) { s_->finish(reader.stopped()); }
void Checker::finish() { s_->finish(false); }
const std::vector<std::pair<std::string, std::size_t>>& Checker::tally() const { return s_->tally; }
std::size_t Checker::lines() const { return s_->file.lines; }
std::size_t Checker::errors() const { return s_->file.errors; }
std::size_t Checker::warnings() const { return s_->file.warnings; }
bool Checker::unchecked() const {
  return s_->file.kind != Kind::None && !s_->file.head_accepted && s_->file.kind != Kind::Cotepe;
}

std::vector<Finding> check_bytes(Session& session, std::string_view bytes, CheckOptions options) {
  std::vector<Finding> out;
  Checker checker(session, options, [&](const Finding& f) { out.push_back(f); });
  LineReader reader = LineReader::of_memory(bytes);
  FileLine line;
  while (reader.next(line) && checker.line(line)) {
  }
  checker.finish(reader);
  return out;
}

}  // namespace esc

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "check/check.hpp"
#include "format/ansi.hpp"
#include "records/catalog.hpp"
#include "records/engine.hpp"
#include "records/reader.hpp"
#include "records/totals.hpp"
#include "session/e_file.hpp"

namespace esc {

namespace {

// Record 90: the type and CNPJ and state registration of record 10, entries of type
// and count up to this column, then the number of record 90 lines.
constexpr std::size_t kTotalsLength = 126;
constexpr std::size_t kTotalsHead = 30;
constexpr std::size_t kTotalsEntriesEnd = 125;
constexpr std::size_t kTotalsEntry = 10;
constexpr std::size_t kMostTotalsLines = 9;
constexpr std::string_view kTotalType = "99";

constexpr std::size_t kDigestDigits = 16;
constexpr std::size_t kSignatureDigits = 256;  // Ato COTEPE/ICMS 17/04: a signature, not a digest
constexpr std::string_view kDigestType = "EAD";

// The records whose product code record 75 must describe, and those that also make a
// record 75 needed without asking for one.
constexpr std::string_view kProductUsers[] = {"54", "60D", "60I", "60R", "61R", "74", "77"};
constexpr std::string_view kProductMovers[] = {"57", "86"};
constexpr std::string_view kProductRecord = "75";
constexpr std::string_view kProductField = "Código do Produto";
constexpr std::string_view kServiceField = "Código do Serviço";  // record 77

constexpr std::string_view kUfField = "Unidade da Federação";
constexpr std::string_view kEcfTotaliser = "Situação Tributária/Alíquota";
constexpr std::string_view kNamedTotalisers[] = {"F", "I", "N", "CANC", "DESC", "ISS"};
constexpr std::string_view kCotepeCommands[] = {"TDM", "MFD"};
// Items that are no goods: freight, insurance, PIS/COFINS and other expenses.
constexpr std::string_view kExpenseItems[] = {"991", "992", "993", "999"};
constexpr int kMostGoodsItems = 990;
constexpr int kConvenio76From = 2004;

enum class Kind { None, Sintegra, Ecf, Cotepe };

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool blank(std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; }); }
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
int number_of(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}
// AAAAMMDD of a day that exists.
bool real_date(std::string_view s) {
  if (s.size() != 8 || !digits(s)) return false;
  int y = number_of(s.substr(0, 4));
  int m = number_of(s.substr(4, 2));
  int d = number_of(s.substr(6, 2));
  return y >= 1900 && m >= 1 && m <= 12 && d >= 1 && d <= days_in(y, m);
}

std::string shown(std::string_view ansi) { return "\"" + visible(ansi) + "\""; }
std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A Windows-1252 line that reads as UTF-8 with accented letters: a file given without --utf8.
std::string utf8_hint(std::string_view line) {
  bool high = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return high && is_utf8(line) ? " (o arquivo parece estar em UTF-8: use --utf8)" : "";
}

std::string record_name(const NamedLayout& n) { return std::string(n.builder.substr(std::string_view("Registro").size())); }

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

// Index of the first field whose name starts with `prefix`, or the number of fields.
std::size_t field_index(const Layout& layout, std::string_view prefix) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].arg != 0 && layout.fields[i].name.starts_with(prefix)) return i;
  return layout.fields.size();
}
std::string_view field_named(const Layout& layout, std::string_view line, std::string_view prefix) {
  std::size_t i = field_index(layout, prefix);
  return i < layout.fields.size() ? field_text(layout, i, line) : std::string_view{};
}

// The sorting rank of a record type: 60R after the 60M group and 61R after 61.
int rank_of(std::string_view type) {
  int number = 0;
  for (char c : type.substr(type.starts_with("E") ? 1 : 0, 2)) number = number * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  return number * 10 + (type == "60R" || type == "61R" ? 1 : 0);
}

// A key of fixed fields joined, kept without a heap block of its own: the indexes hold
// one per invoice, per fiscal-printer day and per conveyance document.
struct Key {
  std::array<char, 32> bytes{};
  std::uint8_t size = 0;
  Key& operator<<(std::string_view s) {
    std::size_t n = std::min(s.size(), bytes.size() - size);
    std::memcpy(bytes.data() + size, s.data(), n);
    size = static_cast<std::uint8_t>(size + n);
    return *this;
  }
  bool operator==(const Key& o) const { return size == o.size && std::memcmp(bytes.data(), o.bytes.data(), size) == 0; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < k.size; ++i) h = (h ^ static_cast<unsigned char>(k.bytes[i])) * 1099511628211ull;
    return h;
  }
};

struct Invoice {
  std::uint32_t line;
  char situacao;
  std::array<char, 8> date;
  std::array<char, 2> uf;
};

struct PrinterDay {
  std::uint32_t line;
  std::uint64_t gross;   // venda bruta, in centavos
  std::uint64_t summed;  // of its 60A lines
  bool detailed = false;
};

struct ProductUse {
  std::size_t line;
  std::size_t column;
  std::string record;
  std::string field;
  std::size_t more = 0;  // later lines with the same code
};

// A line that names another record not seen (yet): judged again at the end.
struct Pending {
  std::string_view rule;
  Key key;
  std::size_t line;
  std::size_t column;
  std::string record;
  std::string field;
  std::string message;
};

std::uint64_t amount_of(std::string_view s) {
  std::uint64_t n = 0;
  for (char c : s) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

}  // namespace

struct Checker::State {
  State(Session& s, CheckOptions o, Sink k) : session(s), options(o), sink(std::move(k)) {}

  Session& session;
  CheckOptions options;
  Sink sink;
  Kind kind = Kind::None;
  bool head_accepted = false;
  std::size_t head_line = 0;    // record 10 or E00
  std::size_t second_line = 0;  // record 11
  std::size_t records = 0;      // placed record lines
  std::string uf;
  std::string taxpayer;         // CNPJ and state registration as record 10 has them
  std::size_t lines = 0;        // every line, blank or not
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::size_t lf_only = 0;      // lines ended by LF without CR
  std::size_t first_lf_only = 0;
  std::vector<std::pair<std::string, std::size_t>> tally;
  std::array<std::size_t, 100> by_type{};  // for record 90: lines by their two-digit type
  std::array<std::int32_t, static_cast<std::size_t>(Counter::kCount)> counters{};
  std::vector<std::pair<std::size_t, std::string>> totals;
  std::size_t closing_line = 0;  // of the first line 90 or EAD
  std::size_t after_closing = 0;
  EFile e_file;
  // Relations between records.
  std::unordered_map<std::string, ProductUse> used;
  std::unordered_map<std::string, std::size_t> described;  // code -> its first record 75
  std::unordered_set<std::string> moved;                   // codes of records 57 and 86
  std::unordered_map<Key, Invoice, KeyHash> invoices;      // CNPJ, model, series, number
  std::unordered_set<Key, KeyHash> invoice_cfops;          // the same and CFOP
  std::unordered_map<Key, PrinterDay, KeyHash> printer_days;  // date, serial number
  std::unordered_set<Key, KeyHash> conveyances;             // record 70: CNPJ, model, series, subseries, number
  std::vector<Pending> pending;
  // Ato COTEPE/ICMS 17/04 records not checked, by type.
  std::vector<std::pair<std::string, std::size_t>> unchecked_types;
  std::size_t first_unchecked = 0;
  // Scratch storage kept from line to line.
  std::vector<const NamedLayout*> candidates;
  Decoded decoded;
  std::vector<std::string> args;
  std::vector<std::string_view> views;
  std::vector<bool> explained;  // fields with a finding on this line
  struct Placed {
    std::size_t line = 0;
    int rank = -1;
    std::string record;
  };
  Placed previous;    // the last record line
  int highest = -1;   // the highest rank before it
  Placed highest_at;  // where that rank began

  void add(std::size_t line, std::size_t column, std::string_view rule_id, std::string record, std::string field,
           std::string message) {
    const Rule& r = rule(rule_id);
    (r.severity == Severity::Erro ? errors : warnings) += 1;
    sink(Finding{line, column, &r, r.severity, std::move(record), std::move(field), std::move(message)});
  }
  void count(std::string_view record) {
    for (auto& [name, n] : tally)
      if (name == record) return void(++n);
    tally.emplace_back(std::string(record), 1);
  }

  bool take(const FileLine& read);
  void record_line(std::size_t n, std::string_view line, const NamedLayout& named);
  void layout_findings(std::size_t n, std::string_view line, const Layout& layout, const std::string& record);
  void library_findings(std::size_t n, std::string_view line, const Layout& layout, const std::string& record,
                        bool head);
  void head_rules(std::size_t n, std::string_view line, const Layout& layout);
  void relations(std::size_t n, std::string_view line, const Layout& layout, const std::string& record);
  void opening_order(std::size_t n, std::string_view type, const std::string& record);
  void ascending(std::size_t n, std::string_view type, const std::string& record);
  void totals_line(std::size_t n, std::string_view line);
  void digest_line(std::size_t n, std::string_view line);
  void check_totals();
  void finish(bool stopped);
};

void Checker::State::ascending(std::size_t n, std::string_view type, const std::string& record) {
  const Placed current{n, rank_of(type), record};
  if (previous.line != 0 && current.rank < previous.rank) {
    if (current.rank >= highest) {
      // The line before went ahead of its place: this line follows the ones before it.
      add(previous.line, 1, "ORDEM", previous.record, "",
          "fora de ordem: o registro " + previous.record + " vem antes do registro " + record + " (linha " +
              std::to_string(n) + "); os registros seguem a ordem crescente dos tipos");
      previous = current;
      return;
    }
    add(n, 1, "ORDEM", record, "",
        "fora de ordem: o registro " + record + " vem depois do registro " + highest_at.record + " (linha " +
            std::to_string(highest_at.line) + "); os registros seguem a ordem crescente dos tipos");
    return;  // the order goes on from the lines in place
  }
  if (previous.line != 0 && previous.rank > highest) {
    highest = previous.rank;
    highest_at = previous;
  }
  previous = current;
}

// Records 10 and 11 open a SINTEGRA file, once each; E00 opens the electronic file.
void Checker::State::opening_order(std::size_t n, std::string_view type, const std::string& record) {
  if (kind == Kind::Cotepe) return;  // starts at E01, as its printer writes it
  const bool ecf = kind == Kind::Ecf;
  const std::string_view head = ecf ? "E00" : "10";
  const std::string_view rule_id = ecf ? "E00" : "ORDEM-10-11";
  if (type == head) {
    if (head_line != 0)
      add(n, 1, rule_id, record, "", "o registro " + record + " aparece uma só vez; já está na linha " + std::to_string(head_line));
    else if (records != 1)
      add(n, 1, rule_id, record, "", "o registro " + record + " é a primeira linha do arquivo");
    if (head_line == 0) head_line = n;
    return;
  }
  if (head_line == 0 && records == 1)
    add(n, 1, rule_id, record, "", "falta o registro " + std::string(head) + " na primeira linha do arquivo");
  if (ecf) return;
  if (type == "11") {
    if (second_line != 0)
      add(n, 1, rule_id, record, "", "o registro 11 aparece uma só vez; já está na linha " + std::to_string(second_line));
    else if (records != 2 || head_line == 0)
      add(n, 1, rule_id, record, "", "o registro 11 é a segunda linha do arquivo, logo depois do registro 10");
    if (second_line == 0) second_line = n;
  } else if (second_line == 0 && records == 2 && head_line != 0) {
    add(n, 1, rule_id, record, "", "falta o registro 11 na segunda linha do arquivo");
    second_line = n;  // said once
  }
}

bool Checker::State::take(const FileLine& read) {
  lines = read.number;
  const std::size_t n = read.number;
  if (read.ended && !read.crlf && lf_only++ == 0) first_lf_only = n;
  if (read.length == 0) {
    add(n, 1, "LINHA", "", "", "linha em branco");
    return true;
  }
  decode_line(read.text, options.utf8, decoded);
  const std::string_view line = decoded.text;
  if (kind == Kind::None) {
    // The first line tells a file of another format: nothing more is read of it.
    const bool placed = place_line(line, uf, candidates) != nullptr;
    if (read.nul || (!placed && candidates.empty() && !line.starts_with("E"))) {
      add(n, 1, "ARQUIVO", "", "",
          std::string("o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF: ") +
              (read.nul ? "tem bytes nulos (um arquivo binário?)"
                        : "a primeira linha, " + shown(line.substr(0, 20)) + (line.size() > 20 ? "...," : ",") +
                              " não começa por um tipo de registro"));
      count("?");
      return false;
    }
  }
  if (!read.ended)
    add(n, read.length + 1, "CRLF", "", "", "a última linha termina sem fim de linha (CR LF): o arquivo pode estar cortado");
  if (read.cut) {
    add(n, 1, "LINHA", "", "",
        "linha de " + std::to_string(read.length) + (read.endless ? " bytes ou mais" : " bytes") +
            ": nenhum registro tem uma linha tão longa");
    count("?");
    return true;
  }
  if (!decoded.problem.empty()) add(n, decoded.column, "TEXTO", "", "", decoded.problem);

  if (kind == Kind::Sintegra && line.starts_with("90")) {
    count("90");
    ++by_type[90];
    return totals_line(n, line), true;
  }
  if ((kind == Kind::Ecf || kind == Kind::Cotepe) && line.starts_with(kDigestType)) {
    count("EAD");
    return digest_line(n, line), true;
  }
  if (closing_line != 0 && after_closing++ == 0)
    add(n, 1, kind == Kind::Sintegra ? "R90-FIM" : "EAD", "", "",
        std::string("a linha ") + std::to_string(closing_line) + " (" + (kind == Kind::Sintegra ? "registro 90" : "EAD") +
            ") fecha o arquivo; esta linha e as seguintes vêm depois dela");

  if (kind == Kind::None && line.starts_with("E") && !line.starts_with("E00")) kind = Kind::Cotepe;
  const NamedLayout* named = place_line(line, uf, candidates);
  if (kind == Kind::Cotepe && (named == nullptr || named->layout->length != line.size())) {
    // A record of the Ato COTEPE/ICMS 17/04 file the library has no layout of.
    std::string type(line.substr(0, 3));
    count(type);
    if (first_unchecked == 0) first_unchecked = n;
    auto at = std::find_if(unchecked_types.begin(), unchecked_types.end(), [&](const auto& p) { return p.first == type; });
    if (at == unchecked_types.end()) unchecked_types.emplace_back(type, 1);
    else ++at->second;
    return true;
  }
  if (named == nullptr) {
    count("?");
    if (candidates.empty()) {
      add(n, 1, "TIPO", "", "", "nenhum registro começa assim: " + shown(line.substr(0, 20)) + (line.size() > 20 ? "..." : ""));
      return true;
    }
    std::string which;
    for (const NamedLayout* c : candidates)
      which += (which.empty() ? "" : " ou ") + record_name(*c) + " (" + std::to_string(c->layout->length) + " caracteres)";
    add(n, 1, "LINHA", std::string(candidates.front()->layout->type), "",
        "linha de " + std::to_string(line.size()) + " caracteres; pode ser " + which +
            (uf.empty() ? ", e falta a UF do registro 10 para decidir" : ", e a UF " + uf + " do registro 10 não decide"));
    return true;
  }
  record_line(n, line, *named);
  return true;
}

void Checker::State::record_line(std::size_t n, std::string_view line, const NamedLayout& named) {
  const Layout& layout = *named.layout;
  const std::string record = record_name(named);
  const bool ecf = layout.type.starts_with("E");
  count(record);
  if (kind == Kind::None) kind = ecf ? Kind::Ecf : Kind::Sintegra;
  if ((kind != Kind::Sintegra) != ecf) {
    add(n, 1, "TIPO", record, "",
        kind == Kind::Sintegra ? "registro do arquivo eletrônico de ECF num arquivo do SINTEGRA"
                               : "registro do SINTEGRA num arquivo eletrônico de ECF");
    return;
  }
  ++records;
  const bool head = layout.type == (ecf ? "E00" : "10");
  if (kind == Kind::Ecf) {
    e_file.append(line);
  } else if (!ecf) {
    ++by_type[static_cast<std::size_t>(number_of(layout.type.substr(0, 2)))];
    if (!head && layout.type != "11" && layout.counter != Counter::None)
      ++counters[static_cast<std::size_t>(layout.counter)];
  }
  opening_order(n, layout.type, record);
  if (!(kind == Kind::Sintegra && (layout.type == "10" || layout.type == "11"))) ascending(n, layout.type, record);

  if (line.size() != layout.length) {
    add(n, std::min(line.size(), layout.length) + 1, "LINHA", record, "",
        "a linha tem " + std::to_string(line.size()) + " caracteres; a do registro " + record + " tem " +
            std::to_string(layout.length) + utf8_hint(line));
    return;
  }
  if (head && !ecf) {
    uf = trim(field_named(layout, line, kUfField));
    taxpayer = line.substr(2, kTotalsHead - 2);
  }
  explained.assign(layout.fields.size(), false);
  layout_findings(n, line, layout, record);
  if (head && !ecf) head_rules(n, line, layout);
  if (kind == Kind::Cotepe) {
    if (layout.type == "E01") {
      std::size_t i = field_index(layout, "Comando de Geração");
      std::string_view command = trim(field_text(layout, i, line));
      if (i < layout.fields.size() &&
          std::find(std::begin(kCotepeCommands), std::end(kCotepeCommands), command) == std::end(kCotepeCommands))
        add(n, field_column(layout, i), "E01-COMANDO", record, std::string(layout.fields[i].name),
            shown(command) + ": o comando de geração do arquivo do Ato COTEPE/ICMS 17/04 é TDM ou MFD");
    }
  } else {
    library_findings(n, line, layout, record, head);
  }
  if (!ecf) {
    std::string_view state = builder_state(named.builder);
    if (!state.empty() && !uf.empty() && state != uf)
      add(n, 1, "R88-UF", record, "",
          "registro próprio de " + std::string(state) + " num arquivo de " + uf + " (UF do registro 10)");
    relations(n, line, layout, record);
  }
}

// The Convênio's layout: each field in its form, whatever program wrote it.
void Checker::State::layout_findings(std::size_t n, std::string_view line, const Layout& layout,
                                     const std::string& record) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const Field& f = layout.fields[i];
    const std::string_view have = field_text(layout, i, line);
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
        std::string_view value = trim(have);
        bool plain = std::all_of(value.begin(), value.end(), [](char c) {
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
    explained[i] = true;
    add(n, field_column(layout, i), "FORMA", record, std::string(f.name), std::move(message));
  }
}

// The library's own checks, as it runs them when it writes the record.
void Checker::State::library_findings(std::size_t n, std::string_view line, const Layout& layout,
                                      const std::string& record, bool head) {
  if (!head_accepted && !head) return;
  args = read_arguments(layout, line);
  views.assign(args.begin(), args.end());
  BuiltView built = build_in_place(session, layout, views);
  if (!built.accepted) {
    std::size_t index = 0;
    const Field* f = built.failed != nullptr ? field_of_argument(layout, built.failed->field, &index) : nullptr;
    // A field out of its form is read as the builder would take it; a check that then
    // fails on it says nothing more.
    if (f != nullptr && explained[index]) return;
    if (f == nullptr && std::find(explained.begin(), explained.end(), true) != explained.end()) return;
    add(n, f != nullptr ? field_column(layout, index) : 1, "CAMPO", record, f != nullptr ? std::string(f->name) : "",
        AnsiToUtf8(built.text));
    return;
  }
  head_accepted = head_accepted || head;
  if (built.text == line) return;
  const std::string written(built.text);
  for (std::size_t i : differing_fields(layout, line, written)) {
    if (i >= layout.fields.size() || explained[i]) continue;
    const Field& f = layout.fields[i];
    const std::string_view have = field_text(layout, i, line);
    const std::string_view want = field_text(layout, i, written);
    if (f.source != Source::Argument)
      add(n, field_column(layout, i), "CAMPO", record, std::string(f.name),
          shown(have) + " difere do registro 10, que tem " + shown(want));
    else if (options.estrito)
      add(n, field_column(layout, i), "ESCRITA", record, std::string(f.name),
          shown(have) + ": o Escriturador escreveria " + shown(want));
  }
}

// Record 10: the declarant and the month of the file.
void Checker::State::head_rules(std::size_t n, std::string_view line, const Layout& layout) {
  std::size_t cnpj = field_index(layout, "CNPJ");
  if (cnpj < layout.fields.size() && field_text(layout, cnpj, line) == "00000000000000")
    add(n, field_column(layout, cnpj), "R10-CNPJ", "10", std::string(layout.fields[cnpj].name),
        "CNPJ \"00000000000000\": o registro 10 dá o CNPJ do declarante");
  std::size_t first = field_index(layout, "Data Inicial");
  std::size_t last = field_index(layout, "Data Final");
  if (first >= layout.fields.size() || last >= layout.fields.size() || explained[first] || explained[last]) return;
  std::string_view from = field_text(layout, first, line);
  std::string_view to = field_text(layout, last, line);
  if (!real_date(from) || !real_date(to)) return;
  const int year = number_of(from.substr(0, 4));
  const int month = number_of(from.substr(4, 2));
  if (from.substr(6) != "01")
    add(n, field_column(layout, first), "R10-PERIODO", "10", std::string(layout.fields[first].name),
        shown(from) + ": o período começa no dia 01");
  if (to.substr(0, 6) != from.substr(0, 6) || number_of(to.substr(6)) != days_in(year, month))
    add(n, field_column(layout, last), "R10-PERIODO", "10", std::string(layout.fields[last].name),
        shown(to) + ": o período termina no último dia do mês em que começa, " +
            std::to_string(days_in(year, month)) + "/" + std::string(from.substr(4, 2)) + "/" + std::string(from.substr(0, 4)));
  std::size_t convenio = field_index(layout, "Código de Convênio");
  if (convenio < layout.fields.size() && year >= kConvenio76From && field_text(layout, convenio, line) != "3")
    add(n, field_column(layout, convenio), "R10-CONVENIO", "10", std::string(layout.fields[convenio].name),
        shown(field_text(layout, convenio, line)) + ": para períodos a partir de 2004 o código é 3 (Convênio ICMS 76/03)");
}

// The records that name others: invoices and their details, conveyance documents, the
// fiscal printers' days, products.
void Checker::State::relations(std::size_t n, std::string_view line, const Layout& layout, const std::string& record) {
  const std::string_view type = layout.type;
  auto text = [&](std::string_view prefix) { return field_named(layout, line, prefix); };
  auto column = [&](std::string_view prefix) { return field_column(layout, field_index(layout, prefix)); };
  auto later = [&](std::string_view rule_id, Key key, std::string_view field, std::string message) {
    pending.push_back({rule_id, key, n, column(field), record, std::string(field), std::move(message)});
  };
  if (type == "50") {
    Key nf;
    nf << text("CNPJ") << text("Modelo") << text("Série") << text("Número");
    Key with_cfop = nf;
    with_cfop << text("CFOP");
    invoice_cfops.insert(with_cfop);
    const char situacao = text("Situação").empty() ? ' ' : text("Situação")[0];
    Invoice invoice{static_cast<std::uint32_t>(n), situacao, {}, {}};
    std::memcpy(invoice.date.data(), text("Data").data(), std::min<std::size_t>(8, text("Data").size()));
    std::memcpy(invoice.uf.data(), text(kUfField).data(), std::min<std::size_t>(2, text(kUfField).size()));
    auto [at, inserted] = invoices.try_emplace(nf, invoice);
    if (!inserted && at->second.situacao != situacao)
      add(n, column("Situação"), "R50-SITUACAO", record, "Situação",
          "situação " + shown(std::string(1, situacao)) + "; o registro 50 da mesma nota na linha " +
              std::to_string(at->second.line) + " tem " + shown(std::string(1, at->second.situacao)));
    if (situacao == 'S') {
      for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& f = layout.fields[i];
        if (f.form == Form::Number && f.decimals > 0 && std::string_view(field_text(layout, i, line)).find_first_not_of('0') != std::string_view::npos) {
          add(n, field_column(layout, i), "R50-CANCELADA", record, std::string(f.name),
              "nota fiscal cancelada com valor: os valores da nota cancelada ficam zerados");
          break;
        }
      }
    }
    return;
  }
  if (type == "51" || type == "53" || type == "54") {
    const std::string_view model = type == "51" ? std::string_view("01") : text(type == "53" ? "Modelo" : "Código de Modelo");
    if (type != "51" && (model == "06" || model == "22"))
      add(n, column(type == "53" ? "Modelo" : "Código de Modelo"), "R50-MODELO", record, "",
          "nota fiscal de modelo " + std::string(model) + ": os modelos 06 e 22 vão só no registro 50");
    Key key;
    key << text("CNPJ") << model << text("Série") << text(type == "54" ? "Número da Nota" : "Número") << text("CFOP");
    const std::string_view rule_id = type == "51" ? "R51-50" : type == "53" ? "R53-50" : "R54-50";
    const std::string what = type == "51" ? "CNPJ, série, número e CFOP, de modelo 01"
                                          : "CNPJ, modelo, série, número e CFOP";
    const std::string message = "não há registro 50 com o mesmo " + what + " (" + visible(text("CNPJ")) + ", " +
                                std::string(model) + ", " + shown(text("Série")) + ", " +
                                visible(text(type == "54" ? "Número da Nota" : "Número")) + ", " + visible(text("CFOP")) + ")";
    if (invoice_cfops.count(key) == 0) {
      later(rule_id, key, "CNPJ", message);
    } else if (type != "54") {
      Key nf;
      nf << text("CNPJ") << model << text("Série") << text("Número");
      auto at = invoices.find(nf);
      if (at != invoices.end() && (std::string_view(at->second.date.data(), 8) != text("Data") ||
                                   std::string_view(at->second.uf.data(), 2) != text(kUfField)))
        add(n, column("Data"), rule_id, record, "",
            "data e UF " + shown(text("Data")) + " " + shown(text(kUfField)) + " diferem das do registro 50 da linha " +
                std::to_string(at->second.line) + ", " + shown(std::string_view(at->second.date.data(), 8)) + " " +
                shown(std::string_view(at->second.uf.data(), 2)));
    }
    if (type == "54") {
      std::string_view item = text("Número de Ordem do Item");
      std::string_view cst = text("CST");
      const bool expense = std::find(std::begin(kExpenseItems), std::end(kExpenseItems), item) != std::end(kExpenseItems);
      if (digits(item) && !expense && (number_of(item) < 1 || number_of(item) > kMostGoodsItems))
        add(n, column("Número de Ordem do Item"), "R54-ITEM", record, "Número de Ordem do Item na Nota Fiscal",
            shown(item) + ": os itens vão de 001 a 990; 991 frete, 992 seguro, 993 PIS/COFINS, 999 outras despesas");
      else if (expense && !blank(cst))
        add(n, column("CST"), "R54-ITEM", record, "CST/CSOSN",
            shown(cst) + ": no item " + std::string(item) + " a situação tributária fica em branco");
    }
  } else if (type == "70" || type == "71") {
    Key key;
    key << text("CNPJ") << text(type == "70" ? "Modelo" : "Modelo do Conhecimento")
        << text(type == "70" ? "Série" : "Série do Conhecimento") << text(type == "70" ? "Subsérie" : "Subsérie do Conhecimento")
        << text(type == "70" ? "Número" : "Número do Conhecimento");
    if (type == "70") conveyances.insert(key);
    else if (conveyances.count(key) == 0)
      later("R71-70", key, "CNPJ",
            "não há registro 70 do conhecimento " + visible(text("Número do Conhecimento")) + " (série " +
                shown(text("Série do Conhecimento")) + ") do tomador " + visible(text("CNPJ")));
  } else if (type == "60M") {
    Key day;
    day << text("Data") << text("Número de Série");
    std::string_view first = text("Número do Contador de Ordem de Operação no Início");
    std::string_view last = text("Número do Contador de Ordem de Operação no Final");
    if (digits(first) && digits(last) && number_of(last) < number_of(first))
      add(n, column("Número do Contador de Ordem de Operação no Final"), "R60-COO", record,
          "Número do Contador de Ordem de Operação no Final do Dia",
          shown(last) + " é menor que o contador do início do dia, " + shown(first));
    std::string_view gross = text("Valor da Venda Bruta");
    auto [at, inserted] = printer_days.try_emplace(day, PrinterDay{static_cast<std::uint32_t>(n), digits(gross) ? amount_of(gross) : 0, 0});
    if (!inserted)
      add(n, 1, "R60-DUPLICADO", record, "",
          "outro registro 60M do mesmo dia e equipamento está na linha " + std::to_string(at->second.line));
  } else if (type == "60A" || type == "60D" || type == "60I") {
    Key day;
    day << text("Data") << text("Número de Série");
    auto at = printer_days.find(day);
    if (at == printer_days.end())
      later("R60-MESTRE", day, "Data de Emissão",
            "não há registro 60M do dia " + visible(text("Data")) + " e equipamento " + shown(trim(text("Número de Série"))));
    else if (type == "60A" && digits(text("Valor Acumulado"))) {
      at->second.summed += amount_of(text("Valor Acumulado"));
      at->second.detailed = true;
    }
  }
  if (type.starts_with("60")) {
    std::size_t i = field_index(layout, kEcfTotaliser);
    if (i < layout.fields.size()) {
      std::string_view code = field_text(layout, i, line);
      std::string_view named = trim(code);
      const bool rate = code.size() == 4 && digits(code);
      const bool totaliser = !named.empty() && code.front() != ' ' &&
                             std::find(std::begin(kNamedTotalisers), std::end(kNamedTotalisers), named) != std::end(kNamedTotalisers);
      if (!rate && !totaliser)
        add(n, field_column(layout, i), "R60-TOTALIZADOR", record, std::string(kEcfTotaliser),
            shown(code) + ": nem alíquota de quatro algarismos (1700) nem totalizador (F, I, N, CANC, DESC, ISS)");
    }
  }

  // Product codes: those used, with their first line, and those described.
  const bool user = std::find(std::begin(kProductUsers), std::end(kProductUsers), type) != std::end(kProductUsers);
  const bool mover = std::find(std::begin(kProductMovers), std::end(kProductMovers), type) != std::end(kProductMovers);
  if (!user && !mover && type != kProductRecord) return;
  std::size_t index = field_index(layout, kProductField);
  if (index >= layout.fields.size()) index = field_index(layout, kServiceField);
  if (index >= layout.fields.size()) return;
  std::string code(trim(field_text(layout, index, line)));
  if (code.empty()) return;
  if (type == kProductRecord) {
    described.try_emplace(std::move(code), n);
  } else if (mover) {
    moved.insert(std::move(code));
  } else {
    auto [at, inserted] = used.try_emplace(std::move(code), ProductUse{n, field_column(layout, index), record,
                                                                        std::string(layout.fields[index].name)});
    if (!inserted) ++at->second.more;
  }
}

void Checker::State::totals_line(std::size_t n, std::string_view line) {
  if (closing_line == 0) closing_line = n;
  if (totals.size() == kMostTotalsLines) {
    add(n, 1, "R90-LINHAS", "90", "", "mais de " + std::to_string(kMostTotalsLines) + " linhas do registro 90");
    return;
  }
  totals.emplace_back(n, std::string(line));
}

void Checker::State::digest_line(std::size_t n, std::string_view line) {
  if (closing_line != 0) {
    add(n, 1, "EAD", "EAD", "", "a linha EAD aparece uma só vez; já está na linha " + std::to_string(closing_line));
    return;
  }
  closing_line = n;
  if (kind == Kind::Cotepe) {
    // A signature made with the printer's key: what can be seen is its form.
    std::string_view signature = line.substr(kDigestType.size());
    const bool hex = std::all_of(signature.begin(), signature.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); });
    if (signature.size() != kSignatureDigits || !hex)
      add(n, kDigestType.size() + 1, "EAD", "EAD", "Assinatura Digital",
          "a assinatura do EAD tem " + std::to_string(kSignatureDigits) + " algarismos hexadecimais");
    return;
  }
  const std::string expected = std::string(kDigestType) + e_file.digest_hex().substr(0, kDigestDigits);
  if (line.size() != expected.size()) {
    add(n, std::min(line.size(), expected.size()) + 1, "EAD", "EAD", "",
        "a linha tem " + std::to_string(line.size()) + " caracteres; a do EAD tem " + std::to_string(expected.size()));
  } else if (line != expected) {
    add(n, kDigestType.size() + 1, "EAD", "EAD", "Assinatura Digital",
        shown(line.substr(kDigestType.size())) + " não confere com as linhas anteriores, cujo resumo é " +
            shown(std::string_view(expected).substr(kDigestType.size())));
  }
}

// Record 90 in any arrangement the Convênio allows: the types in any order and over
// any of its lines, a type given with the right count, zero included.
void Checker::State::check_totals() {
  if (totals.empty()) {
    add(lines, 1, "R90-FIM", "90", "", "falta o registro 90 no fim do arquivo");
    return;
  }
  std::array<bool, 100> given{};
  bool damaged = false;  // a line 90 of the wrong length: its entries cannot all be read
  bool consistent = true;
  auto finding = [&](std::size_t line, std::size_t column, std::string_view rule_id, std::string message) {
    consistent = false;
    add(line, column, rule_id, "90", "", std::move(message));
  };
  const char count_digit = static_cast<char>('0' + totals.size());
  for (std::size_t k = 0; k < totals.size(); ++k) {
    const auto& [line, text_] = totals[k];
    const std::string_view text = text_;
    if (text.size() != kTotalsLength) {
      finding(line, std::min(text.size(), kTotalsLength) + 1, "LINHA",
              "a linha tem " + std::to_string(text.size()) + " caracteres; a do registro 90 tem " + std::to_string(kTotalsLength));
      damaged = true;
      continue;
    }
    if (!taxpayer.empty() && text.substr(2, kTotalsHead - 2) != taxpayer)
      finding(line, 3, "R90-10", "CNPJ e inscrição estadual " + shown(text.substr(2, kTotalsHead - 2)) +
                                     " diferem dos do registro 10, " + shown(taxpayer));
    for (std::size_t at = kTotalsHead; at + kTotalsEntry <= kTotalsEntriesEnd; at += kTotalsEntry) {
      std::string_view entry = text.substr(at, kTotalsEntry);
      if (blank(entry)) continue;
      std::string_view type = entry.substr(0, 2);
      std::string_view count = entry.substr(2);
      if (!digits(type)) {
        finding(line, at + 1, "FORMA", "o tipo " + shown(type) + " não é um número");
        continue;
      }
      if (!digits(count)) {
        finding(line, at + 3, "FORMA", "o total do tipo " + shown(type) + " não é um número: " + shown(count));
        continue;
      }
      const auto t = static_cast<std::size_t>(number_of(type));
      if (given[t]) {
        finding(line, at + 1, "R90-LINHAS", "o tipo " + shown(type) + " aparece mais de uma vez no registro 90");
        continue;
      }
      given[t] = true;
      const std::size_t value = amount_of(count);
      if (type == kTotalType) {
        if (k + 1 != totals.size())
          finding(line, at + 1, "R90-99", "o total do arquivo (tipo 99) vai só no último registro 90");
        if (value != lines)
          finding(line, at + 3, "R90-99",
                  "o total de linhas do arquivo é " + std::to_string(value) + "; o arquivo tem " + std::to_string(lines));
      } else if (value != by_type[t]) {
        finding(line, at + 3, "R90-TOTAL",
                "o registro 90 dá " + std::to_string(value) + " linhas do tipo " + std::string(type) + "; o arquivo tem " +
                    std::to_string(by_type[t]));
      }
    }
    if (text.back() != count_digit)
      finding(line, kTotalsLength, "R90-LINHAS",
              "o número de linhas do registro 90 é " + shown(text.substr(kTotalsLength - 1)) + "; o arquivo tem " +
                  std::to_string(totals.size()));
  }
  const std::size_t last = totals.back().first;
  if (damaged) return;
  for (std::size_t t = 0; t < by_type.size(); ++t)
    if (by_type[t] != 0 && !given[t] && t != 10 && t != 11 && t != 90)
      finding(last, 1, "R90-TOTAL",
              "o registro 90 não dá o total do tipo " + std::to_string(t) + " (" + plural(by_type[t], "linha)", "linhas)"));
  if (!given[99]) finding(last, 1, "R90-99", "o registro 90 não dá o total de linhas do arquivo (tipo 99)");

  // The arrangement Escriturador itself writes, when asked.
  if (!consistent || !head_accepted || !options.estrito) return;
  session.counters = counters;
  for (std::size_t i = 0; i < totals.size(); ++i) {
    Built built = Registro90(session, static_cast<std::int32_t>(i));
    if (built.accepted && built.text != totals[i].second) {
      std::size_t column = 1;
      while (column <= built.text.size() && built.text[column - 1] == totals[i].second[column - 1]) ++column;
      add(totals[i].first, column, "ESCRITA", "90", "", "o Escriturador escreveria " + shown(built.text));
    }
  }
}

void Checker::State::finish(bool stopped) {
  if (stopped && kind != Kind::None)
    add(lines, 1, "ARQUIVO", "", "",
        "leitura interrompida: linhas longas demais para um arquivo de registros (um dispositivo ou um arquivo binário?)");
  if (lines == 0) {
    add(1, 1, "ARQUIVO", "", "", "o arquivo está vazio");
    return;
  }
  if (kind == Kind::None) {
    if (errors + warnings == 0) add(1, 1, "ARQUIVO", "", "", "nenhum registro no arquivo");
    return;
  }
  if (lf_only != 0)
    add(first_lf_only, 1, "CRLF", "", "",
        lf_only == 1 ? std::string("a linha termina só em LF; o arquivo pede CR LF")
                     : "a linha termina só em LF, e mais " + plural(lf_only - 1, "linha", "linhas") +
                           " depois dela; o arquivo pede CR LF");
  if (kind == Kind::Sintegra) {
    if (head_line == 0) add(lines, 1, "ORDEM-10-11", "", "", "falta o registro 10");
    else if (second_line == 0) add(lines, 1, "ORDEM-10-11", "", "", "falta o registro 11");
    check_totals();
  } else if (kind == Kind::Ecf || kind == Kind::Cotepe) {
    if (closing_line == 0) add(lines, 1, "EAD", "EAD", "", "falta a linha EAD no fim do arquivo");
  }
  if (kind == Kind::Cotepe) {
    std::string which;
    for (const auto& [type, count] : unchecked_types) which += (which.empty() ? "" : ", ") + type + ": " + std::to_string(count);
    add(first_unchecked != 0 ? first_unchecked : 1, 1, "COTEPE", "", "",
        "arquivo do Ato COTEPE/ICMS 17/04: " +
            (which.empty() ? std::string() : "registros sem leiaute na biblioteca não verificados (" + which + "); ") +
            "a assinatura do EAD não é verificada");
  }

  // The lines that named records not seen when they came.
  for (const Pending& p : pending) {
    const bool found = p.rule == "R60-MESTRE" ? printer_days.count(p.key) != 0
                       : p.rule == "R71-70"    ? conveyances.count(p.key) != 0
                                               : invoice_cfops.count(p.key) != 0;
    if (!found) add(p.line, p.column, p.rule, p.record, p.field, p.message);
  }
  for (const auto& [day, printer] : printer_days)
    if (printer.detailed && printer.summed != printer.gross)
      add(printer.line, 1, "R60-VENDA", "60M", "Valor da Venda Bruta",
          "venda bruta de " + std::to_string(printer.gross / 100) + "," + std::string(printer.gross % 100 < 10 ? "0" : "") +
              std::to_string(printer.gross % 100) + "; os registros 60A do dia somam " + std::to_string(printer.summed / 100) +
              "," + std::string(printer.summed % 100 < 10 ? "0" : "") + std::to_string(printer.summed % 100));

  std::vector<std::pair<std::string, const ProductUse*>> missing;
  for (const auto& [code, use] : used)
    if (described.count(code) == 0) missing.emplace_back(code, &use);
  std::sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) { return a.second->line < b.second->line; });
  for (const auto& [code, use] : missing)
    add(use->line, use->column, "R75-PRODUTO", use->record, use->field,
        "o produto " + shown(code) + " não tem registro 75" +
            (use->more == 0 ? std::string() : " (e aparece em mais " + plural(use->more, "linha)", "linhas)")));
  std::vector<std::pair<std::size_t, std::string>> spare;
  for (const auto& [code, line] : described)
    if (used.count(code) == 0 && moved.count(code) == 0) spare.emplace_back(line, code);
  std::sort(spare.begin(), spare.end());
  for (const auto& [line, code] : spare)
    add(line, 1, "R75-SOBRA", "75", "",
        "o produto " + shown(code) + " não aparece em nenhum registro 54, 57, 60D, 60I, 60R, 61R, 74, 77 ou 86");
}

Checker::Checker(Session& session, CheckOptions options, Sink sink)
    : s_(std::make_unique<State>(session, options, std::move(sink))) {}
Checker::~Checker() = default;

bool Checker::line(const FileLine& line) { return s_->take(line); }
void Checker::finish(const LineReader& reader) { s_->finish(reader.stopped()); }
void Checker::finish() { s_->finish(false); }
const std::vector<std::pair<std::string, std::size_t>>& Checker::tally() const { return s_->tally; }
std::size_t Checker::lines() const { return s_->lines; }
std::size_t Checker::errors() const { return s_->errors; }
std::size_t Checker::warnings() const { return s_->warnings; }
bool Checker::unchecked() const { return s_->kind != Kind::None && !s_->head_accepted && s_->kind != Kind::Cotepe; }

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

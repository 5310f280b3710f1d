#include "validar.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_lines.hpp"
#include "format/ansi.hpp"
#include "platform.hpp"
#include "records/catalog.hpp"
#include "records/engine.hpp"
#include "records/reader.hpp"
#include "records/totals.hpp"
#include "input/rules.hpp"

namespace escriturador {
namespace {

constexpr int kUnreadable = 2;
constexpr std::size_t kProgressEvery = 1 << 16;

// Record 90: the type and CNPJ and state registration of record 10, entries of type
// and count up to this column, then the number of record 90 lines.
constexpr std::size_t kTotalsLength = 126;
constexpr std::size_t kTotalsHead = 30;
constexpr std::size_t kTotalsEntriesEnd = 125;
constexpr std::size_t kTotalsEntry = 10;
constexpr std::size_t kMostTotalsLines = 9;
constexpr std::string_view kTotalType = "99";

constexpr std::size_t kDigestDigits = 16;
constexpr std::string_view kDigestType = "EAD";

// The records whose product code record 75 must describe.
constexpr std::string_view kProductUsers[] = {"54", "60D", "60I", "60R", "61R", "74", "77"};
constexpr std::string_view kProductRecord = "75";
constexpr std::string_view kProductField = "Código do Produto";

constexpr std::string_view kUfField = "Unidade da Federação";
constexpr std::string_view kOutOfOrder = "fora de ordem";

enum class Kind { None, Sintegra, Ecf };

struct Finding {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string record;
  std::string field;
  std::string message;  // UTF-8
};

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", b);
      out += buffer;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The findings as they come, on standard output; the progress line on stderr.
class Report {
 public:
  Report(std::string file, bool json) : file_(as_utf8(file)), json_(json), progress_(stderr_is_terminal()) {}

  void add(Finding f) {
    clear_progress();
    ++count_;
    if (json_) {
      std::string out = count_ == 1 ? "[\n  " : ",\n  ";
      out += "{\"arquivo\": " + json_string(file_) + ", \"linha\": " + std::to_string(f.line) +
             ", \"coluna\": " + std::to_string(f.column) + ", \"registro\": " + json_string(f.record) +
             ", \"campo\": " + json_string(f.field) + ", \"mensagem\": " + json_string(f.message) + "}";
      std::fwrite(out.data(), 1, out.size(), stdout);
      return;
    }
    std::string out = file_ + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": ";
    if (!f.record.empty()) out += f.record + (f.field.empty() ? "" : " " + f.field) + ": ";
    out += f.message + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  void progress(std::size_t line, std::size_t offset, std::uintmax_t size) {
    if (!progress_ || line % kProgressEvery != 0) return;
    int percent = size > 0 ? static_cast<int>(100.0 * static_cast<double>(offset) / static_cast<double>(size)) : 0;
    std::fprintf(stderr, "\r%s: linha %zu (%d%%)", file_.c_str(), line, percent);
    std::fflush(stderr);
    shown_ = true;
  }
  void clear_progress() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    shown_ = false;
  }
  void close() {
    clear_progress();
    if (json_) std::fputs(count_ == 0 ? "[]\n" : "\n]\n", stdout);
    std::fflush(stdout);
  }
  std::size_t count() const { return count_; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  bool json_;
  bool progress_;
  bool shown_ = false;
  std::size_t count_ = 0;
};

// Lines read, by record, in the order the records first came.
class Tally {
 public:
  void add(std::string_view record) {
    for (auto& [name, count] : counts_)
      if (name == record) return void(++count);
    counts_.emplace_back(std::string(record), 1);
  }
  std::string text() const {
    std::string out;
    for (const auto& [name, count] : counts_) out += (out.empty() ? "" : ", ") + name + ": " + std::to_string(count);
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::size_t>> counts_;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string shown(std::string_view ansi) { return "\"" + visible(ansi) + "\""; }

std::string utf8(std::string_view ansi) { return esc::AnsiToUtf8(ansi); }

// A Windows-1252 line that reads as UTF-8 with accented letters: a file given without --utf8.
std::string utf8_hint(std::string_view line) {
  bool high = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return high && is_utf8(line) ? " (o arquivo parece estar em UTF-8: use --utf8)" : "";
}

std::string record_name(const esc::NamedLayout& n) { return std::string(n.builder.substr(std::string_view("Registro").size())); }

std::string form_words(const esc::Field& f) {
  switch (f.form) {
    case esc::Form::Number: return "só algarismos, alinhados à direita com zeros";
    case esc::Form::Date: return "data AAAAMMDD";
    case esc::Form::InscEst: return "letras e algarismos, ou ISENTO, alinhados à esquerda";
    case esc::Form::Text:
    case esc::Form::TextOrNumber: return "texto alinhado à esquerda, completado com espaços";
    case esc::Form::Filler: return "espaços";
    case esc::Form::Literal: return "\"" + std::string(f.word) + "\"";
  }
  return {};
}

const esc::Field* named_field(const esc::Layout& layout, std::string_view prefix, std::size_t& index) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].arg != 0 && layout.fields[i].name.starts_with(prefix)) {
      index = i;
      return &layout.fields[i];
    }
  return nullptr;
}

std::string tables_problem(const std::filesystem::path& dir) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    std::filesystem::path table = dir / name;
    std::ifstream in(table, std::ios::binary);
    if (!in)
      return "não foi possível ler " + table.string() + " (" + system_message(errno) +
             "); as verificações de CFOP e NCM usam cfop.res e ncm.res da pasta " + dir.string() +
             ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  return {};
}

struct ProductUse {
  std::size_t line;
  std::size_t column;
  std::string record;
  std::string field;
  std::size_t more = 0;  // later lines with the same code
};

struct TotalsLine {
  std::size_t line;
  std::string text;
};

class Validator {
 public:
  Validator(const ValidarOptions& o, Report& report) : options_(o), report_(report) {
    esc::Inicia_SIntegra(session_, o.tables);
    // One run reads the tables as they are when it starts.
    session_.cfop.set_recheck_interval(std::chrono::hours(24));
    session_.ncm.set_recheck_interval(std::chrono::hours(24));
  }

  // Takes the next line; false when the file is of another format and reading stops.
  bool line(const FileLine& read);
  void finish();
  const Tally& tally() const { return tally_; }
  std::size_t lines() const { return lines_; }
  bool unchecked() const { return kind_ != Kind::None && !head_accepted_; }

 private:
  void add(std::size_t line, std::size_t column, std::string record, std::string field, std::string message) {
    report_.add({line, column, std::move(record), std::move(field), std::move(message)});
  }
  void record_line(std::size_t number, std::string_view line, const esc::NamedLayout& named);
  void form_findings(std::size_t number, std::string_view line, const esc::Layout& layout,
                     const std::string& record, std::string_view written, bool session_fields);
  void ascending(std::size_t number, std::string_view type, const std::string& record);
  void totals_line(std::size_t number, std::string_view line);
  void digest_line(std::size_t number, std::string_view line);
  void check_totals();

  const ValidarOptions& options_;
  Report& report_;
  esc::Session session_;
  Kind kind_ = Kind::None;
  escriturador::OrderRules order_;
  bool head_accepted_ = false;
  std::string uf_;
  std::string taxpayer_;   // CNPJ and state registration as record 10 has them
  std::size_t lines_ = 0;  // every line, blank or not
  std::size_t last_line_ = 0;
  Tally tally_;
  std::map<std::string, std::size_t> by_type_;  // for record 90: lines by their two-digit type
  std::array<std::int32_t, static_cast<std::size_t>(esc::Counter::kCount)> counters_{};
  std::vector<TotalsLine> totals_;
  std::size_t closing_line_ = 0;  // of the first line 90 or EAD
  std::size_t after_closing_ = 0;
  esc::EFile e_file_;
  std::unordered_map<std::string, ProductUse> used_;
  std::unordered_set<std::string> described_;
  std::vector<const esc::NamedLayout*> candidates_;
  struct Placed {
    std::size_t line = 0;
    int rank = -1;
    std::string record;
  };
  Placed previous_;    // the last record line
  int highest_ = -1;   // the highest rank before it
  Placed highest_at_;  // where that rank began
};

// The sorting rank of a record type: 60R after the 60M group and 61R after 61.
int rank_of(std::string_view type) {
  int number = 0;
  for (char c : type.substr(type.starts_with("E") ? 1 : 0, 2)) number = number * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  return number * 10 + (type == "60R" || type == "61R" ? 1 : 0);
}

void Validator::ascending(std::size_t n, std::string_view type, const std::string& record) {
  const Placed current{n, rank_of(type), record};
  if (previous_.line != 0 && current.rank < previous_.rank) {
    if (current.rank >= highest_) {
      // The line before went ahead of its place: this line follows the ones before it.
      add(previous_.line, 1, previous_.record, "",
          "fora de ordem: o registro " + previous_.record + " vem antes do registro " + record + " (linha " +
              std::to_string(n) + "); os registros seguem a ordem crescente dos tipos");
      previous_ = current;
      return;
    }
    add(n, 1, record, "",
        "fora de ordem: o registro " + record + " vem depois do registro " + highest_at_.record + " (linha " +
            std::to_string(highest_at_.line) + "); os registros seguem a ordem crescente dos tipos");
    return;  // the order goes on from the lines in place
  }
  if (previous_.line != 0 && previous_.rank > highest_) {
    highest_ = previous_.rank;
    highest_at_ = previous_;
  }
  previous_ = current;
}

bool Validator::line(const FileLine& read) {
  lines_ = read.number;
  last_line_ = read.number;
  const std::size_t n = read.number;
  if (read.length == 0) {
    add(n, 1, "", "", "linha em branco");
    return true;
  }
  Decoded decoded = decode_line(read.text, options_.utf8);
  const std::string_view line = decoded.text;
  if (kind_ == Kind::None) {
    // The first line tells a file of another format: nothing more is read of it.
    const bool placed = esc::place_line(line, uf_, candidates_) != nullptr;
    if (read.nul || (!placed && candidates_.empty())) {
      add(n, 1, "", "",
          std::string("o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF: ") +
              (read.nul ? "tem bytes nulos (um arquivo binário?)"
                        : "a primeira linha, " + shown(line.substr(0, 20)) + (line.size() > 20 ? "...," : ",") +
                              " não começa por um tipo de registro"));
      tally_.add("?");
      return false;
    }
  }
  if (!read.ended)
    add(n, read.length + 1, "", "", "a última linha termina sem fim de linha (CR LF): o arquivo pode estar cortado");
  if (read.length > FileLines::kKeptBytes) {
    add(n, 1, "", "", "linha de " + std::to_string(read.length) + " bytes: nenhum registro tem uma linha tão longa");
    tally_.add("?");
    return true;
  }
  if (!decoded.problem.empty()) add(n, decoded.column, "", "", decoded.problem);

  if (kind_ == Kind::Sintegra && line.starts_with("90")) {
    tally_.add("90");
    return totals_line(n, line), true;
  }
  if (kind_ == Kind::Ecf && line.starts_with(kDigestType)) {
    tally_.add("EAD");
    return digest_line(n, line), true;
  }
  if (closing_line_ != 0 && after_closing_++ == 0)
    add(n, 1, "", "",
        std::string("a linha ") + std::to_string(closing_line_) + " (" +
            (kind_ == Kind::Ecf ? "EAD" : "registro 90") + ") fecha o arquivo; esta linha e as seguintes vêm depois dela");

  const esc::NamedLayout* named = esc::place_line(line, uf_, candidates_);
  if (named == nullptr) {
    tally_.add("?");
    if (candidates_.empty()) {
      add(n, 1, "", "", "nenhum registro começa assim: " + shown(line.substr(0, 20)) + (line.size() > 20 ? "..." : ""));
      return true;
    }
    std::string which;
    for (const esc::NamedLayout* c : candidates_)
      which += (which.empty() ? "" : " ou ") + record_name(*c) + " (" + std::to_string(c->layout->length) + " caracteres)";
    add(n, 1, std::string(candidates_.front()->layout->type), "",
        "linha de " + std::to_string(line.size()) + " caracteres; pode ser " + which +
            (uf_.empty() ? ", e falta a UF do registro 10 para decidir" : ", e a UF " + uf_ + " do registro 10 não decide"));
    return true;
  }
  record_line(n, line, *named);
  return true;
}

void Validator::record_line(std::size_t n, std::string_view line, const esc::NamedLayout& named) {
  const esc::Layout& layout = *named.layout;
  const std::string record = record_name(named);
  const bool ecf = layout.type.starts_with("E");
  tally_.add(record);
  if (kind_ == Kind::None) kind_ = ecf ? Kind::Ecf : Kind::Sintegra;
  if ((kind_ == Kind::Ecf) != ecf) {
    add(n, 1, record, "",
        kind_ == Kind::Ecf ? "registro do SINTEGRA num arquivo eletrônico de ECF"
                           : "registro do arquivo eletrônico de ECF num arquivo do SINTEGRA");
    return;
  }
  const bool head = layout.type == (ecf ? "E00" : "10");
  if (ecf) {
    e_file_.append(line);
  } else if (!head && layout.type != "11") {
    ++by_type_[std::string(layout.type.substr(0, 2))];
    if (layout.counter != esc::Counter::None) ++counters_[static_cast<std::size_t>(layout.counter)];
  }
  // The ascending order is judged here, a line late, to blame the one line out of
  // place rather than each of the lines after it; the other rules of the order are
  // the input's.
  if (auto misplaced = order_.next(layout.type, n); misplaced && !misplaced->text.starts_with(kOutOfOrder))
    add(n, 1, record, "", misplaced->text);
  ascending(n, layout.type, record);

  if (line.size() != layout.length) {
    add(n, std::min(line.size(), layout.length) + 1, record, "",
        "a linha tem " + std::to_string(line.size()) + " caracteres; a do registro " + record + " tem " +
            std::to_string(layout.length) + utf8_hint(line));
    return;
  }
  if (head && !ecf) {
    std::size_t index = 0;
    if (named_field(layout, kUfField, index) != nullptr) uf_ = trim(esc::field_text(layout, index, line));
    taxpayer_ = line.substr(2, kTotalsHead - 2);
  }

  const std::vector<std::string> args = esc::read_arguments(layout, line);
  const std::vector<std::string_view> views(args.begin(), args.end());
  if (head_accepted_ || head) {
    esc::Built built = esc::build(session_, layout, views);
    if (built.accepted) {
      head_accepted_ = head_accepted_ || head;
      if (built.text != line) form_findings(n, line, layout, record, built.text, true);
    } else {
      const std::vector<std::string> values = esc::field_values(session_, layout, views);
      const std::string written = esc::compose_line(layout, esc::format_fields(layout, values));
      std::size_t index = 0;
      const esc::Field* f =
          built.failed != nullptr ? esc::field_of_argument(layout, built.failed->field, &index) : nullptr;
      bool explained = false;
      if (written != line) {
        form_findings(n, line, layout, record, written, true);
        // A field out of its form is read as the builder would take it; a check that
        // then fails on it says nothing more.
        for (std::size_t i : esc::differing_fields(layout, line, written)) explained = explained || (f != nullptr && i == index);
      }
      if (!explained)
        add(n, f != nullptr ? esc::field_column(layout, index) : 1, record, f != nullptr ? std::string(f->name) : "",
            utf8(built.text));
    }
  } else {
    const std::vector<std::string> values = esc::field_values(session_, layout, views);
    const std::string written = esc::compose_line(layout, esc::format_fields(layout, values));
    if (written != line) form_findings(n, line, layout, record, written, false);
  }

  // Product codes: those used, with their first line, and those described.
  std::size_t index = 0;
  const bool user = std::find(std::begin(kProductUsers), std::end(kProductUsers), layout.type) != std::end(kProductUsers);
  if (!user && layout.type != kProductRecord) return;
  const esc::Field* f = named_field(layout, kProductField, index);
  if (f == nullptr) return;
  std::string code(trim(esc::field_text(layout, index, line)));
  if (code.empty()) return;
  if (!user) {
    described_.insert(std::move(code));
    return;
  }
  auto [at, inserted] = used_.try_emplace(std::move(code), ProductUse{n, esc::field_column(layout, index), record, std::string(f->name)});
  if (!inserted) ++at->second.more;
}

void Validator::form_findings(std::size_t n, std::string_view line, const esc::Layout& layout,
                              const std::string& record, std::string_view written, bool session_fields) {
  for (std::size_t i : esc::differing_fields(layout, line, written)) {
    if (i >= layout.fields.size()) continue;
    const esc::Field& f = layout.fields[i];
    if (!session_fields && f.source != esc::Source::Argument) continue;
    const std::string_view have = esc::field_text(layout, i, line);
    const std::string_view want = esc::field_text(layout, i, written);
    std::string message;
    if (f.form == esc::Form::Filler) message = shown(have) + ": o campo fica em branco";
    else if (f.form == esc::Form::Literal) message = shown(have) + ": o campo tem " + shown(want);
    else if (f.source != esc::Source::Argument) message = shown(have) + " difere do registro 10, que tem " + shown(want);
    else if (f.form == esc::Form::Date) message = shown(have) + " fora da forma do campo (" + form_words(f) + ")";
    else message = shown(have) + " fora da forma do campo (" + form_words(f) + "); o programa escreveria " + shown(want);
    add(n, esc::field_column(layout, i), record, std::string(f.name.empty() ? "" : f.name), message);
  }
}

void Validator::totals_line(std::size_t n, std::string_view line) {
  if (closing_line_ == 0) closing_line_ = n;
  if (totals_.size() == kMostTotalsLines) {
    add(n, 1, "90", "", "mais de " + std::to_string(kMostTotalsLines) + " linhas do registro 90");
    return;
  }
  totals_.push_back({n, std::string(line)});
}

void Validator::digest_line(std::size_t n, std::string_view line) {
  if (closing_line_ != 0) {
    add(n, 1, "EAD", "", "a linha EAD aparece uma só vez; já está na linha " + std::to_string(closing_line_));
    return;
  }
  closing_line_ = n;
  const std::string expected = std::string(kDigestType) + e_file_.digest_hex().substr(0, kDigestDigits);
  if (line.size() != expected.size()) {
    add(n, std::min(line.size(), expected.size()) + 1, "EAD", "",
        "a linha tem " + std::to_string(line.size()) + " caracteres; a do EAD tem " + std::to_string(expected.size()));
  } else if (line != expected) {
    add(n, kDigestType.size() + 1, "EAD", "Assinatura Digital",
        shown(line.substr(kDigestType.size())) + " não confere com as linhas anteriores, cujo resumo é " +
            shown(std::string_view(expected).substr(kDigestType.size())));
  }
}

void Validator::check_totals() {
  if (totals_.empty()) {
    add(last_line_, 1, "90", "", "falta o registro 90 no fim do arquivo");
    return;
  }
  // The number of lines of each type the lines 90 give, and the whole file's.
  std::map<std::string, std::size_t> given;
  bool consistent = true;
  bool damaged = false;  // a line 90 of the wrong length: its entries cannot all be read
  auto finding = [&](std::size_t line, std::size_t column, std::string message) {
    consistent = false;
    add(line, column, "90", "", std::move(message));
  };
  const char count_digit = static_cast<char>('0' + totals_.size());
  for (const TotalsLine& t : totals_) {
    const std::string_view text = t.text;
    if (text.size() != kTotalsLength) {
      finding(t.line, std::min(text.size(), kTotalsLength) + 1,
              "a linha tem " + std::to_string(text.size()) + " caracteres; a do registro 90 tem " +
                  std::to_string(kTotalsLength));
      damaged = true;
      continue;
    }
    if (!taxpayer_.empty() && text.substr(2, kTotalsHead - 2) != taxpayer_)
      finding(t.line, 3, "CNPJ e inscrição estadual " + shown(text.substr(2, kTotalsHead - 2)) +
                             " diferem dos do registro 10, " + shown(taxpayer_));
    for (std::size_t at = kTotalsHead; at + kTotalsEntry <= kTotalsEntriesEnd; at += kTotalsEntry) {
      std::string_view entry = text.substr(at, kTotalsEntry);
      if (trim(entry).empty()) continue;
      std::string type(entry.substr(0, 2));
      std::string_view count = entry.substr(2);
      if (!std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        finding(t.line, at + 3, "o total do tipo " + shown(type) + " não é um número: " + shown(count));
        continue;
      }
      std::size_t value = std::stoul(std::string(count));
      if (given.count(type) != 0) {
        finding(t.line, at + 1, "o tipo " + shown(type) + " aparece mais de uma vez no registro 90");
        continue;
      }
      given[type] = value;
      std::size_t present = type == kTotalType ? lines_ : (by_type_.count(type) != 0 ? by_type_[type] : 0);
      if (value != present)
        finding(t.line, at + 3,
                type == kTotalType ? "o total de linhas do arquivo é " + std::to_string(value) + "; o arquivo tem " +
                                         std::to_string(present)
                                   : "o registro 90 dá " + std::to_string(value) + " linhas do tipo " + type +
                                         "; o arquivo tem " + std::to_string(present));
    }
    if (text.back() != count_digit)
      finding(t.line, kTotalsLength, "o número de linhas do registro 90 é " + shown(text.substr(kTotalsLength - 1)) +
                                         "; o arquivo tem " + std::to_string(totals_.size()));
  }
  const std::size_t last = totals_.back().line;
  if (damaged) return;
  for (const auto& [type, count] : by_type_)
    if (given.count(type) == 0)
      finding(last, 1, "o registro 90 não dá o total do tipo " + type + " (" + std::to_string(count) +
                           (count == 1 ? " linha)" : " linhas)"));
  if (given.count(std::string(kTotalType)) == 0)
    finding(last, 1, "o registro 90 não dá o total de linhas do arquivo (tipo 99)");

  // What is left: the entries in the program's order and places.
  if (!consistent || !head_accepted_) return;
  esc::Session& s = session_;
  s.counters = counters_;
  for (std::size_t i = 0; i < totals_.size(); ++i) {
    esc::Built built = esc::Registro90(s, static_cast<std::int32_t>(i));
    if (built.accepted && built.text != totals_[i].text) {
      std::size_t column = 1;
      while (column <= built.text.size() && built.text[column - 1] == totals_[i].text[column - 1]) ++column;
      add(totals_[i].line, column, "90", "", "a linha difere da que o programa escreveria: " + shown(built.text));
    }
  }
}

void Validator::finish() {
  if (lines_ == 0) {
    add(1, 1, "", "", "o arquivo está vazio");
    return;
  }
  if (kind_ == Kind::None) {
    if (report_.count() == 0) add(1, 1, "", "", "nenhum registro no arquivo");
    return;
  }
  if (auto missing = order_.at_end()) add(last_line_, 1, "", "", *missing);
  if (kind_ == Kind::Sintegra) check_totals();
  if (kind_ == Kind::Ecf && closing_line_ == 0) add(last_line_, 1, "EAD", "", "falta a linha EAD no fim do arquivo");

  std::vector<std::pair<std::string, ProductUse>> missing;
  for (auto& [code, use] : used_)
    if (described_.count(code) == 0) missing.emplace_back(code, use);
  std::sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) { return a.second.line < b.second.line; });
  for (const auto& [code, use] : missing)
    add(use.line, use.column, use.record, use.field,
        "o produto " + shown(code) + " não tem registro 75" +
            (use.more == 0 ? std::string()
                           : " (e aparece em mais " + std::to_string(use.more) + (use.more == 1 ? " linha)" : " linhas)")));
}

}  // namespace

int validar(const ValidarOptions& options) {
  std::error_code ec;
  const std::string name = as_utf8(options.file);
  if (std::filesystem::is_directory(options.file, ec)) {
    std::fprintf(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  std::FILE* file = std::fopen(options.file.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: não foi possível ler: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  FileLines lines(file);
  if (std::string problem = tables_problem(options.tables); !problem.empty()) {
    std::fprintf(stderr, "escriturador: %s\n", problem.c_str());
    return kUnreadable;
  }
  const std::uintmax_t size = std::filesystem::file_size(options.file, ec);

  Report report(options.file, options.json);
  Validator validator(options, report);
  FileLine line;
  while (lines.next(line)) {
    report.progress(line.number, lines.offset(), ec ? 0 : size);
    if (!validator.line(line)) break;
  }
  if (lines.failed()) {
    report.close();
    std::fprintf(stderr, "%s: erro de leitura: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  validator.finish();
  report.close();

  std::size_t n = validator.lines();
  std::string summary = report.file() + ": " + std::to_string(n) + (n == 1 ? " linha lida" : " linhas lidas");
  if (std::string by = validator.tally().text(); !by.empty()) summary += " (" + by + ")";
  std::size_t found = report.count();
  summary += found == 0 ? "; nenhum problema encontrado"
                        : "; " + std::to_string(found) + (found == 1 ? " problema encontrado" : " problemas encontrados");
  if (validator.unchecked())
    summary += "\n" + report.file() + ": sem um registro de abertura aceito, as linhas não passaram pelas verificações da biblioteca, só pela forma dos campos";
  std::fprintf(stderr, "%s\n", summary.c_str());
  return found == 0 ? 0 : 1;
}

}  // namespace escriturador

#include "gerar.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "format/ansi.hpp"
#include "file_lines.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "records/catalog.hpp"
#include "rules.hpp"

namespace escriturador {
namespace {

constexpr std::size_t kProgressEvery = 10000;
constexpr std::size_t kReadBlock = 1 << 16;
// Record 90 ends each line with the number of its lines, one digit.
constexpr int kMostTotalsLines = 9;

enum class FileKind { None, Sintegra, Ecf };

FileKind kind_of(std::string_view record) {
  return !record.empty() && record.front() == 'E' ? FileKind::Ecf : FileKind::Sintegra;
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// "|50|a|b|" gives {"50", "a", "b"} in `parts`; false when the line is not framed by bars.
bool split(std::string_view line, std::vector<std::string_view>& parts) {
  parts.clear();
  if (line.size() < 3 || line.front() != '|' || line.back() != '|') return false;
  line = line.substr(1, line.size() - 2);
  for (std::size_t at = 0;;) {
    std::size_t bar = line.find('|', at);
    parts.push_back(line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  return !parts.front().empty();
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The field as the library takes it, in Windows-1252, or nothing with the reason it
// cannot be. ASCII is the same in both, so only a field beyond it is converted, into
// `storage`; the answer is then a view of `storage`, else of `field`.
std::optional<std::string_view> to_ansi(std::string_view field, bool cp1252, std::string& storage, std::string& why) {
  std::string_view bytes = field;
  if (!cp1252 && !is_ascii(field)) {
    storage = esc::Utf8ToAnsi(field);
    // The conversion writes '?' for what it cannot carry over.
    if (std::count(storage.begin(), storage.end(), '?') != std::count(field.begin(), field.end(), '?')) {
      why = is_utf8(field) ? "tem um caractere que não existe em Windows-1252"
                              : "não é UTF-8 válido (para uma entrada em Windows-1252, use --cp1252)";
      return std::nullopt;
    }
    bytes = storage;
  }
  if (bytes.size() > 255) {
    why = "tem " + std::to_string(bytes.size()) + " bytes; o máximo é 255";
    return std::nullopt;
  }
  return bytes;
}

// The lines of the input, read in large blocks rather than through the stream's own
// few kilobytes at a time. '\n' ends a line and is not part of it; a last line without
// it counts, as with std::getline.
class InputLines {
 public:
  explicit InputLines(std::istream& in) : in_(in), block_(kReadBlock) {}

  // The next line, a view valid until the next call; false at the end of the input.
  bool next(std::string_view& line) {
    carried_.clear();
    bool carrying = false;
    for (;;) {
      if (at_ == size_ && !fill()) {
        line = carried_;
        return carrying;
      }
      const char* start = block_.data() + at_;
      const std::size_t left = size_ - at_;
      const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
      if (newline == nullptr) {  // the line goes on in the next block
        carried_.append(start, left);
        carrying = true;
        at_ = size_;
        continue;
      }
      const auto length = static_cast<std::size_t>(newline - start);
      at_ += length + 1;
      if (!carrying) {
        line = std::string_view(start, length);
      } else {
        carried_.append(start, length);
        line = carried_;
      }
      return true;
    }
  }

 private:
  bool fill() {
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    size_ = static_cast<std::size_t>(in_.gcount());
    at_ = 0;
    return size_ > 0;
  }

  std::istream& in_;
  std::vector<char> block_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::string carried_;  // the part of a line in earlier blocks, and then the line
};

// What the program needs of a record type, looked up once for all its lines.
struct RecordType {
  std::string name;  // "50"
  const RecordExport* record;
  const esc::Layout* layout;  // null when the core has no field table for it
  std::vector<const esc::Field*> fields;  // the field each argument fills, by 0-based argument
};

class RecordTypes {
 public:
  explicit RecordTypes(const Library& library) : library_(library) {}

  // The type named `name`, or null when the export list has none.
  const RecordType* find(std::string_view name) {
    if (last_ != nullptr && last_->name == name) return last_;  // lines of a type come together
    for (const RecordType& type : seen_)
      if (type.name == name) return last_ = &type;
    const RecordExport* record = library_.record(name);
    if (record == nullptr) return nullptr;
    RecordType& type = seen_.emplace_back(RecordType{std::string(name), record, esc::find_layout(record->name), {}});
    for (std::size_t arg = 1; type.layout != nullptr && arg <= record->fields; ++arg)
      type.fields.push_back(field_of(*type.layout, arg));
    return last_ = &type;
  }

 private:
  const Library& library_;
  std::deque<RecordType> seen_;  // a deque keeps the answers in place
  const RecordType* last_ = nullptr;
};

// The messages on stderr, with the progress line kept out of their way.
class Reporter {
 public:
  Reporter(std::string input, bool cp1252)
      : input_(std::move(input)), cp1252_(cp1252), progress_(stderr_is_terminal()) {}

  // `line` 0 stands for the lines the program adds after the input.
  void refuse(std::size_t line, std::string_view record, std::string_view message) {
    clear_progress();
    std::string where = input_ + ":";
    if (line > 0) where += std::to_string(line) + ":";
    std::string name = cp1252_ ? esc::AnsiToUtf8(record) : std::string(record);
    std::fprintf(stderr, "%s %s%s%s\n", where.c_str(), name.c_str(), name.empty() ? "" : ": ",
                 std::string(message).c_str());
    ++refused_;
  }
  void refuse_library(std::size_t line, std::string_view record, std::string_view message) {
    refuse(line, record, esc::AnsiToUtf8(message));
  }
  // A remark that refuses nothing.
  void warn(std::size_t line, std::string_view record, std::string_view message) {
    clear_progress();
    std::fprintf(stderr, "%s:%zu: %s: aviso: %s\n", input_.c_str(), line, std::string(record).c_str(),
                 std::string(message).c_str());
  }
  void note(std::string_view message) {
    clear_progress();
    std::fprintf(stderr, "%s: %s\n", input_.c_str(), std::string(message).c_str());
  }
  void fail(std::string_view file, std::string_view message) {
    clear_progress();
    std::fprintf(stderr, "%s: %s\n", std::string(file).c_str(), std::string(message).c_str());
    ++refused_;
  }
  void progress(std::size_t lines) {
    if (!progress_ || lines % kProgressEvery != 0) return;
    std::string text = input_ + ": " + std::to_string(lines) + " linhas";
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    shown_ = text.size();
  }
  void clear_progress() {
    if (shown_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    shown_ = 0;
  }
  std::size_t refused() const { return refused_; }

 private:
  std::string input_;
  bool cp1252_;
  bool progress_;
  std::size_t shown_ = 0;
  std::size_t refused_ = 0;
};

bool refused(std::string_view result) { return result.empty() || result.front() == '-'; }

void write_line(Output& out, std::string_view text) { out.write(text, "\r\n"); }

// The lines written, by record type, in the order the types first came.
class Tally {
 public:
  void add(std::string_view type) {
    ++total_;
    for (auto& [name, count] : counts_)
      if (name == type) return void(++count);
    counts_.emplace_back(std::string(type), 1);
  }
  std::string text() const {
    std::string out = std::to_string(total_) + (total_ == 1 ? " linha" : " linhas") + " (";
    for (std::size_t i = 0; i < counts_.size(); ++i)
      out += (i == 0 ? "" : ", ") + counts_[i].first + ": " + std::to_string(counts_[i].second);
    return out + ")";
  }

 private:
  std::size_t total_ = 0;
  std::vector<std::pair<std::string, std::size_t>> counts_;
};

// Record 90 (every line, by index) after a SINTEGRA file; the EAD line after an E file.
void write_closing_lines(const Library& library, FileKind kind, Output& out, Reporter& report,
                         const std::string& input, Tally& tally) {
  if (kind == FileKind::Sintegra) {
    for (int index = 0;; ++index) {
      std::string line = library.totals_line(index);
      if (index > 0 && line.starts_with("-3 ")) return;  // past the last line
      if (refused(line)) return report.refuse_library(0, "90", line);
      if (index == kMostTotalsLines) return report.refuse(0, "90", "Registro90 não deu o fim das suas linhas");
      write_line(out, line);
      tally.add("90");
    }
  }
  if (kind == FileKind::Ecf) {
    std::string line = library.digest_line();
    if (refused(line)) return report.refuse_library(0, "EAD", line);
    write_line(out, line);
    return tally.add("EAD");
  }
  report.fail(input, "nenhum registro na entrada");
}

// Why the library could not read its reference tables from `dir`, or empty.
std::string unreadable_tables(const std::filesystem::path& dir) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    std::filesystem::path table = dir / name;
    std::error_code ec;
    std::ifstream in(table, std::ios::binary);
    std::string why;
    if (!in) why = system_message(errno);
    else if (!std::filesystem::is_regular_file(table, ec)) why = "não é um arquivo";
    if (!why.empty())
      return "não foi possível ler " + table.string() + " (" + why + "); a biblioteca lê cfop.res e ncm.res da pasta " +
             dir.string() + ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  // A table with no code (empty, or its heading alone) would make every code invalid.
  if (std::string why = escriturador::unusable_tables(dir); !why.empty())
    return why + ": ponha lá as tabelas em vigor ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  return {};
}

// A field in Windows-1252 that reads as UTF-8 with letters beyond ASCII: an UTF-8 input
// given --cp1252, which would be written with two wrong letters for each accented one.
bool looks_utf8(std::string_view field) {
  return std::any_of(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
         is_utf8(field);
}

}  // namespace

int gerar(const Library& library, const GerarOptions& options) {
  Reporter report(options.input, options.cp1252);

  std::error_code ec;
  if (std::filesystem::is_directory(options.input, ec)) {
    report.fail(options.input, "é um diretório, não um arquivo");
    return 1;
  }
  std::ifstream in(options.input, std::ios::binary);
  if (!in) {
    report.fail(options.input, std::string("não foi possível ler: ") + system_message(errno));
    return 1;
  }
  std::string why;
  Output out(options.output);
  if (why = out.check(options.input); !why.empty()) {
    report.fail(options.output, why);
    return 1;
  }
  if (std::string problem = unreadable_tables(options.tables); !problem.empty()) {
    report.fail("escriturador", problem);
    return 1;
  }
  if (!out.open(why)) {
    report.fail(options.output, "não foi possível criar: " + why);
    return 1;
  }

  library.start_session();
  FileKind kind = FileKind::None;
  OrderRules order;
  // Until record 10 (or E00) is accepted, the library would refuse every line for want
  // of its period; the lines are then checked by the program only.
  bool head_accepted = false;
  bool said_unchecked = false;
  Tally tally;
  RecordTypes types(library);
  // What one line needs, kept from line to line rather than made anew for each.
  InputLines lines(in);
  std::string_view raw;
  std::vector<std::string_view> parts;
  std::vector<std::string_view> fields;  // as the library takes them
  std::vector<std::string> converted(kMostFields);  // fields that were not ASCII, by index
  std::vector<Reading> readings(kMostFields);       // fields as read_field made them, by index
  std::string result;
  for (std::size_t number = 1; lines.next(raw); ++number) {
    report.progress(number);
    std::string_view line = raw;
    if (number == 1 && !options.cp1252 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;

    if (!split(line, parts)) {
      report.refuse(number, {}, "a linha não tem a forma |registro|campo|...|campo|");
      continue;
    }
    std::string_view name = parts.front();
    if (name == "90" || name == "EAD") {
      report.refuse(number, name, "esta linha é escrita pelo programa no fim do arquivo; tire-a da entrada");
      continue;
    }
    const RecordType* type = types.find(name);
    if (type == nullptr) {
      std::vector<std::string_view> names;
      for (const RecordExport& r : kRecords) names.push_back(r.record());
      std::string guess = closest(name, names);
      report.refuse(number, name, "registro desconhecido" + (guess.empty() ? "" : " (seria " + guess + "?)"));
      continue;
    }
    const RecordExport* record = type->record;
    if (!library.exports(*record)) {
      report.refuse(number, name, "a biblioteca carregada não exporta " + std::string(record->name));
      continue;
    }
    if (kind == FileKind::None) kind = kind_of(name);
    if (kind_of(name) != kind) {
      report.refuse(number, name,
                    kind == FileKind::Ecf ? "registro do SINTEGRA num arquivo eletrônico de ECF"
                                          : "registro do arquivo eletrônico de ECF num arquivo do SINTEGRA");
      continue;
    }
    std::size_t given = parts.size() - 1;
    if (given != record->fields) {
      report.refuse(number, name,
                    std::to_string(given) + (given == 1 ? " campo" : " campos") + "; o registro tem " +
                        std::to_string(record->fields) + " (escriturador campos " + std::string(name) + ")");
      continue;
    }
    // Each field in Windows-1252, then read as its field table says it is typed.
    fields.clear();
    bool readable = true;
    for (std::size_t i = 1; i < parts.size() && readable; ++i) {
      auto field = to_ansi(parts[i], options.cp1252, converted[i - 1], why);
      if (field && options.cp1252 && looks_utf8(*field)) {
        why = "parece UTF-8 (\"" + std::string(*field) + "\"); sem --cp1252 a entrada é lida como UTF-8";
        field.reset();
      }
      if (field) {
        fields.push_back(*field);
      } else {
        report.refuse(number, name, "o campo " + std::to_string(i) + " " + why);
        readable = false;
      }
    }
    if (!readable) continue;
    for (std::size_t i = 0; i < type->fields.size(); ++i) {
      const esc::Field* f = type->fields[i];
      if (f == nullptr) continue;
      Reading& reading = readings[i];
      read_field(*f, fields[i], reading);
      if (!reading.problem.empty()) {
        report.refuse(number, name, reading.problem);
        readable = false;
      }
      if (!reading.warning.empty()) report.warn(number, name, reading.warning);
      fields[i] = reading.value;
    }
    if (!readable) continue;
    if (auto misplaced = order.next(name, number)) {
      report.refuse(number, name, *misplaced);
      continue;
    }

    const bool head = name == "10" || name == "E00";
    if (!head && !head_accepted) {
      if (!said_unchecked)
        report.note(std::string("sem um registro ") + (kind == FileKind::Ecf ? "E00" : "10") +
                    " aceito, as linhas seguintes não passam pelas verificações da biblioteca");
      said_unchecked = true;
      continue;
    }
    library.build(*record, fields, result);
    if (refused(result)) {
      report.refuse_library(number, name, result);
    } else {
      head_accepted = head_accepted || head;
      if (report.refused() == 0) write_line(out, result);
      tally.add(name);
    }
  }
  if (in.bad()) report.fail(options.input, "erro de leitura");
  report.clear_progress();
  if (auto missing = order.at_end()) report.fail(options.input, *missing);

  if (report.refused() == 0) write_closing_lines(library, kind, out, report, options.input, tally);
  library.finish_session();

  if (report.refused() > 0) {
    out.discard();
    std::size_t n = report.refused();
    std::fprintf(stderr, "%s: %zu %s; %s\n", options.input.c_str(), n, n == 1 ? "erro" : "erros",
                 out.standard() ? "nada foi escrito" : (options.output + " não foi escrito").c_str());
    return 1;
  }
  if (!out.commit(why)) {
    std::fprintf(stderr, "%s: não foi possível escrever: %s\n", options.output.c_str(), why.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s: %s escritas\n", out.where().c_str(), tally.text().c_str());
  return 0;
}

}  // namespace escriturador

#include "gerar.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "format/ansi.hpp"
#include "platform.hpp"

namespace escriturador {
namespace {

constexpr std::size_t kProgressEvery = 10000;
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

// "|50|a|b|" gives {"50", "a", "b"}; nothing when the line is not framed by bars.
std::optional<std::vector<std::string_view>> split(std::string_view line) {
  if (line.size() < 3 || line.front() != '|' || line.back() != '|') return std::nullopt;
  line = line.substr(1, line.size() - 2);
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    std::size_t bar = line.find('|', at);
    parts.push_back(line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  if (parts.front().empty()) return std::nullopt;
  return parts;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
    if (extra > 3 || s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The field as the library takes it, in Windows-1252, or the reason it cannot be.
std::optional<std::string> to_ansi(std::string_view field, bool cp1252, std::string& why) {
  std::string bytes = cp1252 ? std::string(field) : esc::Utf8ToAnsi(field);
  // The conversion writes '?' for what it cannot carry over.
  if (std::count(bytes.begin(), bytes.end(), '?') != std::count(field.begin(), field.end(), '?')) {
    why = valid_utf8(field) ? "tem um caractere que não existe em Windows-1252"
                            : "não é UTF-8 válido (para uma entrada em Windows-1252, use --cp1252)";
    return std::nullopt;
  }
  if (bytes.size() > 255) {
    why = "tem " + std::to_string(bytes.size()) + " bytes; o máximo é 255";
    return std::nullopt;
  }
  return bytes;
}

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

// The output, written to a new file beside it and renamed over it only once complete,
// so that a refused input never leaves a file (or a changed one) behind.
class Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { discard(); }

  bool open(std::string& why) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = path_ + ".tmp-" + std::to_string(random() % 1000000);
      file_ = create_new_file(name);
      if (file_ != nullptr) {
        temp_ = std::move(name);  // only a file made here is ever removed
        return true;
      }
      if (errno != EEXIST) break;
    }
    why = std::strerror(errno);
    return false;
  }
  void line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
  }
  bool commit(std::string& why) {
    bool written = std::ferror(file_) == 0;
    if (!written) why = std::strerror(errno);
    if (std::fclose(file_) != 0 && written) {
      written = false;
      why = std::strerror(errno);
    }
    file_ = nullptr;
    if (!written) {
      discard();
      return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
      why = ec.message();
      discard();
      return false;
    }
    temp_.clear();
    return true;
  }
  void discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
};

bool refused(std::string_view result) { return result.empty() || result.front() == '-'; }

// Record 90 (every line, by index) after a SINTEGRA file; the EAD line after an E file.
void write_closing_lines(const Library& library, FileKind kind, Output& out, Reporter& report,
                         const std::string& input) {
  if (kind == FileKind::Sintegra) {
    for (int index = 0;; ++index) {
      std::string line = library.totals_line(index);
      if (index > 0 && line.starts_with("-3 ")) return;  // past the last line
      if (refused(line)) return report.refuse_library(0, "90", line);
      if (index == kMostTotalsLines) return report.refuse(0, "90", "Registro90 não deu o fim das suas linhas");
      out.line(line);
    }
  }
  if (kind == FileKind::Ecf) {
    std::string line = library.digest_line();
    if (refused(line)) return report.refuse_library(0, "EAD", line);
    return out.line(line);
  }
  report.fail(input, "nenhum registro na entrada");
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
    report.fail(options.input, std::string("não foi possível ler: ") + std::strerror(errno));
    return 1;
  }
  Output out(options.output);
  std::string why;
  if (!out.open(why)) {
    report.fail(options.output, "não foi possível criar: " + why);
    return 1;
  }

  library.start_session();
  FileKind kind = FileKind::None;
  std::string raw;
  std::vector<std::string> fields;
  for (std::size_t number = 1; std::getline(in, raw); ++number) {
    report.progress(number);
    std::string_view line = raw;
    if (number == 1 && !options.cp1252 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;

    auto parts = split(line);
    if (!parts) {
      report.refuse(number, {}, "a linha não tem a forma |registro|campo|...|campo|");
      continue;
    }
    std::string_view name = parts->front();
    if (name == "90" || name == "EAD") {
      report.refuse(number, name, "esta linha é escrita pelo programa no fim do arquivo; tire-a da entrada");
      continue;
    }
    const RecordExport* record = library.record(name);
    if (record == nullptr) {
      report.refuse(number, name, "registro desconhecido");
      continue;
    }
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
    std::size_t given = parts->size() - 1;
    if (given != record->fields) {
      report.refuse(number, name,
                    std::to_string(given) + (given == 1 ? " campo" : " campos") + "; o registro tem " +
                        std::to_string(record->fields));
      continue;
    }
    fields.clear();
    bool convertible = true;
    for (std::size_t i = 1; i < parts->size() && convertible; ++i) {
      auto field = to_ansi((*parts)[i], options.cp1252, why);
      if (field) {
        fields.push_back(std::move(*field));
      } else {
        report.refuse(number, name, "o campo " + std::to_string(i) + " " + why);
        convertible = false;
      }
    }
    if (!convertible) continue;

    std::string result = library.build(*record, fields);
    if (refused(result)) {
      report.refuse_library(number, name, result);
    } else if (report.refused() == 0) {
      out.line(result);
    }
  }
  if (in.bad()) report.fail(options.input, "erro de leitura");
  report.clear_progress();

  if (report.refused() == 0) write_closing_lines(library, kind, out, report, options.input);
  library.finish_session();

  if (report.refused() > 0) {
    out.discard();
    std::size_t n = report.refused();
    std::fprintf(stderr, "%s: %zu %s; %s não foi escrito\n", options.input.c_str(), n,
                 n == 1 ? "erro" : "erros", options.output.c_str());
    return 1;
  }
  if (!out.commit(why)) {
    std::fprintf(stderr, "%s: não foi possível escrever: %s\n", options.output.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

}  // namespace escriturador

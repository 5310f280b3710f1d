#include "validar.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "check/check.hpp"
#include "check/json.hpp"
#include "file_lines.hpp"
#include "platform.hpp"
#include "session/session.hpp"

namespace escriturador {
namespace {

constexpr int kUnreadable = 2;
constexpr std::size_t kProgressEvery = 1 << 16;

// The findings as they come, on standard output; the progress line on stderr.
class Report {
 public:
  Report(std::string file, bool json) : file_(as_utf8(file)), json_(json), progress_(stderr_is_terminal()) {}

  void add(const esc::Finding& f) {
    clear_progress();
    ++count_;
    const std::string_view id = f.rule != nullptr ? f.rule->id : std::string_view{};
    if (json_) {
      std::string out = count_ == 1 ? "[\n  " : ",\n  ";
      out += esc::finding_json(file_, f);
      write_text(stdout, out);
      return;
    }
    std::string out = file_ + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": ";
    if (!f.record.empty()) out += f.record + (f.field.empty() ? "" : " " + f.field) + ": ";
    out += f.message + " [" + std::string(id) + (f.severity == esc::Severity::Aviso ? " aviso" : "") + "]\n";
    write_text(stdout, out);
  }
  void progress(std::size_t line, std::size_t offset, std::uintmax_t size) {
    if (!progress_ || line % kProgressEvery != 0) return;
    int percent = size > 0 ? static_cast<int>(100.0 * static_cast<double>(offset) / static_cast<double>(size)) : 0;
    print(stderr, "\r%s: linha %zu (%d%%)", file_.c_str(), line, percent);
    std::fflush(stderr);
    shown_ = true;
  }
  void clear_progress() {
    if (!shown_) return;
    print(stderr, "\r\033[K");
    shown_ = false;
  }
  void close() {
    clear_progress();
    if (json_) write_text(stdout, count_ == 0 ? "[]\n" : "\n]\n");
    std::fflush(stdout);
  }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  bool json_;
  bool progress_;
  bool shown_ = false;
  std::size_t count_ = 0;
};

std::string tables_problem(const std::filesystem::path& dir) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    std::filesystem::path table = dir / name;
    std::ifstream in(table, std::ios::binary);
    if (!in)
      return "não foi possível ler " + text_of(table) + " (" + system_message(errno) +
             "); as verificações de CFOP e NCM usam cfop.res e ncm.res da pasta " + text_of(dir) +
             ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  return {};
}

std::string counted(std::size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

}  // namespace

void print_rules() {
  for (const esc::Rule& r : esc::all_rules()) {
    std::string out = std::string(r.id) + "\t" + std::string(esc::severity_name(r.severity)) + "\t" +
                      std::string(r.records) + "\t" + std::string(r.text) + "\t(" + std::string(r.source) + ")\n";
    write_text(stdout, out);
  }
}

int validar(const ValidarOptions& options) {
  std::error_code ec;
  const std::string name = as_utf8(options.file);
  if (std::filesystem::is_directory(path_of(options.file), ec)) {
    print(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  std::FILE* file = open_for_reading(options.file);
  if (file == nullptr) {
    print(stderr, "%s: não foi possível ler: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  FileLines lines(file);
  if (std::string problem = tables_problem(options.tables); !problem.empty()) {
    print(stderr, "escriturador: %s\n", problem.c_str());
    return kUnreadable;
  }
  const std::uintmax_t size = std::filesystem::file_size(path_of(options.file), ec);

  esc::Session session;
  esc::Inicia_SIntegra(session, options.tables);
  // One run reads the tables as they are when it starts.
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  Report report(options.file, options.json);
  esc::Checker checker(session, {.utf8 = options.utf8, .estrito = options.estrito},
                       [&](const esc::Finding& f) { report.add(f); });
  esc::FileLine line;
  while (lines.next(line)) {
    report.progress(line.number, lines.offset(), ec ? 0 : size);
    if (!checker.line(line)) break;
  }
  if (lines.failed()) {
    report.close();
    print(stderr, "%s: erro de leitura: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  checker.finish(lines);
  report.close();

  std::size_t n = checker.lines();
  std::string summary = report.file() + ": " + counted(n, " linha lida", " linhas lidas");
  std::string by;
  for (const auto& [record, count] : checker.tally()) by += (by.empty() ? "" : ", ") + record + ": " + std::to_string(count);
  if (!by.empty()) summary += " (" + by + ")";
  const std::size_t errors = checker.errors();
  const std::size_t warnings = checker.warnings();
  if (errors + warnings == 0) summary += "; nenhum problema encontrado";
  else
    summary += "; " + counted(errors, " erro", " erros") + ", " + counted(warnings, " aviso", " avisos") +
               (errors + warnings == 1 ? " encontrado" : " encontrados");
  if (checker.unchecked())
    summary += "\n" + report.file() + ": sem um registro de abertura aceito, as linhas não passaram pelas verificações da biblioteca, só pela forma dos campos";
  print(stderr, "%s\n", summary.c_str());
  return errors != 0 || (options.avisos_sao_erros && warnings != 0) ? 1 : 0;
}

}  // namespace escriturador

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
#include "format/format.hpp"
#include "built_check.hpp"
#include "file_lines.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "input/input.hpp"

namespace escriturador {
namespace {

constexpr std::size_t kProgressEvery = 10000;
constexpr std::size_t kReadBlock = 1 << 16;

// The loaded library as the input's line builder.
class LibraryLines final : public LineBuilder {
 public:
  explicit LibraryLines(const Library& library) : library_(library) {}
  std::string_view build(const esc::NamedLayout& builder, std::span<const std::string_view> fields) override {
    if (&builder != last_builder_) {  // lines of a type come together
      last_builder_ = &builder;
      last_record_ = library_.record(record_name(builder));
    }
    return library_.build(*last_record_, fields);
  }
  std::string_view totals_line(int index) override { return result_ = library_.totals_line(index); }
  std::string_view digest_line() override { return result_ = library_.digest_line(); }
  std::string unavailable(const esc::NamedLayout& builder) const override {
    const RecordExport* record = library_.record(record_name(builder));
    if (record == nullptr || !library_.exports(*record)) return "a biblioteca carregada não exporta " + std::string(builder.builder);
    if (record->fields != esc::arguments(*builder.layout))
      return "a biblioteca carregada tem outro número de campos para " + std::string(builder.builder);
    return {};
  }

 private:
  const Library& library_;
  std::string result_;
  const esc::NamedLayout* last_builder_ = nullptr;
  const RecordExport* last_record_ = nullptr;
};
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

// The messages on stderr, with the progress line kept out of their way.
class Reporter {
 public:
  explicit Reporter(std::string input) : input_(std::move(input)), progress_(stderr_is_terminal()) {}

  // ENTRADA:LINHA: registro: [aviso: ]mensagem; under an error, the line as typed.
  // Line 0 stands for the lines the program adds after the input.
  void finding(const Finding& f) {
    clear_progress();
    std::string where = input_ + ":";
    if (f.line > 0) where += std::to_string(f.line) + ":";
    const char* kind = f.severity == Severity::Warning ? "aviso: " : f.severity == Severity::Note ? "nota: " : "";
    print(stderr, "%s %s%s%s%s\n", where.c_str(), f.record.c_str(), f.record.empty() ? "" : ": ", kind,
                 f.text.c_str());
    if (f.severity == Severity::Error && !f.context.empty()) print(stderr, "    %s\n", f.context.c_str());
    if (f.severity == Severity::Error) ++refused_;
  }
  void note(std::string_view message) {
    clear_progress();
    print(stderr, "%s: %s\n", input_.c_str(), std::string(message).c_str());
  }
  void fail(std::string_view file, std::string_view message) {
    clear_progress();
    print(stderr, "%s: %s\n", std::string(file).c_str(), std::string(message).c_str());
    ++refused_;
  }
  void progress(std::size_t lines) {
    if (!progress_ || lines % kProgressEvery != 0) return;
    std::string text = input_ + ": " + std::to_string(lines) + " linhas";
    print(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    shown_ = text.size();
  }
  void clear_progress() {
    if (shown_ == 0) return;
    print(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    shown_ = 0;
  }
  std::size_t refused() const { return refused_; }

 private:
  std::string input_;
  bool progress_;
  std::size_t shown_ = 0;
  std::size_t refused_ = 0;
};

void write_line(Output& out, std::string_view text) { out.write(text, "\r\n"); }

// The lines written, by record type, in the order the types first came.
class Tally {
 public:
  void add(std::string_view type) {
    ++total_;
    if (last_ < counts_.size() && esc::SameText(counts_[last_].first, type)) return void(++counts_[last_].second);
    for (last_ = 0; last_ < counts_.size(); ++last_)
      if (esc::SameText(counts_[last_].first, type)) return void(++counts_[last_].second);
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
  std::size_t last_ = 0;  // the type of the line before, as lines of a type come together
};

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
      return "não foi possível ler " + text_of(table) + " (" + why + "); a biblioteca lê cfop.res e ncm.res da pasta " +
             text_of(dir) + ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  // A table with no code (empty, or its heading alone) would make every code invalid.
  if (std::string why = escriturador::unusable_tables(dir); !why.empty())
    return why + ": ponha lá as tabelas em vigor ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  return {};
}

}  // namespace

int gerar(const Library& library, const GerarOptions& options) {
  Reporter report(options.input);

  std::error_code ec;
  if (std::filesystem::is_directory(path_of(options.input), ec)) {
    report.fail(options.input, "é um diretório, não um arquivo");
    return 1;
  }
  std::ifstream in(path_of(options.input), std::ios::binary);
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
  BuiltFileCheck built_check(options.tables, options.library_beside);
  out.watch([&](std::string_view line) { built_check.line(line); });

  library.start_session();
  LibraryLines builder(library);
  InputFile input(builder, InputOptions{options.cp1252});
  Tally tally;
  std::vector<Finding> findings;
  InputLines lines(in);
  std::string_view raw;
  for (std::size_t number = 1; lines.next(raw); ++number) {
    report.progress(number);
    auto built = input.take(raw, number, findings);
    for (const Finding& f : findings) report.finding(f);
    findings.clear();
    if (!built) continue;
    // Once a line is refused nothing will be written; the lines are still built, to
    // report every refusal in one run.
    if (report.refused() == 0) write_line(out, built->line);
    tally.add(built->record);
  }
  if (in.bad()) report.fail(options.input, "erro de leitura");
  report.clear_progress();
  auto closing = input.finish(findings);
  for (const Finding& f : findings) report.finding(f);
  if (report.refused() == 0) {
    for (const auto& line : closing) {
      write_line(out, line.line);
      tally.add(line.record);
    }
  }
  library.finish_session();
  // The file built, judged as validar judges it: an erro keeps it from being written.
  if (report.refused() == 0)
    built_check.finish([&](bool erro, const std::string& text) { erro ? report.fail(options.output, text) : report.note(text); });

  if (report.refused() > 0) {
    out.discard();
    std::size_t n = report.refused();
    print(stderr, "%s: %zu %s; %s\n", options.input.c_str(), n, n == 1 ? "erro" : "erros",
                 out.standard() ? "nada foi escrito" : (options.output + " não foi escrito").c_str());
    return 1;
  }
  if (!out.commit(why)) {
    print(stderr, "%s: não foi possível escrever: %s\n", options.output.c_str(), why.c_str());
    return 1;
  }
  print(stderr, "%s: %s escritas\n", out.where().c_str(), tally.text().c_str());
  return 0;
}

}  // namespace escriturador

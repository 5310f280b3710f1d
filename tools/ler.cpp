#include "ler.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "file_lines.hpp"
#include "format/ansi.hpp"
#include "platform.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"

namespace escriturador {
namespace {

constexpr int kUnreadable = 2;
constexpr std::string_view kUfField = "Unidade da Federação";

bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The argument as `gerar` takes it: amounts with their decimal comma, the rest as read.
std::string input_form(const esc::Field& f, const std::string& arg, std::string& problem) {
  if (f.form == esc::Form::Number && f.decimals > 0 && f.source == esc::Source::Argument) {
    if (!digits_only(arg)) {
      problem = std::string(f.name) + ": \"" + visible(arg) + "\" não é um número";
      return arg;
    }
    return amount_text(arg, f.decimals);
  }
  if (arg.find('|') != std::string::npos)
    problem = std::string(f.name) + ": \"" + visible(arg) + "\" tem \"|\", que separa os campos da entrada";
  return arg;
}

// The output, written under a temporary name beside it and renamed over it only when
// complete, so that a failed or interrupted run never leaves a partial file under its
// name nor changes the file that was there.
class Writer {
 public:
  explicit Writer(const std::string& path) : path_(path), to_stdout_(path == "-") {
    if (to_stdout_) {
      binary_stdout();
      file_ = stdout;
      return;
    }
    temp_ = path + ".tmp-" + std::to_string(std::random_device()() % 1000000);
    file_ = create_new_file(temp_);
    if (file_ == nullptr) temp_.clear();
  }
  ~Writer() {
    if (to_stdout_) return;
    if (file_ != nullptr) std::fclose(file_);
    if (!temp_.empty()) std::remove(temp_.c_str());
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool ok() const { return file_ != nullptr; }
  void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), file_); }
  // Puts the complete output in its place; false (with errno) when it cannot.
  bool commit() {
    bool done = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (to_stdout_) return done;
    done = sync_file(file_) && done;
    done = std::fclose(file_) == 0 && done;
    file_ = nullptr;
    if (done) done = std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (done) temp_.clear();
    return done;
  }

 private:
  std::string path_;
  bool to_stdout_;
  std::string temp_;
  std::FILE* file_ = nullptr;
};

}  // namespace

std::string amount_text(std::string_view digits, int decimals) {
  if (!digits_only(digits) || decimals <= 0) return std::string(digits);
  const std::size_t places = static_cast<std::size_t>(decimals);
  std::string padded(digits.size() <= places ? places + 1 - digits.size() : 0, '0');
  padded += digits;
  std::string_view whole = std::string_view(padded).substr(0, padded.size() - places);
  std::string_view fraction = std::string_view(padded).substr(padded.size() - places);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(whole[i]);
  }
  return out + "," + std::string(fraction);
}

int ler(const LerOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = as_utf8(options.file);
  if (fs::is_directory(options.file, ec)) {
    std::fprintf(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  std::FILE* file = std::fopen(options.file.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: não foi possível ler: %s\n", name.c_str(), std::strerror(errno));
    return kUnreadable;
  }
  FileLines lines(file);
  if (options.output != "-") {
    if (fs::is_directory(options.output, ec)) {
      std::fprintf(stderr, "%s: é um diretório; -o dá o nome do arquivo a escrever\n", as_utf8(options.output).c_str());
      return kUnreadable;
    }
    if (fs::exists(options.output, ec) && fs::equivalent(options.file, options.output, ec)) {
      std::fprintf(stderr, "%s: é o próprio arquivo lido; dê outro nome à saída\n", as_utf8(options.output).c_str());
      return kUnreadable;
    }
  }
  Writer out(options.output);
  if (!out.ok()) {
    std::fprintf(stderr, "%s: não foi possível criar: %s\n", as_utf8(options.output).c_str(), std::strerror(errno));
    return kUnreadable;
  }
  out.put("# " + fs::path(options.file).filename().string() +
          " lido por escriturador ler: a entrada de escriturador gerar, um registro por linha,\n"
          "# |registro|campo|...|campo|, os campos na ordem de escriturador campos REGISTRO.\n");

  std::size_t problems = 0;
  auto problem = [&](std::size_t line, std::string_view record, const std::string& message) {
    ++problems;
    std::fprintf(stderr, "%s:%zu: %s%s%s\n", name.c_str(), line, std::string(record).c_str(),
                 record.empty() ? "" : ": ", message.c_str());
  };
  std::string uf;
  std::size_t written = 0;
  std::vector<const esc::NamedLayout*> candidates;
  FileLine read;
  while (lines.next(read)) {
    if (read.length == 0) continue;
    if (read.length > FileLines::kKeptBytes) {
      problem(read.number, {}, "linha de " + std::to_string(read.length) + " bytes: nenhum registro tem uma linha tão longa");
      continue;
    }
    Decoded decoded = decode_line(read.text, options.utf8);
    if (!decoded.problem.empty() && !read.nul) problem(read.number, {}, "coluna " + std::to_string(decoded.column) + ": " + decoded.problem);
    const std::string_view line = decoded.text;
    if (line.starts_with("90") || line.starts_with("EAD")) continue;  // gerar makes them
    const esc::NamedLayout* named = esc::place_line(line, uf, candidates);
    if (written == 0 && (read.nul || (named == nullptr && candidates.empty()))) {
      problem(read.number, {}, "o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF");
      break;
    }
    if (named == nullptr) {
      problem(read.number, {}, candidates.empty() ? "nenhum registro começa assim" : "o registro não pode ser decidido entre os de mesmo tipo");
      continue;
    }
    const esc::Layout& layout = *named->layout;
    const std::string record(named->builder.substr(std::string_view("Registro").size()));
    if (line.size() != layout.length)
      problem(read.number, record,
              "a linha tem " + std::to_string(line.size()) + " caracteres; a do registro tem " + std::to_string(layout.length));
    if (layout.type == "10")
      for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].name == kUfField) uf = trim(esc::field_text(layout, i, line));

    const std::vector<std::string> args = esc::read_arguments(layout, line);
    std::string text = "|" + record + "|";
    for (std::size_t arg = 1; arg <= args.size(); ++arg) {
      const esc::Field* f = esc::field_of_argument(layout, arg);
      std::string why;
      std::string value = f != nullptr ? input_form(*f, args[arg - 1], why) : args[arg - 1];
      if (!why.empty()) problem(read.number, record, why);
      text += esc::AnsiToUtf8(value) + "|";
    }
    text += "\n";
    out.put(text);
    ++written;
  }
  if (lines.stopped())
    problem(read.number, {}, "leitura interrompida: linhas longas demais para um arquivo de registros (um dispositivo ou um arquivo binário?)");
  if (written == 0 && problems == 0 && !lines.failed()) problem(read.number == 0 ? 1 : read.number, {}, "nenhum registro no arquivo");
  if (lines.failed()) {
    std::fprintf(stderr, "%s: erro de leitura: %s\n", name.c_str(), std::strerror(errno));
    return kUnreadable;
  }
  if (!out.commit()) {
    std::fprintf(stderr, "%s: não foi possível escrever: %s\n", as_utf8(options.output).c_str(), std::strerror(errno));
    return kUnreadable;
  }
  std::fprintf(stderr, "%s: %zu %s\n", options.output == "-" ? "saída padrão" : as_utf8(options.output).c_str(), written,
               written == 1 ? "registro escrito" : "registros escritos");
  if (problems > 0) std::fprintf(stderr, "%s: %zu %s\n", name.c_str(), problems, problems == 1 ? "problema" : "problemas");
  return problems == 0 ? 0 : 1;
}

}  // namespace escriturador

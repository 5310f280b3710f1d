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
#include "input/input.hpp"

namespace escriturador {
namespace {

constexpr int kUnreadable = 2;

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
  std::size_t written = 0;
  FileToInput back;
  std::vector<Finding> findings;
  FileLine read;
  while (lines.next(read)) {
    if (read.length == 0) continue;
    if (read.length > FileLines::kKeptBytes) {
      problem(read.number, {}, "linha de " + std::to_string(read.length) + " bytes: nenhum registro tem uma linha tão longa");
      continue;
    }
    Decoded decoded = decode_line(read.text, options.utf8);
    if (!decoded.problem.empty() && !read.nul) problem(read.number, {}, "coluna " + std::to_string(decoded.column) + ": " + decoded.problem);
    const FileToInput::Outcome outcome = back.take(decoded.text, read.number, findings);
    for (const Finding& f : findings) problem(f.line, f.record, f.text);
    findings.clear();
    if (outcome == FileToInput::Outcome::Closing) continue;  // gerar makes them
    if (written == 0 && (read.nul || outcome == FileToInput::Outcome::Unplaced)) {
      problem(read.number, {}, "o arquivo não é um arquivo do SINTEGRA nem um arquivo eletrônico de ECF");
      break;
    }
    if (outcome != FileToInput::Outcome::Read) {
      problem(read.number, {}, outcome == FileToInput::Outcome::Unplaced ? "nenhum registro começa assim" : "o registro não pode ser decidido entre os de mesmo tipo");
      continue;
    }
    out.put(back.text());
    out.put("\n");
    ++written;
  }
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

#include "validar.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "check/check.hpp"
#include "check/json.hpp"
#include "file_lines.hpp"
#include "platform.hpp"
#include "session/session.hpp"

namespace escriturador {
namespace {

namespace fs = std::filesystem;

constexpr int kUnreadable = 2;
constexpr std::size_t kProgressEvery = 1 << 16;
// A report waiting for its turn keeps this much in memory and the rest in a temporary
// file: a file with a finding on every line may wait behind a slow one.
constexpr std::size_t kKeptInMemory = std::size_t{64} << 10;
// Files checked ahead of the one being printed, at most: what waits stays bounded.
constexpr std::size_t kMostAhead = 256;

using esc::json_string;

// Where a file's report goes: straight to a stream, or kept whole until its turn.
class Block {
 public:
  explicit Block(std::FILE* direct = nullptr) : direct_(direct) {}
  ~Block() {
    if (spill_ != nullptr) std::fclose(spill_);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  void write(std::string_view text) {
    if (direct_ != nullptr) {
      write_text(direct_, text);
      return;
    }
    if (spill_ == nullptr && memory_.size() + text.size() > kKeptInMemory && !spill_failed_) {
      // Unnamed: nothing is left behind, however the program ends.
      spill_ = std::tmpfile();
      spill_failed_ = spill_ == nullptr;
      if (spill_ != nullptr && !put(memory_)) unspill();
      if (spill_ != nullptr) std::string().swap(memory_);
    }
    if (spill_ != nullptr && !put(text)) unspill();
    if (spill_ == nullptr) memory_ += text;
  }

  // Writes the whole block to `out`; false if part of it could not be kept.
  bool copy_to(std::FILE* out) {
    if (spill_ == nullptr) {
      write_text(out, memory_);
      return true;
    }
    const bool kept = std::fflush(spill_) == 0 && std::ferror(spill_) == 0;
    std::rewind(spill_);
    // Whole lines at a time, so that no character is cut in two on its way to a console.
    std::string text;
    std::vector<char> buffer(std::size_t{1} << 16);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), spill_)) > 0;) {
      text.append(buffer.data(), n);
      const std::size_t end = text.rfind('\n');
      if (end == std::string::npos) continue;
      write_text(out, std::string_view(text).substr(0, end + 1));
      text.erase(0, end + 1);
    }
    write_text(out, text);
    write_text(out, memory_);
    return kept && std::ferror(spill_) == 0;
  }

 private:
  bool put(std::string_view text) {
    kept_ = std::ftell(spill_);
    return std::fwrite(text.data(), 1, text.size(), spill_) == text.size();
  }
  // The temporary file failed (a full disk): what it holds up to the failed write comes
  // back to memory, and the block stays there.
  void unspill() {
    std::string back(kept_ > 0 ? static_cast<std::size_t>(kept_) : 0, '\0');
    std::fflush(spill_);
    std::rewind(spill_);
    back.resize(std::fread(back.data(), 1, back.size(), spill_));
    std::fclose(spill_);
    spill_ = nullptr;
    spill_failed_ = true;
    memory_ = std::move(back) + memory_;
  }

  std::FILE* direct_;
  std::string memory_;
  std::FILE* spill_ = nullptr;
  long kept_ = 0;
  bool spill_failed_ = false;
};

// A file's findings as they come; with one file, the progress line on stderr.
class Report {
 public:
  // `nested`: the JSON array is a member of the file's object in a document of many files.
  Report(const std::string& file, bool json, bool nested, bool progress, Block& out)
      : file_(as_utf8(file)), json_(json), indent_(nested ? "    " : "  "), progress_(progress), out_(out) {}

  void add(const esc::Finding& f) {
    clear_progress();
    ++count_;
    const std::string_view id = f.rule != nullptr ? f.rule->id : std::string_view{};
    if (json_) {
      std::string out = (count_ == 1 ? "[\n" : ",\n") + indent_;
      out += esc::finding_json(file_, f);
      out_.write(out);
      return;
    }
    std::string out = file_ + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": ";
    if (!f.record.empty()) out += f.record + (f.field.empty() ? "" : " " + f.field) + ": ";
    out += f.message + " [" + std::string(id) + (f.severity == esc::Severity::Aviso ? " aviso" : "") + "]\n";
    out_.write(out);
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
  // Ends the JSON array (an empty one when nothing was found).
  void close() {
    clear_progress();
    if (!json_) return;
    const bool nested = indent_.size() > 2;
    if (count_ == 0) out_.write(nested ? "[]" : "[]\n");
    else out_.write(nested ? "\n  ]" : "\n]\n");
  }

 private:
  std::string file_;
  bool json_;
  std::string indent_;
  bool progress_;
  Block& out_;
  bool shown_ = false;
  std::size_t count_ = 0;
};

std::string tables_problem(const fs::path& dir) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    fs::path table = dir / name;
    std::ifstream in(table, std::ios::binary);
    if (!in)
      return "não foi possível ler " + text_of(table) + " (" + system_message(errno) +
             "); as verificações de CFOP e NCM usam cfop.res e ncm.res da pasta " + text_of(dir) +
             ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  return {};
}

std::string counted(std::size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

// What checking one file came to.
struct Checked {
  std::string problem;  // why the file could not be read (whole), after its name; empty if it was
  std::size_t lines = 0;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  bool failed = false;   // an erro, or an aviso where avisos count as errors
  std::string summary;   // the lines that sum it up on stderr, each ended
  bool stopped = false;  // left off at an interruption
};

// The file opened for reading, or null with the reason in `problem`.
std::FILE* open_file(const std::string& file, std::string& problem) {
  std::error_code ec;
  if (fs::is_directory(path_of(file), ec)) {
    problem = "é um diretório, não um arquivo";
    return nullptr;
  }
  std::FILE* f = open_for_reading(file);
  if (f == nullptr) problem = "não foi possível ler: " + system_message(errno);
  return f;
}

// Checks the open file `f` (closed here), its findings into `report`. Each file has its
// own session: nothing of one file's checking is seen by another's.
Checked check_file(std::FILE* f, const std::string& file, const ValidarOptions& options, Report& report,
                   const std::atomic<bool>* stop) {
  Checked result;
  FileLines lines(f);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path_of(file), ec);

  esc::Session session;
  esc::Inicia_SIntegra(session, options.tables);
  // One run reads the tables as they are when it starts.
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  esc::Checker checker(session, {.utf8 = options.utf8, .estrito = options.estrito},
                       [&](const esc::Finding& found) { report.add(found); });
  esc::FileLine line;
  while (lines.next(line)) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      result.stopped = true;
      return result;
    }
    report.progress(line.number, lines.offset(), ec ? 0 : size);
    if (!checker.line(line)) break;
  }
  if (lines.failed()) {
    const int error = errno;
    report.close();
    result.problem = "erro de leitura: " + system_message(error);
    return result;
  }
  checker.finish(lines);
  report.close();

  const std::string name = as_utf8(file);
  result.lines = checker.lines();
  result.errors = checker.errors();
  result.warnings = checker.warnings();
  result.failed = result.errors != 0 || (options.avisos_sao_erros && result.warnings != 0);
  std::string summary = name + ": " + counted(result.lines, " linha lida", " linhas lidas");
  std::string by;
  for (const auto& [record, count] : checker.tally()) by += (by.empty() ? "" : ", ") + record + ": " + std::to_string(count);
  if (!by.empty()) summary += " (" + by + ")";
  const std::size_t found = result.errors + result.warnings;
  if (found == 0) summary += "; nenhum problema encontrado";
  else
    summary += "; " + counted(result.errors, " erro", " erros") + ", " + counted(result.warnings, " aviso", " avisos") +
               (found == 1 ? " encontrado" : " encontrados");
  if (checker.unchecked())
    summary += "\n" + name + ": sem um registro de abertura aceito, as linhas não passaram pelas verificações da biblioteca, só pela forma dos campos";
  result.summary = summary + "\n";
  return result;
}

// One file, as it always was: findings printed as they are found.
int validar_one(const ValidarOptions& options) {
  const std::string& file = options.files.front();
  std::string problem;
  std::FILE* f = open_file(file, problem);
  if (f == nullptr) {
    print(stderr, "%s: %s\n", as_utf8(file).c_str(), problem.c_str());
    return kUnreadable;
  }
  if (std::string tables = tables_problem(options.tables); !tables.empty()) {
    std::fclose(f);
    print(stderr, "escriturador: %s\n", tables.c_str());
    return kUnreadable;
  }
  Block out(stdout);
  Report report(file, options.json, false, stderr_is_terminal(), out);
  Checked result = check_file(f, file, options, report, nullptr);
  std::fflush(stdout);
  if (!result.problem.empty()) {
    print(stderr, "%s: %s\n", as_utf8(file).c_str(), result.problem.c_str());
    return kUnreadable;
  }
  write_text(stderr, result.summary);
  return result.failed ? 1 : 0;
}

// A file to check, or an operand that gave none (with the reason).
struct Entry {
  std::string file;
  std::string problem;
};

std::string error_text(const std::error_code& ec) {
  const std::error_condition condition = ec.default_error_condition();
  return condition.category() == std::generic_category() ? system_message(condition.value()) : ec.message();
}

// The operands, each folder replaced by its regular files in name order (not its
// subfolders, nor the hidden files whose names start with a dot).
std::vector<Entry> expand(const std::vector<std::string>& operands) {
  std::vector<Entry> entries;
  for (const std::string& operand : operands) {
    std::error_code ec;
    const fs::path folder = path_of(operand);
    if (!fs::is_directory(folder, ec)) {
      entries.push_back({operand, {}});
      continue;
    }
    std::vector<std::pair<std::string, std::string>> names;  // the name, and the path as shown
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = text_of(it->path().filename());
      std::error_code kind;
      if (!name.starts_with(".") && it->is_regular_file(kind)) names.emplace_back(std::move(name), text_of(it->path()));
    }
    if (ec) {
      entries.push_back({operand, "não foi possível ler a pasta: " + error_text(ec)});
      continue;
    }
    if (names.empty()) entries.push_back({operand, "a pasta não tem arquivos"});
    std::sort(names.begin(), names.end());
    for (auto& [name, path] : names) entries.push_back({std::move(path), {}});
  }
  return entries;
}

// Characters of a UTF-8 text, for the table's columns.
std::size_t width(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(const std::string& text, std::size_t columns, bool right) {
  const std::string fill(columns > width(text) ? columns - width(text) : 0, ' ');
  return right ? fill + text : text + fill;
}

const char* verdict(const Checked& c) {
  if (!c.problem.empty()) return "não lido";
  return c.failed ? "recusado" : "aceito";
}

// file, lines, erros, avisos, verdict: one row per file, and the totals.
void print_table(const std::vector<Entry>& entries, const std::vector<Checked>& results) {
  std::vector<std::vector<std::string>> rows{{"arquivo", "linhas", "erros", "avisos", "resultado"}};
  std::size_t lines = 0, accepted = 0, refused = 0, unread = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Checked& c = results[i];
    const bool read = c.problem.empty();
    rows.push_back({as_utf8(entries[i].file), read ? std::to_string(c.lines) : "-", read ? std::to_string(c.errors) : "-",
                    read ? std::to_string(c.warnings) : "-", verdict(c)});
    lines += c.lines;
    (read ? (c.failed ? refused : accepted) : unread) += 1;
  }
  std::vector<std::size_t> columns(rows.front().size(), 0);
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k) columns[k] = std::max(columns[k], width(row[k]));
  std::string out;
  for (const auto& row : rows) {
    std::string text = padded(row[0], columns[0], false);
    for (std::size_t k = 1; k + 1 < row.size(); ++k) text += "  " + padded(row[k], columns[k], true);
    out += text + "  " + row.back() + "\n";
  }
  out += counted(entries.size(), " arquivo", " arquivos") + ", " + counted(lines, " linha", " linhas") + ": " +
         counted(accepted, " aceito", " aceitos") + ", " + counted(refused, " recusado", " recusados") + ", " +
         counted(unread, " não lido", " não lidos") + "\n";
  write_text(stderr, out);
}

// The file's member of the JSON document, around the findings' array already in `block`.
std::string json_head(const std::string& file) { return "  {\"arquivo\": " + json_string(as_utf8(file)) + ", \"achados\": "; }
std::string json_tail(const Checked& c) {
  return ", \"linhas\": " + std::to_string(c.lines) + ", \"erros\": " + std::to_string(c.errors) +
         ", \"avisos\": " + std::to_string(c.warnings) + ", \"resultado\": " + json_string(verdict(c)) +
         ", \"problema\": " + (c.problem.empty() ? std::string("null") : json_string(c.problem)) + "}";
}

// Many files at once: each worker takes the next file and checks it into a block of its
// own; this thread prints the blocks in the order of the files, each whole.
int validar_many(const ValidarOptions& options) {
  if (std::string tables = tables_problem(options.tables); !tables.empty()) {
    print(stderr, "escriturador: %s\n", tables.c_str());
    return kUnreadable;
  }
  const std::vector<Entry> entries = expand(options.files);
  const std::size_t n = entries.size();
  std::size_t jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = std::min(jobs, n);

  struct Slot {
    std::unique_ptr<Block> block;
    bool done = false;
  };
  std::vector<Slot> slots(n);
  std::vector<Checked> results(n);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t printed = 0;  // files whose blocks are out
  std::size_t finished = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= n) return;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return i < printed + kMostAhead || stop.load(); });
      }
      if (stop.load()) return;
      auto block = std::make_unique<Block>();
      Checked result;
      std::FILE* f = nullptr;
      try {
        result.problem = entries[i].problem;
        if (result.problem.empty()) f = open_file(entries[i].file, result.problem);
        if (f != nullptr) {
          Report report(entries[i].file, options.json, true, false, *block);
          result = check_file(f, entries[i].file, options, report, &stop);
        }
      } catch (const std::exception& e) {
        // Memory ran out: the file is named as not checked, its partial report dropped.
        result = {};
        result.problem = std::string("erro interno: ") + e.what();
        f = nullptr;
      }
      if (f == nullptr) {
        block = std::make_unique<Block>();
        if (options.json) block->write("[]");
      }
      {
        std::lock_guard lock(mutex);
        slots[i].block = std::move(block);
        results[i] = std::move(result);
        slots[i].done = true;
        ++finished;
      }
      changed.notify_all();
    }
  };

  // Ends the program at an interruption, after the blocks already printed, each whole.
  const bool terminal = stderr_is_terminal();
  bool status_shown = false;
  auto clear_status = [&] {
    if (status_shown) print(stderr, "\r\033[K");
    status_shown = false;
  };
  auto end_if_interrupted = [&](std::size_t reported) {
    const int signal = pending_interruption();
    if (signal == 0) return;
    stop.store(true);
    clear_status();
    end_interrupted(signal, "escriturador: interrompido; saíram os relatórios de " + std::to_string(reported) +
                                " dos " + std::to_string(n) + " arquivos, cada um inteiro");
  };

  defer_interruption();
  struct Workers {
    std::vector<std::thread> threads;
    std::atomic<bool>& stop;
    std::condition_variable& changed;
    ~Workers() {
      stop.store(true);
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } workers{{}, stop, changed};
  for (std::size_t j = 0; j < jobs; ++j) workers.threads.emplace_back(work);

  if (options.json) write_text(stdout, "[\n");
  for (std::size_t i = 0; i < n; ++i) {
    std::unique_ptr<Block> block;
    for (std::size_t shown = SIZE_MAX;;) {
      std::size_t done = 0;
      {
        std::unique_lock lock(mutex);
        if (!slots[i].done) changed.wait_for(lock, std::chrono::milliseconds(100));
        if (slots[i].done) {
          block = std::move(slots[i].block);
          break;
        }
        done = finished;
      }
      end_if_interrupted(i);
      if (terminal && done != shown) {
        print(stderr, "\r%zu de %zu arquivos verificados", done, n);
        std::fflush(stderr);
        status_shown = true;
        shown = done;
      }
    }
    clear_status();
    Checked& result = results[i];
    if (result.stopped) end_if_interrupted(i);  // a block left off is never printed
    if (options.json) write_text(stdout, (i == 0 ? "" : ",\n") + json_head(entries[i].file));
    if (!block->copy_to(stdout) && result.problem.empty())
      result.problem = "não foi possível guardar todos os problemas achados (arquivo temporário)";
    if (options.json) write_text(stdout, json_tail(result));
    std::fflush(stdout);
    block.reset();
    if (result.problem.empty()) write_text(stderr, result.summary);
    else print(stderr, "%s: %s\n", as_utf8(entries[i].file).c_str(), result.problem.c_str());
    {
      std::lock_guard lock(mutex);
      printed = i + 1;
    }
    changed.notify_all();
    end_if_interrupted(i + 1);
  }
  if (options.json) write_text(stdout, "\n]\n");
  std::fflush(stdout);

  print_table(entries, results);
  const bool unread = std::any_of(results.begin(), results.end(), [](const Checked& c) { return !c.problem.empty(); });
  const bool failed = std::any_of(results.begin(), results.end(), [](const Checked& c) { return c.failed; });
  return unread ? kUnreadable : failed ? 1 : 0;
}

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
  if (options.files.size() == 1 && !fs::is_directory(path_of(options.files.front()), ec)) return validar_one(options);
  return validar_many(options);
}

}  // namespace escriturador

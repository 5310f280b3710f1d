/*
 * Runs the `corrigir` command end to end. It refuses a directory, checks the output target before
 * reading anything, reads the whole input into memory and checks that both reference tables open.
 * It then hands the bytes to the core repair in a session whose tables are read when the run
 * starts. If the repair did not refuse the file, the repaired bytes are written in slices and
 * committed. A text or JSON report goes to `report_stream`, and a summary always goes to stderr.
 * `report_stream` is switched to stderr before any report is printed whenever the repaired file
 * itself goes to standard output.
 */
#include "corrigir.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>

#include "check/lines.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "repair/repair.hpp"
#include "session/session.hpp"

namespace escriturador {
namespace {

// Exit code for an input or output that cannot be read or written; 1 and 0 come from the judgement
// of the output.
constexpr int kUnreadable = 2;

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

// A value of the file (Windows-1252) as the report shows it.
std::string shown(std::string_view ansi) { return "\"" + esc::visible(ansi) + "\""; }

// The suffixes carry their own leading space: counted(1, " linha", " linhas") gives "1 linha", and
// counted(0, ...) gives "0 linhas".
std::string counted(std::size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

// The whole file, or false with the reason. A source that never ends a line (a device)
// is read no further than the line reader reads one line.
bool read_all(std::FILE* file, std::string& bytes, std::string& why) {
  // 64 KiB per fread; the bytes are appended to `bytes`, which the caller may have already
  // reserved.
  char buffer[1 << 16];
  // Offset where the last unfinished line begins; the bytes after it are what the length limit is
  // measured against.
  std::size_t line_start = 0;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    // Zero means end of file or an error; the two are told apart by ferror after the loop.
    if (n == 0) break;
    const std::size_t before = bytes.size();
    bytes.append(buffer, n);
    // rfind returns the last newline in the whole buffer. Only one inside the chunk just appended
    // (end >= before) moves line_start; an older one was recorded already.
    const std::size_t end = bytes.rfind('\n');
    if (end != std::string::npos && end >= before) line_start = end + 1;
    // Once more than kMostSkipped bytes follow the last newline, reading stops. An endless source
    // with no line breaks cannot fill memory.
    if (bytes.size() - line_start > esc::LineReader::kMostSkipped) {
      why = "linha longa demais para um arquivo de registros (um dispositivo ou um arquivo binário?)";
      return false;
    }
  }
  // errno is read right after the failed read, before any other call can change it.
  if (std::ferror(file)) {
    why = system_message(errno);
    return false;
  }
  return true;
}

// Only opening each table is tried, not its contents. The first that cannot be opened yields the
// message, and an empty string means both opened.
std::string tables_problem(const std::filesystem::path& dir) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in)
      return "não foi possível ler " + text_of(dir / name) + "; as verificações de CFOP e NCM usam cfop.res e "
             "ncm.res da pasta " + text_of(dir) + ": ponha as tabelas lá ou dê a pasta delas na variável ESCRITURADOR_TABELAS";
  }
  return {};
}

// Zero stands for no line on that side. where("a", 12, 13) gives "a:12 (saída 13)", where("a", 12,
// 0) gives "a:12" (a removed line), and where("a", 0, 5) gives "a:(saída 5)".
std::string where(const std::string& file, std::size_t input_line, std::size_t output_line) {
  std::string out = file + ":";
  if (input_line != 0) out += std::to_string(input_line);
  if (output_line != 0) out += (input_line != 0 ? " " : "") + std::string("(saída ") + std::to_string(output_line) + ")";
  return out;
}

// The report's stream: standard output, unless the repaired file goes there.
std::FILE* report_stream = stdout;
// Every report line goes through here, so the choice of stream made in corrigir applies to all of
// them.
void print(const std::string& text) { write_text(report_stream, text); }

// Each change is worded by its rule and by which side is empty. A CRLF change gives a line-ending
// change plus a count of further lines; ORDEM gives a move; an output line of 0 gives a removed
// line; an empty `before` gives a written line; anything else gives before -> after.
void text_report(const std::string& file, const esc::Repair& r, const std::map<std::string_view, std::size_t>& by_fix) {
  for (const esc::Change& c : r.changes) {
    std::string out = where(file, c.input_line, c.output_line) + ": ";
    if (!c.record.empty()) out += c.record + (c.field.empty() ? "" : " " + c.field) + ": ";
    if (c.fix->rule == "CRLF")
      out += "fim de linha " + c.before + " -> " + c.after +
             (c.more == 0 ? std::string() : " (e mais " + counted(c.more, " linha)", " linhas)"));
    else if (c.fix->rule == "ORDEM" || c.fix->rule == "ORDEM-10-11")
      out += "linha levada para a linha " + std::to_string(c.output_line) + " da saída";
    else if (c.output_line == 0)
      out += "linha tirada: " + shown(c.before);
    else if (c.before.empty())
      out += "linha escrita: " + shown(c.after);
    else
      out += shown(c.before) + " -> " + shown(c.after);
    out += " [" + std::string(c.fix->id) + ", regra " + std::string(c.fix->rule) + "]\n";
    print(out);
  }
  // The counts follow the order of esc::all_fixes, not the map's order, so a fix with no change is
  // skipped.
  if (!by_fix.empty()) {
    print("correções por regra:\n");
    for (const esc::Fix& f : esc::all_fixes()) {
      auto at = by_fix.find(f.id);
      if (at != by_fix.end())
        print("  " + std::string(f.id) + " (" + std::string(f.rule) + "): " + counted(at->second, " linha", " linhas") + "\n");
    }
  }
  // The heading appears only when something is pending; each pending item then carries its column
  // and what to decide.
  if (!r.pending.empty()) print("para uma pessoa decidir (nada disto foi alterado):\n");
  for (const esc::Pending& p : r.pending) {
    const esc::Finding& f = p.finding;
    std::string out = where(file, p.input_line, f.line) + ":" + std::to_string(f.column) + ": ";
    if (!f.record.empty()) out += f.record + (f.field.empty() ? "" : " " + f.field) + ": ";
    if (!p.value.empty()) out += shown(p.value) + ": ";
    // Only avisos are marked; a finding without the mark is an erro.
    out += f.message + " [" + std::string(f.rule->id) + (f.severity == esc::Severity::Aviso ? " aviso" : "") + "]\n";
    out += "    decidir: " + std::string(p.decide) + "\n";
    print(out);
  }
}

// Builds the whole object in one string and prints it once. `escrito` is false under --simular, on
// refusal, and whenever nothing was committed. `before` and `after` go through esc::visible so the
// file's Windows-1252 bytes become text JSON can carry.
void json_report(const std::string& file, const std::string& output, const esc::Repair& r,
                 const std::map<std::string_view, std::size_t>& by_fix, bool written) {
  std::string out = "{\"arquivo\": " + json_string(file) + ", \"saida\": " + json_string(output) +
                    ", \"escrito\": " + (written ? "true" : "false") + ", \"recusado\": " + json_string(r.refused) +
                    ",\n \"correcoes\": [";
  // `first` decides whether a comma precedes the next element; it is reset before each list.
  bool first = true;
  for (const esc::Change& c : r.changes) {
    out += std::string(first ? "\n  " : ",\n  ") + "{\"linha_entrada\": " + std::to_string(c.input_line) +
           ", \"linha_saida\": " + std::to_string(c.output_line) + ", \"correcao\": " + json_string(c.fix->id) +
           ", \"regra\": " + json_string(c.fix->rule) + ", \"registro\": " + json_string(c.record) +
           ", \"campo\": " + json_string(c.field) + ", \"antes\": " + json_string(esc::visible(c.before)) +
           ", \"depois\": " + json_string(esc::visible(c.after)) + ", \"mais_linhas\": " + std::to_string(c.more) + "}";
    first = false;
  }
  out += "],\n \"por_correcao\": {";
  first = true;
  for (const esc::Fix& f : esc::all_fixes()) {
    auto at = by_fix.find(f.id);
    if (at == by_fix.end()) continue;
    out += std::string(first ? "" : ", ") + json_string(f.id) + ": " + std::to_string(at->second);
    first = false;
  }
  out += "},\n \"para_decidir\": [";
  first = true;
  for (const esc::Pending& p : r.pending) {
    const esc::Finding& f = p.finding;
    out += std::string(first ? "\n  " : ",\n  ") + "{\"linha_entrada\": " + std::to_string(p.input_line) +
           ", \"linha_saida\": " + std::to_string(f.line) + ", \"coluna\": " + std::to_string(f.column) +
           ", \"registro\": " + json_string(f.record) + ", \"campo\": " + json_string(f.field) +
           ", \"valor\": " + json_string(esc::visible(p.value)) + ", \"mensagem\": " + json_string(f.message) +
           ", \"regra\": " + json_string(f.rule->id) + ", \"severidade\": " + json_string(esc::severity_name(f.severity)) +
           ", \"decidir\": " + json_string(p.decide) + "}";
    first = false;
  }
  // The erros and avisos of the repaired output as judged, the same counts that decide the exit
  // code.
  out += "],\n \"erros\": " + std::to_string(r.errors) + ", \"avisos\": " + std::to_string(r.warnings) + "}\n";
  print(out);
}

}  // namespace

// Every early return before the write yields kUnreadable and leaves the output unwritten.
int corrigir(const CorrigirOptions& options) {
  std::error_code ec;
  const std::string name = esc::as_utf8(options.file);
  // A directory is refused before the output is touched; the error code keeps is_directory from
  // throwing on a missing path.
  if (std::filesystem::is_directory(path_of(options.file), ec)) {
    escriturador::print(stderr, "%s: é um diretório, não um arquivo\n", name.c_str());
    return kUnreadable;
  }
  const std::string output_name = esc::as_utf8(options.output);
  Output out(options.output);
  std::string why;
  // The target is checked with the input's name before any reading, but only when something will
  // be written.
  if (!options.simular) {
    if (why = out.check(options.file); !why.empty()) {
      escriturador::print(stderr, "%s: %s\n", output_name.c_str(), why.c_str());
      return kUnreadable;
    }
  }
  std::FILE* file = open_for_reading(options.file);
  if (file == nullptr) {
    escriturador::print(stderr, "%s: não foi possível ler: %s\n", name.c_str(), system_message(errno).c_str());
    return kUnreadable;
  }
  std::string bytes;
  // A regular file is read into storage of its size at once, never grown by copies.
  if (const std::uintmax_t size = std::filesystem::file_size(options.file, ec); !ec) bytes.reserve(size + 1);
  // The file is closed whatever the outcome, and only then is a failed read reported.
  const bool read = read_all(file, bytes, why);
  std::fclose(file);
  if (!read) {
    escriturador::print(stderr, "%s: não foi possível ler: %s\n", name.c_str(), why.c_str());
    return kUnreadable;
  }
  // The tables are checked after the input is read, so an unreadable input is reported first.
  if (std::string problem = tables_problem(options.tables); !problem.empty()) {
    escriturador::print(stderr, "escriturador: %s\n", problem.c_str());
    return kUnreadable;
  }

  esc::Session session;
  esc::Inicia_SIntegra(session, options.tables);
  // One run reads the tables as they are when it starts.
  session.cfop.set_recheck_interval(std::chrono::hours(24));
  session.ncm.set_recheck_interval(std::chrono::hours(24));
  // `bytes` is moved into the repair and must not be used after this line; the result carries its
  // own copy in r.bytes.
  const esc::Repair r = esc::corrigir(session, std::move(bytes), {.estrito = options.estrito});

  std::map<std::string_view, std::size_t> by_fix;
  // Counts lines, not changes: a CRLF change that stands for 40 further lines counts 41.
  for (const esc::Change& c : r.changes) by_fix[c.fix->id] += 1 + c.more;

  // Written whenever the file could be read as records, repaired or not: with erros
  // left, the output still carries every repair made, and the report says what is left.
  const bool write = !options.simular && r.refused.empty();
  // When the repaired file goes to standard output, the report moves to stderr so the two streams
  // never mix. This must happen before the report is printed.
  if (write && out.standard()) report_stream = stderr;
  bool written = false;
  if (write) {
    if (!out.open(why)) {
      escriturador::print(stderr, "%s: não foi possível criar: %s\n", output_name.c_str(), why.c_str());
      return kUnreadable;
    }
    // In slices: the output copies what it is given into one write.
    constexpr std::size_t kSlice = 1 << 20;
    // Slices of 1 MiB; substr clamps the last slice. For example, 2.5 MiB goes out as three
    // writes, the last of 0.5 MiB.
    for (std::size_t at = 0; at < r.bytes.size(); at += kSlice) out.write(std::string_view(r.bytes).substr(at, kSlice));
    // Only a successful commit marks the output as written; a failed one returns before any
    // report.
    if (!out.commit(why)) {
      escriturador::print(stderr, "%s: não foi possível escrever: %s\n", output_name.c_str(), why.c_str());
      return kUnreadable;
    }
    written = true;
  }
  // The report comes after the write so JSON can say whether the file was written.
  if (options.json) json_report(name, output_name, r, by_fix, written);
  else text_report(name, r, by_fix);

  std::string summary = name + ": ";
  // A refused file keeps r.refused as its reason; a file with no changes and none refused says
  // only that there is nothing to correct.
  if (!r.refused.empty()) summary += "nada a corrigir: " + r.refused;
  else if (r.changes.empty()) summary += "nada a corrigir";
  else summary += counted(r.changes.size(), " correção", " correções");
  summary += "; a saída, julgada como validar a julga: ";
  summary += r.errors + r.warnings == 0 ? std::string("nenhum problema")
                                        : counted(r.errors, " erro", " erros") + ", " + counted(r.warnings, " aviso", " avisos");
  if (written) summary += "\n" + esc::as_utf8(out.where()) + ": escrito" + (r.errors != 0 ? ", com os erros que restam" : "");
  else if (options.simular) summary += "\nnada foi escrito (--simular)";
  else summary += "\n" + (out.standard() ? std::string("nada foi escrito") : output_name + " não foi escrito");
  escriturador::print(stderr, "%s\n", summary.c_str());
  // Only erros set 1, even though the file was written; avisos never change the exit code.
  return r.errors != 0 ? 1 : 0;
}

}  // namespace escriturador

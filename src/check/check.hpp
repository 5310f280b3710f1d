// Checking a SINTEGRA file or a fiscal-printer electronic file made by any program, as
// the tax offices' validator judges it.
//
// How a host uses it:
//
//   esc::Session session;                       // one session for this file alone,
//   esc::Inicia_SIntegra(session, tables_dir);  // started where cfop.res and ncm.res are
//   esc::Checker checker(session, {.utf8 = false}, [](const esc::Finding& f) { ... });
//   esc::LineReader lines = esc::LineReader::of_memory(bytes);  // or over any source
//   esc::FileLine line;
//   while (lines.next(line) && checker.line(line)) {}
//   checker.finish(lines);
//
// or, for bytes already in memory, `esc::check_bytes(session, bytes, options)`. Each
// finding is handed over as it is found, with its line, column, rule and severity; the
// rules are `all_rules()` (rules.hpp). Nothing here touches a file, a clock or a global:
// the browser build runs the same code.
//
// Two judgements are kept apart: the Convênio's layout and the checks the library makes
// when it writes a record decide what is wrong (an erro, or an aviso where the rule is
// only worth a look); how Escriturador itself would have written a field is said only
// when asked (`estrito`), as an aviso.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/lines.hpp"
#include "check/rules.hpp"
#include "session/session.hpp"

namespace esc {

struct Finding {
  std::size_t line = 0;      // 1-based
  std::size_t column = 0;    // 1-based, in characters of the line
  const Rule* rule = nullptr;
  Severity severity = Severity::Erro;
  std::string record;        // "50", "8801_PB", "EAD"; empty for the file or a line not placed
  std::string field;         // the field's name, or empty
  std::string message;       // UTF-8
};

struct CheckOptions {
  bool utf8 = false;     // the lines are UTF-8 rather than Windows-1252
  bool estrito = false;  // also say where a field differs from how Escriturador writes it
  // The lines are the library's own, as its record builders have just written them
  // (gerar): their fields' checks are not run again. Their text and layout, and every
  // rule of the file as a whole, are judged as for any file.
  bool library_built = false;
  // And that library is the one installed with the checker, of the same build, not one
  // the user chose: its lines all come from the field tables the checker reads, so their
  // text and layout are judged on the first line of each layout alone.
  bool same_build = false;
};

class Checker {
 public:
  using Sink = std::function<void(const Finding&)>;

  // `session` is started (Inicia_SIntegra) and serves this file alone: the checker
  // builds the lines through it. `sink` gets every finding as it is found.
  Checker(Session& session, CheckOptions options, Sink sink);
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // Takes the next line; false when the file is of another format and reading stops.
  bool line(const FileLine& line);
  // The whole-file rules, once every line was given; `reader` says whether the reading
  // stopped early.
  void finish(const LineReader& reader);
  void finish();

  // Lines read, by record, in the order the records first came ("?" for lines placed
  // nowhere).
  const std::vector<std::pair<std::string, std::size_t>>& tally() const;
  std::size_t lines() const;
  std::size_t errors() const;
  std::size_t warnings() const;
  // The file had no accepted opening record: its lines were judged by their layout only.
  bool unchecked() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Every finding of `bytes` (a whole file).
std::vector<Finding> check_bytes(Session& session, std::string_view bytes, CheckOptions options = {});

}  // namespace esc

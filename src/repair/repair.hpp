// Repairing a rejected SINTEGRA file: every defect of form that can be mended without
// changing a fact of the file is mended, each change tied to the rule that found it;
// what only a person can decide (an amount, a date, an identifier, a code, a
// description) is listed, never changed. The result is judged again by the checker.
//
//   esc::Session session;
//   esc::Inicia_SIntegra(session, tables_dir);   // where cfop.res and ncm.res are
//   esc::Repair r = esc::corrigir(session, bytes);
//   // r.bytes: the repaired file; r.changes: what was changed; r.pending: what a
//   // person decides, with the output's findings; r.errors: erros left in the output
//
// Bytes in, bytes out: no file system, clock or global, so the program, the hosts and
// the browser build share it. The input is never modified.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "records/engine.hpp"
#include "session/session.hpp"

namespace esc {

// What a row's example does to a file `validar` finds nothing in; corrigir of the
// result must give back that file byte for byte.
enum class Plant : unsigned char {
  Field,           // `text` written over field `field` of the first line of `record`
  BlankLineAfter,  // an empty line after the first line of `record`
  LfEnds,          // every line ended by LF alone
  Append,          // `text` added at the end of the first line of `record`
  CutEnd,          // the last `text.size()` characters of that line taken away
  MoveToEnd,       // that line moved to just before the first record 90
  Remove,          // that line taken away
  Columns,         // `text` written over that line from 1-based `column`
};

struct Example {
  Plant plant;
  std::string_view record = {};  // the start of the line: its type literal, or more
  std::string_view field = {};    // the start of the field's name
  std::string_view text = {};     // Field: padded with blanks to the field's width
  std::size_t column = 0;
};

// One safe repair: the rule it answers, what it rewrites and the condition that makes
// it safe; it is applied only to what that rule found.
struct Fix {
  std::string_view id;        // "R90", shown in the report
  std::string_view rule;      // the rule id of the findings it answers
  std::string_view rewrites;  // what it rewrites (UTF-8)
  std::string_view safe_when; // the condition that keeps every fact (UTF-8)
  Example example;            // its smallest failing file
  bool estrito = false;       // applied only when asked (`estrito`)
  // The one field whose value it may write anew (by the start of its name): a
  // declaration of the file the Convênio settles, never a fact of a document.
  std::string_view declared = {};
};

// Every repair, in the order the report lists them.
std::span<const Fix> all_fixes();
const Fix& fix(std::string_view id);

struct RepairOptions {
  // Also mend where a field differs from how Escriturador writes it (the checker's
  // ESCRITA avisos), when the field's fact stays the same.
  bool estrito = false;
};

struct Change {
  std::size_t input_line = 0;   // 1-based; 0 for a line corrigir wrote (record 90)
  std::size_t output_line = 0;  // 1-based; 0 when the line was taken out
  const Fix* fix = nullptr;
  std::string record;           // "50", "60A"; empty for a line of no record
  std::string field;            // the field's name; empty for the whole line
  std::string before;           // Windows-1252, as in the input
  std::string after;            // Windows-1252, as in the output
  std::size_t more = 0;         // further lines with the same change (line ends)
};

// A finding left in the output: nothing could mend it without a person's decision.
struct Pending {
  std::size_t input_line = 0;  // 0 for a line corrigir wrote, or the file as a whole
  Finding finding;             // as `validar` reports it on the output (its line: the output's)
  std::string value;           // the field as written (Windows-1252), or empty
  std::string_view decide;     // what the person must decide (UTF-8)
};

struct Repair {
  std::string bytes;             // the repaired file (the input itself when nothing changed)
  std::vector<Change> changes;
  // For each line of the output, its 1-based line in the input; 0 for a line corrigir
  // wrote (record 90). Lines pair up through it for a side-by-side view.
  std::vector<std::size_t> origin;
  std::vector<Pending> pending;  // every finding of the output, erros and avisos
  std::size_t errors = 0;        // erros left in the output
  std::size_t warnings = 0;
  // Why nothing was repaired (a file of another format, lines too long to be read
  // whole, a signed fiscal-printer file), UTF-8; empty otherwise. `bytes` is then the input.
  std::string refused;
};

// Repairs `bytes`, a whole SINTEGRA or fiscal-printer file in Windows-1252. `session` is
// started (Inicia_SIntegra, with the reference tables) and serves this call alone: it is
// closed and started again for each judgement.
Repair corrigir(Session& session, std::string_view bytes, RepairOptions options = {});
// The same, taking the input's storage for the output when nothing changes (a file of a
// million lines is then held once).
Repair corrigir(Session& session, std::string&& bytes, RepairOptions options = {});

// What a field states, as a person reads it, for proving that a repair kept it: an amount
// or a date to the byte, a code or number as the value of its digits, a text (and a
// number the layout gives as text) without the blanks around it; nothing for fillers and
// literals. Two writings of a field with the same fact say the same thing.
std::string fact(const Field& field, std::string_view text);

// What a person decides about a finding of `rule` in `field` (UTF-8).
std::string_view decision(std::string_view rule, std::string_view field);

}  // namespace esc

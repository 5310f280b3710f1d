// Session::corrigir: the core's repair, in the C++ API's own types.
#include "escriturador.hpp"
#include "repair/repair.hpp"

namespace escriturador {

// Runs the core's repair on this session's core, then moves its result into the API's own types.
// Each change's fix id and rule are copied into owned strings, while its record, field and before
// and after values are moved. Each pending finding is flattened into the input line, its line and
// column, and its rule id, with an error flag that is true only for Severity::Erro. Both output
// vectors are reserved to the core's counts, so each loop appends without reallocating.
Repaired Session::corrigir(std::string_view bytes, bool estrito) {
  esc::Repair r = esc::corrigir(core(), bytes, {.estrito = estrito});
  Repaired out;
  out.bytes = std::move(r.bytes);
  out.origin = std::move(r.origin);
  out.errors = r.errors;
  out.warnings = r.warnings;
  out.refused = std::move(r.refused);
  out.changes.reserve(r.changes.size());
  for (esc::Change& c : r.changes)
    out.changes.push_back({c.input_line, c.output_line, std::string(c.fix->id), std::string(c.fix->rule),
                           std::move(c.record), std::move(c.field), std::move(c.before), std::move(c.after), c.more});
  out.pending.reserve(r.pending.size());
  for (esc::Pending& p : r.pending)
    out.pending.push_back({p.input_line, p.finding.line, p.finding.column, std::string(p.finding.rule->id),
                           p.finding.severity == esc::Severity::Erro, std::move(p.finding.record),
                           std::move(p.finding.field), std::move(p.value), std::move(p.finding.message),
                           std::string(p.decide)});
  return out;
}

}  // namespace escriturador

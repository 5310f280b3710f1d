#include "check/rules.hpp"

#include <cstdlib>
#include <vector>

#include "check/file.hpp"

namespace esc {

std::string_view severity_name(Severity s) { return s == Severity::Erro ? "erro" : "aviso"; }

// Each family keeps its rows beside its code; the table is theirs, in this order.
std::span<const Rule> all_rules() {
  static const std::vector<Rule> kRules = [] {
    std::vector<Rule> all;
    for (std::span<const Rule> family :
         {checking::line_rules(), checking::period_rules(), checking::totals_rules(), checking::invoice_rules(),
          checking::product_rules(), checking::conveyance_rules(), checking::printer_rules(), checking::electronic_rules()})
      all.insert(all.end(), family.begin(), family.end());
    return all;
  }();
  return kRules;
}

const Rule& rule(std::string_view id) {
  for (const Rule& r : all_rules())
    if (r.id == id) return r;
  std::abort();  // a programming error: every id used is in the table
}

}  // namespace esc

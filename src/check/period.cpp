/*
 * Checks the start of a SINTEGRA file and its period. opening is called for each record line and
 * compares where records 10 and 11 fall with file_.records, the count of records so far. declarant
 * stores record 10's UF and taxpayer bytes in the shared FileState. head checks record 10's CNPJ,
 * dates and convenio code. state compares each layout's own state with the stored UF, so it finds
 * nothing until declarant has run. finish reports a 10 or 11 that never came, at the file's last
 * line.
 */
#include "check/period.hpp"

#include "check/sources.hpp"
#include "records/reader.hpp"

namespace esc::checking {

namespace {

// Each id here is the one the checks below pass to file_.add.
constexpr Rule kRules[] = {
    {"ORDEM-10-11", "10, 11", Severity::Erro, "o registro 10 é a primeira linha e o 11 a segunda, uma vez cada", kGuia},
    {"R10-PERIODO", "10", Severity::Erro,
     "o período do registro 10 é um mês inteiro: do dia 01 ao último dia do mesmo mês", kGuia},
    {"R10-CONVENIO", "10", Severity::Erro,
     "código de convênio 3 (Convênio ICMS 76/03) para os períodos a partir de 2004", kGuia},
    {"R10-CNPJ", "10", Severity::Erro, "o CNPJ do registro 10 é o do declarante: não pode ser só zeros", kGuia},
    {"R88-UF", "88", Severity::Aviso, "um registro próprio de um estado vem num arquivo do mesmo estado (UF do registro 10)",
     kMg},
};

constexpr std::string_view kUfField = "Unidade da Federação";
constexpr int kConvenio76From = 2004;
// Record 10 and record 90 both begin with the type, the CNPJ and the state registration.
constexpr std::size_t kTaxpayerFrom = 2;
// Offset 2 skips the two type characters. The 28 bytes are the 14-digit CNPJ and the 14 bytes
// after it.
constexpr std::size_t kTaxpayerSize = 28;

}  // namespace

std::span<const Rule> period_rules() { return kRules; }

Period::Period(FileState& file) : file_(file) {
  // Filled in all_layouts order, so line.index addresses it in state.
  for (const NamedLayout& n : all_layouts()) states_.push_back(builder_state(n.builder));
}

void Period::opening(std::size_t n, std::string_view type, std::string_view record) {
  if (type == "10") {
    const std::string r(record);
    // Only the first record 10 is kept in head_line_. Each later one is reported against that
    // first line.
    if (head_line_ != 0)
      file_.add(n, 1, "ORDEM-10-11", record, "", "o registro " + r + " aparece uma só vez; já está na linha " + std::to_string(head_line_));
    else if (file_.records != 1)
      file_.add(n, 1, "ORDEM-10-11", record, "", "o registro " + r + " é a primeira linha do arquivo");
    if (head_line_ == 0) head_line_ = n;
    return;
  }
  // A first record that is not 10 gets this finding. head_line_ stays 0, so finish also reports
  // the missing record 10.
  if (head_line_ == 0 && file_.records == 1)
    file_.add(n, 1, "ORDEM-10-11", record, "", "falta o registro 10 na primeira linha do arquivo");
  if (type == "11") {
    if (second_line_ != 0)
      file_.add(n, 1, "ORDEM-10-11", record, "", "o registro 11 aparece uma só vez; já está na linha " + std::to_string(second_line_));
    else if (file_.records != 2 || head_line_ == 0)
      file_.add(n, 1, "ORDEM-10-11", record, "", "o registro 11 é a segunda linha do arquivo, logo depois do registro 10");
    if (second_line_ == 0) second_line_ = n;
  } else if (second_line_ == 0 && file_.records == 2 && head_line_ != 0) {
    file_.add(n, 1, "ORDEM-10-11", record, "", "falta o registro 11 na segunda linha do arquivo");
    // Setting second_line_ here means finish does not report the missing 11 a second time.
    second_line_ = n;  // said once
  }
}

void Period::declarant(const Placed& line) {
  // file_.uf is trimmed before storing, so state compares it without padding.
  file_.uf = trim(line.field(field_index(line.layout, kUfField)));
  file_.taxpayer = line.text.substr(kTaxpayerFrom, kTaxpayerSize);
}

void Period::head(const Placed& line, std::span<const char> explained) {
  const Layout& layout = line.layout;
  const std::size_t cnpj = field_index(layout, "CNPJ");
  // Only a CNPJ of exactly fourteen zeros is caught here.
  if (line.field(cnpj) == "00000000000000")
    file_.add(line.number, line.column(cnpj), "R10-CNPJ", "10", line.name(cnpj),
              "CNPJ \"00000000000000\": o registro 10 dá o CNPJ do declarante");
  const std::size_t first = field_index(layout, "Data Inicial");
  const std::size_t last = field_index(layout, "Data Final");
  // field_index gives a value at or past the field count when a field is absent. Dates already
  // marked as out of their form are not judged again.
  if (first >= layout.fields.size() || last >= layout.fields.size() || explained[first] || explained[last]) return;
  const std::string_view from = line.field(first);
  const std::string_view to = line.field(last);
  if (!real_date(from) || !real_date(to)) return;
  // Dates are YYYYMMDD. The end date must share the start's first six characters and end on
  // days_in of that month. For example, a period starting in February of a common year must end on
  // day 28; an end date in March fails the first test.
  const int year = number_of(from.substr(0, 4));
  const int month = number_of(from.substr(4, 2));
  if (from.substr(6) != "01")
    file_.add(line.number, line.column(first), "R10-PERIODO", "10", line.name(first), shown(from) + ": o período começa no dia 01");
  if (to.substr(0, 6) != from.substr(0, 6) || number_of(to.substr(6)) != days_in(year, month))
    file_.add(line.number, line.column(last), "R10-PERIODO", "10", line.name(last),
              shown(to) + ": o período termina no último dia do mês em que começa, " + std::to_string(days_in(year, month)) +
                  "/" + std::string(from.substr(4, 2)) + "/" + std::string(from.substr(0, 4)));
  const std::size_t convenio = field_index(layout, "Código de Convênio");
  // The year comes from the start date, so a period starting in 2004 or later needs code 3.
  if (convenio < layout.fields.size() && year >= kConvenio76From && line.field(convenio) != "3")
    file_.add(line.number, line.column(convenio), "R10-CONVENIO", "10", line.name(convenio),
              shown(line.field(convenio)) + ": para períodos a partir de 2004 o código é 3 (Convênio ICMS 76/03)");
}

void Period::state(const Placed& line) {
  const std::string_view state = states_[line.index];
  // No finding when the layout has no state or when no record 10 has set the UF yet.
  if (!state.empty() && !file_.uf.empty() && state != file_.uf)
    file_.add(line.number, 1, "R88-UF", line.record, "",
              "registro próprio de " + std::string(state) + " num arquivo de " + visible(file_.uf) + " (UF do registro 10)");
}

void Period::finish() {
  // Both are reported at file_.lines, the last line read.
  if (head_line_ == 0) file_.add(file_.lines, 1, "ORDEM-10-11", "", "", "falta o registro 10");
  else if (second_line_ == 0) file_.add(file_.lines, 1, "ORDEM-10-11", "", "", "falta o registro 11");
}

}  // namespace esc::checking

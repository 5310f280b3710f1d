/*
 * Builds the lines of record 90, the totals of the file, from the session's taxpayer data and
 * record counters. Registro90 formats and checks the CNPJ, registration and state, keeping the
 * formatted CNPJ and registration in the session. It makes a ten-column entry (type plus
 * eight-digit count) for each counted type and closes with a "99" entry for the whole count. It
 * then packs the entries into lines under a common head and returns the one picked by index.
 */
#include "records/totals.hpp"

#include <string>
#include <vector>

#include "records/checks.hpp"
#include "validate/identifiers.hpp"

namespace esc {

namespace {

using namespace checks;

constexpr Field kTaxpayerFields[] = {
    {1, "CNPJ", 14, Form::Number, {}, Source::TaxpayerCnpj},
    {2, "Inscrição Estadual", 14, Form::InscEst, {}, Source::TaxpayerIe},
    {3, "Unidade da Federação", 2, Form::Text, {}, Source::TaxpayerUf},
};

constexpr Check kTaxpayerChecks[] = {
    {"-1   CGC/MF ou CPF Inválido :: "_ansi, taxpayer_cnpj_or_cpf, 1},
    {"-2   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 3},
};

// The record type and counter of each totals entry, in the order of the file.
struct Entry {
  std::string_view type;
  Counter counter;
};
constexpr Entry kEntries[] = {
    {"50", Counter::R50}, {"51", Counter::R51}, {"53", Counter::R53}, {"54", Counter::R54},
    {"55", Counter::R55}, {"56", Counter::R56}, {"57", Counter::R57}, {"60", Counter::R60},
    {"61", Counter::R61}, {"70", Counter::R70}, {"71", Counter::R71}, {"74", Counter::R74},
    {"75", Counter::R75}, {"76", Counter::R76}, {"77", Counter::R77}, {"85", Counter::R85},
    {"86", Counter::R86}, {"88", Counter::R88},
};

// Entries stop at column 125. With the 30-column head of "90", a 14-character CNPJ and a
// 14-character registration, nine entries fit (30+9*10=120), and a tenth would reach 130.
constexpr std::size_t kEntriesEnd = 125;    // the last column an entry may reach
constexpr std::size_t kEntryWidth = 10;
constexpr std::int32_t kFixedLines = 3;     // record 10, record 11 and the first line 90
constexpr std::string_view kTotalType = "99";

// Left-pads with zeros to eight digits, so 42 gives "00000042"; longer numbers are not cut.
std::string count8(std::int64_t n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

constexpr Layout kTaxpayer{"90", kTaxpayerFields, kTaxpayerChecks};

}  // namespace

Built Registro90(Session& s, std::int32_t index) {
  if (!s.open) return {std::string(kNotStarted)};

  // The taxpayer values are brought to their formatted forms in the session itself.
  const std::vector<std::string> values = field_values(s, kTaxpayer, {});
  const std::vector<std::string> f = format_fields(kTaxpayer, values);
  // These are stored before the checks run, so they hold even when a check fails; record 55's last
  // check compares its CNPJ with this one.
  s.taxpayer_cnpj = f[1];
  s.taxpayer_ie = f[2];
  const std::vector<std::string_view> raw(values.begin(), values.end());
  const std::vector<std::string_view> formatted(f.begin(), f.end());
  Built checked = run_checks(Context{s, kTaxpayer, formatted, raw});
  if (checked.failed != nullptr) return checked;

  std::vector<std::string> entries;
  std::int64_t total = kFixedLines;
  for (const Entry& e : kEntries) {
    std::int32_t n = s.count(e.counter);
    // Types with no lines get no entry.
    if (n <= 0) continue;
    total += n;
    entries.push_back(std::string(e.type) + count8(n));
  }
  entries.emplace_back(kTotalType);  // its count is known once the lines are split

  const std::string head = "90" + s.taxpayer_cnpj + s.taxpayer_ie;
  std::vector<std::string> lines{head};
  for (std::size_t i = 0; i < entries.size();) {
    std::string& line = lines.back();
    if (line.size() + kEntryWidth > kEntriesEnd) {
      line.resize(kEntriesEnd, ' ');
      lines.push_back(head);
      continue;
    }
    bool last = i + 1 == entries.size();
    // The 99 count adds the 90 lines past the first, since kFixedLines already holds that one:
    // counts of 100 and 300 on one line give 403.
    line += last ? entries[i] + count8(total + static_cast<std::int64_t>(lines.size()) - 1)
                 : entries[i];
    if (last) line.resize(kEntriesEnd, ' ');
    ++i;
  }
  // Each line ends with the number of 90 lines.
  for (std::string& line : lines) line += std::to_string(lines.size());

  if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
    return {std::string("-3   Valor de índice inválido :: "_ansi) + std::to_string(index) +
            std::string(" (valor máximo do índice = "_ansi) + std::to_string(lines.size() - 1) +
            ")"};
  return {std::move(lines[static_cast<std::size_t>(index)]), true, nullptr};
}

}  // namespace esc

#include "check/totals.hpp"

#include "check/sources.hpp"
#include "records/totals.hpp"

namespace esc::checking {

namespace {

constexpr Rule kRules[] = {
    {"R90-FIM", "90", Severity::Erro, "o registro 90 fecha o arquivo: nada depois dele, e ele não falta", kGuia},
    {"R90-10", "10, 90", Severity::Erro, "CNPJ e inscrição estadual de cada registro 90 são os do registro 10", kGuia},
    {"R90-TOTAL", "90", Severity::Erro,
     "o registro 90 dá o número de linhas de cada tipo do arquivo (60, 61 e 88 contam todos os seus subtipos); um tipo "
     "dado com a contagem certa, ainda que zero, está certo",
     kMg},
    {"R90-99", "90", Severity::Erro, "o tipo 99 dá o total de linhas do arquivo, só no último registro 90", kMg},
    {"R90-LINHAS", "90", Severity::Erro,
     "a posição 126 de cada registro 90 dá o número de registros 90; cada tipo aparece uma só vez", kMg},
};

// The type and CNPJ and state registration of record 10, entries of type and count up
// to this column, then the number of record 90 lines.
constexpr std::size_t kTotalsLength = 126;
// The layout is type "90" at 0-1, then CNPJ and state registration at 2-29, then ten-character
// entries from 30 while they end by 125. That gives nine entries, at 30 through 110, and the count
// digit at 0-based 125, column 126.
constexpr std::size_t kTotalsHead = 30;
constexpr std::size_t kTotalsEntriesEnd = 125;
constexpr std::size_t kTotalsEntry = 10;
// The count is a single digit, so nine lines at most.
constexpr std::size_t kMostTotalsLines = 9;
constexpr std::string_view kTotalType = "99";

}  // namespace

std::span<const Rule> totals_rules() { return kRules; }

Totals::Totals(FileState& file) : file_(file) {}

void Totals::count(const Layout& layout, bool head) {
  // The layout's type and counting are worked out only when the layout differs from the previous
  // line's.
  if (&layout != last_layout_) {  // lines of a type come together
    last_layout_ = &layout;
    // Only the first two characters are taken, so 60M and 60A both tally under 60.
    last_type_ = static_cast<std::size_t>(number_of(layout.type.substr(0, 2)));
    last_counted_ = layout.type != "11" && layout.counter != Counter::None;
  }
  ++by_type_[last_type_];
  // Head lines are tallied by type but never in `counters_`.
  if (!head && last_counted_) ++counters_[static_cast<std::size_t>(layout.counter)];
}

void Totals::line(std::size_t n, std::string_view text) {
  ++by_type_[90];
  if (file_.closing_line == 0) file_.closing_line = n;
  // A tenth or later line is reported and not stored, so `finish()` reads nine at most.
  if (lines_.size() == kMostTotalsLines) {
    file_.add(n, 1, "R90-LINHAS", "90", "", "mais de " + std::to_string(kMostTotalsLines) + " linhas do registro 90");
    return;
  }
  lines_.emplace_back(n, std::string(text));
}

void Totals::after_closing(std::size_t n) {
  file_.add(n, 1, "R90-FIM", "", "",
            "a linha " + std::to_string(file_.closing_line) +
                " (registro 90) fecha o arquivo; esta linha e as seguintes vêm depois dela");
}

// Record 90 in any arrangement the Convênio allows: the types in any order and over
// any of its lines, a type given with the right count, zero included.
void Totals::finish() {
  if (lines_.empty()) {
    file_.add(file_.lines, 1, "R90-FIM", "90", "", "falta o registro 90 no fim do arquivo");
    return;
  }
  std::array<bool, 100> given{};
  bool damaged = false;  // a line 90 of the wrong length: its entries cannot all be read
  bool consistent = true;
  auto finding = [&](std::size_t line, std::size_t column, std::string_view rule_id, std::string message) {
    consistent = false;
    file_.add(line, column, rule_id, "90", "", std::move(message));
  };
  const char count_digit = static_cast<char>('0' + lines_.size());
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const auto& [line, text_] = lines_[k];
    const std::string_view text = text_;
    // An entry can't be located in a line of the wrong length, so the line is skipped and marked
    // damaged.
    if (text.size() != kTotalsLength) {
      finding(line, std::min(text.size(), kTotalsLength) + 1, "LINHA",
              "a linha tem " + std::to_string(text.size()) + " caracteres; a do registro 90 tem " + std::to_string(kTotalsLength));
      damaged = true;
      continue;
    }
    // When `taxpayer` is empty the comparison is skipped.
    if (!file_.taxpayer.empty() && text.substr(2, kTotalsHead - 2) != file_.taxpayer)
      finding(line, 3, "R90-10", "CNPJ e inscrição estadual " + shown(text.substr(2, kTotalsHead - 2)) +
                                     " diferem dos do registro 10, " + shown(file_.taxpayer));
    for (std::size_t at = kTotalsHead; at + kTotalsEntry <= kTotalsEntriesEnd; at += kTotalsEntry) {
      const std::string_view entry = text.substr(at, kTotalsEntry);
      if (blank(entry)) continue;
      const std::string_view type = entry.substr(0, 2);
      const std::string_view count = entry.substr(2);
      if (!digits(type)) {
        finding(line, at + 1, "FORMA", "o tipo " + shown(type) + " não é um número");
        continue;
      }
      if (!digits(count)) {
        finding(line, at + 3, "FORMA", "o total do tipo " + shown(type) + " não é um número: " + shown(count));
        continue;
      }
      // Two digits keep `t` below 100, within `given` and `by_type_`.
      const auto t = static_cast<std::size_t>(number_of(type));
      if (given[t]) {
        finding(line, at + 1, "R90-LINHAS", "o tipo " + shown(type) + " aparece mais de uma vez no registro 90");
        continue;
      }
      given[t] = true;
      const std::size_t value = amount_of(count);
      if (type == kTotalType) {
        if (k + 1 != lines_.size())
          finding(line, at + 1, "R90-99", "o total do arquivo (tipo 99) vai só no último registro 90");
        if (value != file_.lines)
          finding(line, at + 3, "R90-99",
                  "o total de linhas do arquivo é " + std::to_string(value) + "; o arquivo tem " + std::to_string(file_.lines));
      } else if (value != by_type_[t]) {
        finding(line, at + 3, "R90-TOTAL",
                "o registro 90 dá " + std::to_string(value) + " linhas do tipo " + std::string(type) + "; o arquivo tem " +
                    std::to_string(by_type_[t]));
      }
    }
    if (text.back() != count_digit)
      finding(line, kTotalsLength, "R90-LINHAS",
              "o número de linhas do registro 90 é " + shown(text.substr(kTotalsLength - 1)) + "; o arquivo tem " +
                  std::to_string(lines_.size()));
  }
  const std::size_t last = lines_.back().first;
  // Entries in a damaged line were never read, so reporting types as not given could be wrong.
  if (damaged) return;
  // Types 10, 11 and 90 need no entry.
  for (std::size_t t = 0; t < by_type_.size(); ++t)
    if (by_type_[t] != 0 && !given[t] && t != 10 && t != 11 && t != 90)
      finding(last, 1, "R90-TOTAL",
              "o registro 90 não dá o total do tipo " + std::to_string(t) + " (" + plural(by_type_[t], "linha)", "linhas)"));
  if (!given[99]) finding(last, 1, "R90-99", "o registro 90 não dá o total de linhas do arquivo (tipo 99)");

  // The arrangement Escriturador itself writes, when asked.
  if (!consistent || !file_.head_accepted || !file_.options.estrito) return;
  // `Registro90` builds from the session, so the tallied counters go there first.
  file_.session.counters = counters_;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Built built = Registro90(file_.session, static_cast<std::int32_t>(i));
    if (built.accepted && built.text != lines_[i].second) {
      std::size_t column = 1;
      while (column <= built.text.size() && built.text[column - 1] == lines_[i].second[column - 1]) ++column;
      file_.add(lines_[i].first, column, "ESCRITA", "90", "", "o Escriturador escreveria " + shown(built.text));
    }
  }
}

}  // namespace esc::checking

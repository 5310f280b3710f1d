/*
 * Checks fiscal-printer records 60M, 60A, 60D and 60I, and the tax code of any 60 layout. The
 * constructor finds, once per layout, where each needed field is. line keys each record by date
 * and serial number and keeps one Day per 60M in days_. It adds each 60A amount into its Day, and
 * queues a detail whose 60M is not yet known into file_.pending. late takes a queued detail back
 * and reports it only if its 60M still cannot be found. finish compares each 60M's gross sale with
 * its 60A sum.
 */
#include "check/printers.hpp"

#include <algorithm>

#include "check/lines.hpp"
#include "check/sources.hpp"
#include "records/reader.hpp"

namespace esc::checking {

namespace {

constexpr Rule kRules[] = {
    {"R60-MESTRE", "60M, 60A, 60D, 60I", Severity::Erro,
     "cada registro 60A, 60D e 60I tem um registro 60M do mesmo dia e equipamento", kCorretor},
    {"R60-COO", "60M", Severity::Erro, "o contador de ordem de operação final do dia não é menor que o inicial",
     kConvenio},
    {"R60-DUPLICADO", "60M", Severity::Erro, "um só registro 60M por dia e equipamento", kGuia},
    {"R60-TOTALIZADOR", "60A, 60D, 60I, 60R", Severity::Erro,
     "a situação tributária é uma alíquota de quatro algarismos ou um totalizador (F, I, N, CANC, DESC, ISS)", kConvenio},
    {"R60-VENDA", "60M, 60A", Severity::Aviso,
     "a venda bruta do registro 60M é a soma dos registros 60A do dia e equipamento", kCorretor},
};

using Type = Printers::Roles::Type;
static_assert(sizeof(Printers::Day) <= 64);

constexpr std::string_view kEcfTotaliser = "Situação Tributária/Alíquota";
// Compared after trimming trailing and leading spaces, so a padded "F" matches.
constexpr std::string_view kNamedTotalisers[] = {"F", "I", "N", "CANC", "DESC", "ISS"};
constexpr std::string_view kFirstCounter = "Número do Contador de Ordem de Operação no Início";
constexpr std::string_view kLastCounter = "Número do Contador de Ordem de Operação no Final";

std::string centavos(std::uint64_t n) {
  // Formats integer centavos as reais with a comma. For example, 12345 gives "123,45", and 5 gives
  // 0, then "0" and "5", so "0,05".
  return std::to_string(n / 100) + "," + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100);
}

}  // namespace

std::span<const Rule> printer_rules() { return kRules; }

Printers::Printers(FileState& file) : file_(file) {
  for (const NamedLayout& n : all_layouts()) {
    const Layout& l = *n.layout;
    Roles r;
    auto at = [&](std::string_view prefix) { return static_cast<std::uint8_t>(field_index(l, prefix)); };
    // roles_ is built in all_layouts order, so line.index and Pending::layout both index it.
    r.type = l.type == "60M" ? Type::Master : (l.type == "60A" || l.type == "60D" || l.type == "60I") ? Type::Detail : Type::None;
    r.a = l.type == "60A";
    r.data = at("Data");
    r.serie = at("Número de Série");
    r.first = at(kFirstCounter);
    r.last = at(kLastCounter);
    r.gross = at("Valor da Venda Bruta");
    r.amount = at("Valor Acumulado");
    // A layout outside 60 gets its field count, which the totaliser test in line treats as no such
    // field.
    r.totaliser = l.type.starts_with("60") ? at(kEcfTotaliser) : static_cast<std::uint8_t>(l.fields.size());
    roles_.push_back(r);
  }
}

Printers::Day* Printers::find(const Key<28>& key) {
  // The hash only narrows the search. Days are equal only when their full keys match, so two days
  // with the same hash stay separate.
  return days_.find(key.hash(), [&](const Day& d) { return d.key == key; });
}

void Printers::line(const Placed& line) {
  const Roles& r = roles_[line.index];
  const std::size_t n = line.number;
  if (r.type != Type::None) {
    Key<28> day;
    // Masters and details build the key the same way, date then serial number, so a detail finds
    // its 60M by that pair.
    day << line.field(r.data) << line.field(r.serie);
    if (r.type == Type::Master) {
      const std::string_view first = line.field(r.first);
      const std::string_view last = line.field(r.last);
      // Counters are compared as numbers only when both are all digits. For example, a start of
      // 000120 and an end of 000119 breaks R60-COO.
      if (digits(first) && digits(last) && number_of(last) < number_of(first))
        file_.add(n, line.column(r.last), "R60-COO", line.record, "Número do Contador de Ordem de Operação no Final do Dia",
                  shown(last) + " é menor que o contador do início do dia, " + shown(first));
      const std::string_view gross = line.field(r.gross);
      // The first 60M of a day and serial is kept. A later one is only reported, pointing to the
      // first. A gross that is not all digits is stored as 0.
      if (const Day* earlier = find(day))
        file_.add(n, 1, "R60-DUPLICADO", line.record, "",
                  "outro registro 60M do mesmo dia e equipamento está na linha " + std::to_string(earlier->line));
      else
        days_.add(day.hash(), Day{day, static_cast<std::uint32_t>(n), digits(gross) ? amount_of(gross) : 0, 0, false});
    } else if (Day* master = find(day); master == nullptr) {
      // Keeps the layout index, the line and the key bytes, so late can rebuild the key and place
      // the finding.
      Pending p{Pending::Owner::Printers, static_cast<std::uint16_t>(line.index), static_cast<std::uint32_t>(n), {}};
      p.key << day.view();
      file_.pending.push_back(p);
    } else if (r.a && digits(line.field(r.amount))) {
      master->summed += amount_of(line.field(r.amount));
      master->detailed = true;
    }
  }
  if (r.totaliser < line.fields.size()) {
    const std::string_view code = line.field(r.totaliser);
    const std::string_view named = trim(code);
    // A rate is exactly four digits, such as 1700. A named totaliser must start at the field's
    // first byte: "F   " passes, while " F  " fails on its leading space.
    const bool rate = code.size() == 4 && digits(code);
    const bool totaliser = !named.empty() && code.front() != ' ' && among(named, kNamedTotalisers);
    if (!rate && !totaliser)
      file_.add(n, line.column(r.totaliser), "R60-TOTALIZADOR", line.record, kEcfTotaliser,
                shown(code) + ": nem alíquota de quatro algarismos (1700) nem totalizador (F, I, N, CANC, DESC, ISS)");
  }
}

void Printers::late(const Pending& p) {
  const Layout& layout = *all_layouts()[p.layout].layout;
  const Roles& r = roles_[p.layout];
  Key<28> day;
  day << p.key.view();
  if (find(day) != nullptr) return;
  // The stored key is the date followed by the serial number, so the date field's width splits it
  // back into the two values for the message.
  const std::size_t date_width = r.data < layout.fields.size() ? field_width(layout.fields[r.data]) : 0;
  file_.add(p.line, field_column(layout, field_index(layout, "Data de Emissão")), "R60-MESTRE",
            record_name(all_layouts()[p.layout]), "Data de Emissão",
            "não há registro 60M do dia " + visible(p.key.part(0, date_width)) + " e equipamento " +
                shown(trim(p.key.part(date_width, Key<32>{}.bytes.size()))));
}

void Printers::finish() {
  days_.each([&](const Day& day) {
    // Only days with at least one 60A are compared, in centavos. For example, a gross of 10000
    // against a sum of 9950 is shown as 100,00 and 99,50.
    if (day.detailed && day.summed != day.gross)
      file_.add(day.line, 1, "R60-VENDA", "60M", "Valor da Venda Bruta",
                "venda bruta de " + centavos(day.gross) + "; os registros 60A do dia somam " + centavos(day.summed));
  });
}

}  // namespace esc::checking

/*
 * Checks that each record 71 has its record 70. The constructor maps every layout, by its place in
 * all_layouts(), to the indexes of the key's fields. line() runs on each placed line: it indexes
 * the key of a record 70, and queues a record 71 whose key is not yet indexed. Once every line was
 * read, late() reports R71-70 for each queued line that is still unmatched.
 */
#include "check/conveyances.hpp"

#include "check/lines.hpp"
#include "check/sources.hpp"
#include "records/reader.hpp"

namespace esc::checking {

namespace {

constexpr Rule kRules[] = {
    {"R71-70", "70, 71", Severity::Erro,
     "cada registro 71 tem o registro 70 do seu conhecimento (mesmo tomador, modelo, série, subsérie e número)", kGuia},
};

using Type = Conveyances::Roles::Type;
static_assert(sizeof(Conveyances::Bill) <= 33);

}  // namespace

std::span<const Rule> conveyance_rules() { return kRules; }

Conveyances::Conveyances(FileState& file) : file_(file) {
  for (const NamedLayout& n : all_layouts()) {
    const Layout& l = *n.layout;
    Roles r;
    r.type = l.type == "70" ? Type::R70 : l.type == "71" ? Type::R71 : Type::None;
    const bool bill = r.type == Type::R70;
    // A field the layout lacks gives the field count. line.field() then reads it as empty, and
    // width() in late() as 0.
    auto at = [&](std::string_view prefix) { return static_cast<std::uint8_t>(field_index(l, prefix)); };
    r.cnpj = at("CNPJ");
    // Record 71 names the bill's fields with "do Conhecimento", so both records join the same key
    // in the same order.
    r.model = at(bill ? "Modelo" : "Modelo do Conhecimento");
    r.serie = at(bill ? "Série" : "Série do Conhecimento");
    r.subserie = at(bill ? "Subsérie" : "Subsérie do Conhecimento");
    r.numero = at(bill ? "Número" : "Número do Conhecimento");
    roles_.push_back(r);
  }
}

bool Conveyances::known(const Bill& bill) {
  return bills_.find(bill.hash(), [&](const Bill& b) { return b == bill; }) != nullptr;
}

void Conveyances::line(const Placed& line) {
  const Roles& r = roles_[line.index];
  if (r.type == Type::None) return;
  Bill bill;
  bill << line.field(r.cnpj) << line.field(r.model) << line.field(r.serie) << line.field(r.subserie)
       << line.field(r.numero);
  if (r.type == Type::R70) {
    if (!known(bill)) bills_.add(bill.hash(), bill);
  } else if (!known(bill)) {
    // Deferred rather than reported: the record 70 may come later in the file.
    file_.pending.push_back(
        {Pending::Owner::Conveyances, static_cast<std::uint16_t>(line.index), static_cast<std::uint32_t>(line.number), bill});
  }
}

void Conveyances::late(const Pending& p) {
  if (known(p.key)) return;
  const NamedLayout& named = all_layouts()[p.layout];
  const Layout& layout = *named.layout;
  const Roles& r = roles_[p.layout];
  auto width = [&](std::uint8_t i) { return i < layout.fields.size() ? field_width(layout.fields[i]) : 0; };
  const std::size_t cnpj = width(r.cnpj);
  const std::size_t serie = cnpj + width(r.model);
  // Offsets into the key follow the join order: with widths 14 and 2, the series starts at 16.
  const std::size_t numero = serie + width(r.serie) + width(r.subserie);
  file_.add(p.line, field_column(layout, r.cnpj), "R71-70", record_name(named), "CNPJ",
            "não há registro 70 do conhecimento " + visible(p.key.part(numero, width(r.numero))) + " (série " +
                shown(p.key.part(serie, width(r.serie))) + ") do tomador " + visible(p.key.part(0, cnpj)));
}

}  // namespace esc::checking

/*
 * Checks that product and service codes and record 75 match each other. The constructor gives each
 * layout in `all_layouts()` a role: a user, a mover or a describer, plus the index of its code
 * field. `line()` finds or adds the line's code in a hash index, keeping the first use, the count
 * of later uses, the first record 75 and whether a record 57 or 86 moved it. `finish()`, called
 * after every line, reports used codes with no record 75 and records 75 whose code is neither used
 * nor moved.
 */
#include "check/products.hpp"

#include <algorithm>
#include <cassert>

#include "check/sources.hpp"
#include "records/reader.hpp"

namespace esc::checking {

namespace {

// The ids here must match the strings `finish()` passes to `file_.add`.
constexpr Rule kRules[] = {
    {"R75-PRODUTO", "54, 60D, 60I, 60R, 61R, 74, 75, 77", Severity::Erro,
     "cada código de produto ou serviço usado tem o seu registro 75", kTotvs},
    {"R75-SOBRA", "75", Severity::Erro,
     "cada registro 75 descreve um produto usado num registro 54, 57, 60D, 60I, 60R, 61R, 74, 77 ou 86", kTotvs},
};

using Type = Products::Roles::Type;
// One `Product` is kept per distinct code, so its size is held to 36 bytes at compile time.
static_assert(sizeof(Products::Product) <= 36);

// The records whose product code record 75 must describe, and those that also make a
// record 75 needed without asking for one.
constexpr std::string_view kProductUsers[] = {"54", "60D", "60I", "60R", "61R", "74", "77"};
// A code seen in these records sets only `moved`, which spares its record 75 from R75-SOBRA but
// never asks for one.
constexpr std::string_view kProductMovers[] = {"57", "86"};
constexpr std::string_view kProductRecord = "75";
constexpr std::string_view kProductField = "Código do Produto";
// This field is looked up only when a layout has no product field.
constexpr std::string_view kServiceField = "Código do Serviço";  // record 77

}  // namespace

std::span<const Rule> product_rules() { return kRules; }

// `roles_` gets one entry per layout, in `all_layouts()` order, so `line.index` selects the role
// here and the layout in `finish()`.
Products::Products(FileState& file) : file_(file) {
  for (const NamedLayout& n : all_layouts()) {
    const Layout& l = *n.layout;
    Roles r;
    // A result at or past `fields.size()` means the layout has no such field.
    std::size_t code = field_index(l, kProductField);
    if (code >= l.fields.size()) code = field_index(l, kServiceField);
    r.type = among(l.type, kProductUsers)    ? Type::User
             : among(l.type, kProductMovers) ? Type::Mover
             : l.type == kProductRecord      ? Type::Described
                                             : Type::None;
    // A listed type whose layout has neither field gets no role.
    if (code >= l.fields.size()) r.type = Type::None;
    r.code = static_cast<std::uint8_t>(code);
    // The code field must fit the 14 bytes of `Key<14>`.
    assert(r.type == Type::None || field_width(l.fields[code]) <= Key<14>{}.bytes.size());
    roles_.push_back(r);
  }
}

void Products::line(const Placed& line) {
  const Roles& r = roles_[line.index];
  if (r.type == Type::None) return;
  Key<14> code;
  code << trim(line.field(r.code));
  // A blank code counts as neither a use nor a description.
  if (code.size == 0) return;
  const std::uint64_t hash = code.hash();
  // The lookup is by hash, then the codes are compared to settle collisions; an unseen code is
  // added with every mark at 0.
  Product* p = products_.find(hash, [&](const Product& p) { return p.code == code; });
  if (p == nullptr) p = &products_.add(hash, Product{code});
  const auto n = static_cast<std::uint32_t>(line.number);
  switch (r.type) {
    case Type::Described:
      if (p->described_at == 0) p->described_at = n;
      break;
    case Type::Mover: p->moved = true; break;
    case Type::User:
      if (p->used_at != 0) {
        ++p->more;
      } else {
        p->used_at = n;
        p->layout = static_cast<std::uint16_t>(line.index);
        p->field = r.code;
      }
      break;
    case Type::None: break;
  }
}

void Products::finish() {
  std::vector<const Product*> missing;
  std::vector<const Product*> spare;
  products_.each([&](const Product& p) {
    if (p.used_at != 0 && p.described_at == 0) missing.push_back(&p);
    if (p.described_at != 0 && p.used_at == 0 && !p.moved) spare.push_back(&p);
  });
  // The index has no useful order, so findings are sorted by the line of first use.
  std::sort(missing.begin(), missing.end(), [](const Product* a, const Product* b) { return a->used_at < b->used_at; });
  for (const Product* p : missing) {
    const NamedLayout& named = all_layouts()[p->layout];
    file_.add(p->used_at, field_column(*named.layout, p->field), "R75-PRODUTO", record_name(named),
              named.layout->fields[p->field].name,
              "o produto " + shown(p->code.view()) + " não tem registro 75" +
                  (p->more == 0 ? std::string() : " (e aparece em mais " + plural(p->more, "linha)", "linhas)")));
  }
  // Ties on `described_at` are broken by code, so the output order is fixed.
  std::sort(spare.begin(), spare.end(), [](const Product* a, const Product* b) {
    return a->described_at != b->described_at ? a->described_at < b->described_at : a->code.view() < b->code.view();
  });
  for (const Product* p : spare)
    file_.add(p->described_at, 1, "R75-SOBRA", "75", "",
              "o produto " + shown(p->code.view()) +
                  " não aparece em nenhum registro 54, 57, 60D, 60I, 60R, 61R, 74, 77 ou 86");
}

}  // namespace esc::checking

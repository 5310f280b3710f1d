/*
 * Checks records 50, 51, 53 and 54 against each other. The constructor maps every layout to its
 * invoice fields. prepare() may run ahead of a line to build its Probe and prefetch its slot.
 * line() sends a record 50 to invoice(), which indexes the first line of each invoice and CFOP. It
 * sends records 51, 53 and 54 to detail(), which looks up their record 50 or queues a Pending.
 * packed_ holds keys whose digits pack two to a byte and raw_ holds any other; find() searches
 * both and keeps the earlier line, and late() retries each Pending after the last line.
 */
#include "check/invoices.hpp"

#include <algorithm>
#include <bit>

#include "check/lines.hpp"
#include "check/sources.hpp"
#include "records/reader.hpp"

namespace esc::checking {

namespace {

constexpr Rule kRules[] = {
    {"R50-SITUACAO", "50", Severity::Aviso, "todos os registros 50 de uma nota fiscal têm a mesma situação", kGuia},
    {"R50-CANCELADA", "50", Severity::Aviso, "a nota fiscal cancelada (situação S) tem os valores zerados", kGuiaFaq},
    {"R50-MODELO", "50, 53, 54", Severity::Erro,
     "notas fiscais de modelo 06 e 22 vão só no registro 50, nunca nos registros 53 ou 54", kGuia},
    {"R51-50", "50, 51", Severity::Erro,
     "cada registro 51 tem um registro 50 de modelo 01 com o mesmo CNPJ, data, UF, série, número e CFOP", kGuiaFaq},
    {"R53-50", "50, 53", Severity::Erro,
     "cada registro 53 tem um registro 50 com o mesmo CNPJ, data, UF, modelo, série, número e CFOP", kGuia},
    {"R54-50", "50, 54", Severity::Erro,
     "cada registro 54 tem um registro 50 com o mesmo CNPJ, modelo, série, número e CFOP", kGuiaFaq},
    {"R54-ITEM", "54", Severity::Erro,
     "o número do item é de 001 a 990, ou 991 (frete), 992 (seguro), 993 (PIS/COFINS) ou 999 (outras despesas); "
     "nestes a situação tributária fica em branco",
     kGuiaFaq},
};

using Type = Invoices::Roles::Type;

// The bounds the README gives for an invoice's entry.
static_assert(sizeof(Invoices::Packed) <= 32);
static_assert(sizeof(Invoices::Raw) <= 48);
static_assert(sizeof(Pending) <= 44);

constexpr std::string_view kUfField = "Unidade da Federação";
// Record 51 has no model field, so its key always carries "01".
constexpr std::string_view kModel51 = "01";  // record 51 is of model 01 alone
constexpr std::string_view kRefusedModels[] = {"06", "22"};
// Items that are no goods: freight, insurance, PIS/COFINS and other expenses.
constexpr std::string_view kExpenseItems[] = {"991", "992", "993", "999"};
constexpr int kMostGoodsItems = 990;

// Digits (a word as they stand in memory, the first at the lowest address) two to a
// byte, the first digit in the high half: half as many bytes, at the low end.
std::uint64_t pack_word(std::uint64_t w) {
  constexpr std::uint64_t kThrees = 0x3030303030303030ull;
  constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
  // Each byte lands in 0 to 9 only for digits, which DigitWord() checks before this runs. Traced
  // on "12345678", the low four bytes end as 0x12 0x34 0x56 0x78; the bytes above them are
  // leftovers that the callers' casts cut off.
  const std::uint64_t x = w - kThrees;                              // 0 to 9 a byte
  const std::uint64_t y = ((x & kEven) << 4) | ((x >> 8) & kEven);  // a packed byte a 16 bits
  const std::uint64_t z = (y | (y >> 8)) & 0x0000FFFF0000FFFFull;   // two a 32 bits
  return z | (z >> 16);
}

// Digits two to a byte into `out`; false when `s` is not `n` digits.
template <std::size_t n>
bool pack(std::string_view s, unsigned char* out) {
  if (s.size() != n) return false;
  if constexpr (std::endian::native == std::endian::little) {
    // A word at a time; the last word overlaps the one before by an even count of
    // digits, so the bytes written twice are the same.
    if constexpr (n >= 8 && n % 2 == 0) {
      // For 14 digits: at 0, the first 8 fill bytes 0 to 3. Then at 6, digits 6 to 13 fill bytes 3
      // to 6, so byte 3 is written twice with the same value, and 6 + 8 = 14 ends the loop.
      for (std::size_t at = 0;; at = std::min(at + 8, n - 8)) {
        const auto w = word_at<std::uint64_t>(s.data() + at);
        if (!DigitWord(w)) return false;
        const auto packed = static_cast<std::uint32_t>(pack_word(w));
        std::memcpy(out + at / 2, &packed, 4);
        if (at + 8 == n) return true;
      }
    }
    if constexpr (n >= 4 && n < 8 && n % 2 == 0) {
      for (std::size_t at = 0;; at = n - 4) {
        const auto w = word_at<std::uint32_t>(s.data() + at);
        if (!DigitWord(w)) return false;
        const auto packed = static_cast<std::uint16_t>(pack_word(w));
        std::memcpy(out + at / 2, &packed, 2);
        if (at + 4 == n) return true;
      }
    }
  }
  // Any other width, such as a model's 2, or a big-endian machine, goes a byte at a time.
  // Characters below '0' wrap the unsigned difference past 9 and fail too. An odd last digit gets
  // a low half of 0.
  for (std::size_t i = 0; i < n; i += 2) {
    const unsigned hi = static_cast<unsigned char>(s[i]) - '0';
    const unsigned lo = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) - '0' : 0;
    if (hi > 9 || lo > 9) return false;
    out[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
  }
  return true;
}

bool pack_nf(const Invoices::Fields& k, Invoices::PackedNf& nf) {
  unsigned char* p = nf.data();
  // The CNPJ goes in bytes 0 to 6, the model in 7 and the number in 8 to 10. The series' three
  // characters go as they stand in 11 to 13, since the series need not be digits. Any field of
  // another width sends the invoice to the raw index.
  if (!pack<14>(k.cnpj, p) || !pack<2>(k.model, p + 7) || !pack<6>(k.numero, p + 8) || k.serie.size() != 3) return false;
  std::memcpy(p + 11, k.serie.data(), 3);
  return true;
}

Key<25> raw_nf(const Invoices::Fields& k) {
  Key<25> nf;
  // At the packed widths, 14 + 2 + 3 + 6 fill the 25 bytes exactly; longer text is cut.
  nf << k.cnpj << k.model << k.serie << k.numero;
  return nf;
}
Key<4> raw_cfop(const Invoices::Fields& k) {
  Key<4> cfop;
  cfop << k.cfop;
  return cfop;
}

template <class E>
Invoices::Found found(const E& e) {
  // The views point into the entry. The index's blocks never move, so the views stay valid while
  // the index lives.
  return {e.line, std::string_view(e.date.data(), e.date.size()), std::string_view(e.uf.data(), e.uf.size()), e.situacao};
}

template <std::size_t N>
void copy(std::array<char, N>& to, std::string_view from) {
  // A longer value is cut to N; a shorter one leaves the entry's remaining bytes as they were.
  if (from.size() >= N) std::memcpy(to.data(), from.data(), N);
  else std::memcpy(to.data(), from.data(), from.size());
}

}  // namespace

std::span<const Rule> invoice_rules() { return kRules; }

Invoices::Invoices(FileState& file) : file_(file) {
  for (const NamedLayout& n : all_layouts()) {
    const Layout& l = *n.layout;
    Roles r;
    r.type = l.type == "50" ? Type::R50 : l.type == "51" ? Type::R51 : l.type == "53" ? Type::R53 : l.type == "54" ? Type::R54 : Type::None;
    auto at = [&](std::string_view prefix) { return static_cast<std::uint8_t>(field_index(l, prefix)); };
    if (r.type != Type::None) {
      r.cnpj = at("CNPJ");
      // Record 54 has its own names for model and number; with a plain prefix, another field could
      // be taken first.
      r.model = at(r.type == Type::R54 ? "Código de Modelo" : "Modelo");
      r.serie = at("Série");
      r.numero = at(r.type == Type::R54 ? "Número da Nota" : "Número");
      r.cfop = at("CFOP");
      r.data = at("Data");
      r.uf = at(kUfField);
      r.situacao = at("Situação");
      r.item = at("Número de Ordem do Item");
      r.cst = at("CST");
    }
    // Pushed for every layout, so roles_ is indexed by a line's place in all_layouts().
    roles_.push_back(r);
  }
}

// An invoice goes to the packed index when its key packs, CFOP included; the first
// record 50 of an invoice is then the earlier of the two indexes' (the raw one holds
// lines out of their form only).
Invoices::Probe::Probe(const Fields& fields) : k(fields) {
  nf_packs = pack_nf(k, nf);
  packs = nf_packs && pack<4>(k.cfop, cfop.data());
  // The hash leaves out the CFOP, so all CFOPs of an invoice share one probe chain, and a look-up
  // without CFOP finds them all.
  if (nf_packs) hash = hash_bytes(nf.data(), nf.size());
}

bool Invoices::find(const Probe& probe, bool with_cfop, Found& out) {
  const Fields& k = probe.k;
  const PackedNf& nf = probe.nf;
  const PackedCfop& cfop = probe.cfop;
  const Packed* p = nullptr;
  const Raw* w = nullptr;
  // A key that packs fully was always added to packed_, so an exact look-up needs nothing else.
  // When only the CFOP fails to pack, the invoice's other lines may still be in packed_.
  if (probe.packs || (probe.nf_packs && !with_cfop))
    p = packed_.find(probe.hash, [&](const Packed& e) { return e.nf == nf && (!with_cfop || e.cfop == cfop); });
  // raw_ holds lines whose key does not pack. With the CFOP ignored, one invoice may have lines in
  // both indexes.
  if (raw_.size() > 0 && (!probe.packs || !with_cfop)) {
    const Key<25> raw = raw_nf(k);
    const Key<4> raw_c = raw_cfop(k);
    w = raw_.find(raw.hash(), [&](const Raw& e) { return e.nf == raw && (!with_cfop || e.cfop == raw_c); });
  }
  // Between the two matches, the earlier line is the invoice's first record 50.
  if (p != nullptr && (w == nullptr || p->line < w->line)) out = found(*p);
  else if (w != nullptr) out = found(*w);
  return p != nullptr || w != nullptr;
}

Invoices::Fields Invoices::key_of(const Placed& line, const Roles& r) const {
  const std::string_view model = r.type == Type::R51 ? kModel51 : line.field(r.model);
  return {line.field(r.cnpj), model, line.field(r.serie), line.field(r.numero), line.field(r.cfop)};
}

const Invoices::Probe& Invoices::probe_of(const Placed& line, const Roles& r) {
  // The text pointer and line number together identify the line, so prepare() and line() on the
  // same line build the Probe once.
  if (probe_line_ != line.text.data() || probe_number_ != line.number) {
    probe_ = Probe(key_of(line, r));
    probe_line_ = line.text.data();
    probe_number_ = line.number;
  }
  return probe_;
}

void Invoices::prepare(const Placed& line) {
  const Roles& r = roles_[line.index];
  if (r.type == Type::None) return;
  const Probe& probe = probe_of(line, r);
  if (probe.nf_packs) packed_.prefetch(probe.hash);
}

void Invoices::line(const Placed& line) {
  const Roles& r = roles_[line.index];
  if (r.type == Type::R50) invoice(line, r);
  else if (r.type != Type::None) detail(line, r);
}

void Invoices::invoice(const Placed& line, const Roles& r) {
  const Probe& probe = probe_of(line, r);
  const Fields& k = probe.k;
  const std::string_view sit = line.field(r.situacao);
  // An absent situation counts as a space, never as cancelled.
  const char situacao = sit.empty() ? ' ' : sit[0];
  Found first{};
  const bool known = find(probe, false, first);
  Found same{};
  // With no record 50 of the invoice at all, the exact look-up is skipped. Only the first line of
  // each invoice and CFOP enters an index, but a repeat is still checked below.
  if (!known || !find(probe, true, same)) {
    const auto n = static_cast<std::uint32_t>(line.number);
    if (probe.packs) {
      Packed e{probe.nf, probe.cfop, n, {}, {}, situacao};
      copy(e.date, line.field(r.data));
      copy(e.uf, line.field(r.uf));
      packed_.add(probe.hash, e);
    } else {
      Raw e{raw_nf(k), raw_cfop(k), n, {}, {}, situacao};
      copy(e.date, line.field(r.data));
      copy(e.uf, line.field(r.uf));
      raw_.add(e.nf.hash(), e);
    }
  }
  if (known && first.situacao != situacao)
    file_.add(line.number, line.column(r.situacao), "R50-SITUACAO", line.record, "Situação",
              "situação " + shown(std::string_view(&situacao, 1)) + "; o registro 50 da mesma nota na linha " +
                  std::to_string(first.line) + " tem " + shown(std::string_view(&first.situacao, 1)));
  if (situacao == 'S') {
    for (std::size_t i = 0; i < line.fields.size(); ++i) {
      const Field& f = line.layout.fields[i];
      // Only number fields with decimals are values. The first one with a non-zero digit is
      // reported, once per line.
      if (f.form == Form::Number && f.decimals > 0 && line.fields[i].find_first_not_of('0') != std::string_view::npos) {
        file_.add(line.number, line.column(i), "R50-CANCELADA", line.record, f.name,
                  "nota fiscal cancelada com valor: os valores da nota cancelada ficam zerados");
        break;
      }
    }
  }
}

void Invoices::detail(const Placed& line, const Roles& r) {
  const Probe& probe = probe_of(line, r);
  const Fields& k = probe.k;
  const std::string_view model = k.model;
  // Record 51 skips this check, since its model is always "01".
  if (r.type != Type::R51 && among(model, kRefusedModels))
    file_.add(line.number, line.column(r.model), "R50-MODELO", line.record, "",
              "nota fiscal de modelo " + visible(model) + ": os modelos 06 e 22 vão só no registro 50");
  Found invoice{};
  if (!find(probe, true, invoice)) {
    Pending p{Pending::Owner::Invoices, static_cast<std::uint16_t>(line.index), static_cast<std::uint32_t>(line.number), {}};
    // Joined in the order late() reads back: at widths 14, 2, 3, 6 and 4 that uses 29 of the 32
    // bytes.
    p.key << k.cnpj << k.model << k.serie << k.numero << k.cfop;
    file_.pending.push_back(p);
  } else if (r.type != Type::R54) {
    // Date and UF come from the invoice's first record 50, whatever its CFOP. Record 54 is not
    // compared here.
    find(probe, false, invoice);
    const std::string_view date = line.field(r.data);
    const std::string_view uf = line.field(r.uf);
    if (invoice.date != date || invoice.uf != uf)
      file_.add(line.number, line.column(r.data), r.type == Type::R51 ? "R51-50" : "R53-50", line.record, "",
                "data e UF " + shown(date) + " " + shown(uf) + " diferem das do registro 50 da linha " +
                    std::to_string(invoice.line) + ", " + shown(invoice.date) + " " + shown(invoice.uf));
  }
  if (r.type == Type::R54) {
    const std::string_view item = line.field(r.item);
    const std::string_view cst = line.field(r.cst);
    const bool expense = among(item, kExpenseItems);
    // A digit item outside 1 to 990 that is not an expense is refused, such as "000" or "995". An
    // item with other characters is not judged here.
    if (digits(item) && !expense && (number_of(item) < 1 || number_of(item) > kMostGoodsItems))
      file_.add(line.number, line.column(r.item), "R54-ITEM", line.record, "Número de Ordem do Item na Nota Fiscal",
                shown(item) + ": os itens vão de 001 a 990; 991 frete, 992 seguro, 993 PIS/COFINS, 999 outras despesas");
    else if (expense && !blank(cst))
      file_.add(line.number, line.column(r.cst), "R54-ITEM", line.record, "CST/CSOSN",
                shown(cst) + ": no item " + visible(item) + " a situação tributária fica em branco");
  }
}

void Invoices::late(const Pending& p) {
  const NamedLayout& named = all_layouts()[p.layout];
  const Layout& layout = *named.layout;
  const Roles& r = roles_[p.layout];
  // The key's parts, by the widths of the fields it was made of.
  auto width = [&](std::uint8_t i) { return i < layout.fields.size() ? field_width(layout.fields[i]) : 0; };
  std::size_t at = 0;
  auto next = [&](std::size_t n) {
    // Each part starts where the one before ended, so the widths must be taken in the order
    // detail() joined them.
    const std::string_view part = p.key.part(at, n);
    at += n;
    return part;
  };
  Fields k;
  k.cnpj = next(width(r.cnpj));
  // Record 51's key holds "01", two characters, rather than the width of a model field.
  k.model = next(r.type == Type::R51 ? kModel51.size() : width(r.model));
  k.serie = next(width(r.serie));
  k.numero = next(width(r.numero));
  k.cfop = next(width(r.cfop));
  Found invoice{};
  // Every record 50 is indexed now, so one that came after its detail line satisfies it. Date and
  // UF are not compared on this path.
  if (find(Probe(k), true, invoice)) return;
  const std::string_view rule_id = r.type == Type::R51 ? "R51-50" : r.type == Type::R53 ? "R53-50" : "R54-50";
  const std::string_view what =
      r.type == Type::R51 ? "CNPJ, série, número e CFOP, de modelo 01" : "CNPJ, modelo, série, número e CFOP";
  file_.add(p.line, field_column(layout, r.cnpj), rule_id, record_name(named), "CNPJ",
            "não há registro 50 com o mesmo " + std::string(what) + " (" + visible(k.cnpj) + ", " + visible(k.model) + ", " +
                shown(k.serie) + ", " + visible(k.numero) + ", " + visible(k.cfop) + ")");
}

}  // namespace esc::checking

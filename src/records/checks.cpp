#include "records/checks.hpp"

#include <algorithm>

#include "format/format.hpp"
#include "validate/identifiers.hpp"
#include "validate/insc_est.hpp"
#include "validate/reference_codes.hpp"

namespace esc::checks {

namespace {

constexpr std::string_view kIsento = "ISENTO";
constexpr std::size_t kCpfDigits = 11;

Verdict pass_if(bool ok) { return ok ? Verdict::Pass : Verdict::Fail; }

std::size_t digits_in(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c >= '0' && c <= '9';
  return n;
}

bool all_zeros(std::string_view number) {
  return number.find_first_not_of('0') == std::string_view::npos;
}

// The date of field `arg`, read once a line whichever check asks first.
const Context::Date& date_of(const Context& ctx, std::uint8_t arg) {
  Context::Date& d = ctx.date;
  if (!d.held || d.field != arg) {
    d.valid = ReadSintegraDate(ctx.field(arg), d.value);
    d.field = arg;
    d.held = true;
  }
  return d;
}

}  // namespace

Tables tables_read(const Layout& layout) {
  Tables t;
  for (const Check& c : layout.checks) {
    t.cfop = t.cfop || c.test == &valid_in_session<Verifica_CFOP>;
    t.ncm = t.ncm || c.test == &valid_in_session<Verifica_NCM>;
  }
  return t;
}

Verdict one_of(const Context& ctx, const Check& c) {
  std::string_view v = ctx.field(c.field);
  // A loop rather than find: the word is a few characters, a call would cost more.
  return pass_if(v.size() == 1 && std::find(c.word.begin(), c.word.end(), v[0]) != c.word.end());
}

Verdict accept_unless_one_of(const Context& ctx, const Check& c) {
  return one_of(ctx, c) == Verdict::Pass ? Verdict::Pass : Verdict::Accept;
}

Verdict sintegra_date(const Context& ctx, const Check& c) {
  return pass_if(date_of(ctx, c.field).valid);
}

Verdict in_period(const Context& ctx, const Check& c) {
  // Without an accepted record 10 there is no period, and no date lies in it: the empty
  // period 0..0 would otherwise take 30121899, whose date value is 0.
  if (ctx.session.count(Counter::R10) == 0) return Verdict::Fail;
  const double d = date_of(ctx, c.field).value;  // 0 for an invalid date
  return pass_if(d >= ctx.session.period_start && d <= ctx.session.period_end);
}

Verdict date_not_before(const Context& ctx, const Check& c) {
  return pass_if(SintegraDatetoDateTime(ctx.field(c.field)) >=
                 SintegraDatetoDateTime(ctx.field(c.other)));
}

Verdict filled(const Context& ctx, const Check& c) {
  return pass_if(ctx.field(c.field).find_first_not_of(' ') != std::string::npos);
}

Verdict nonzero(const Context& ctx, const Check& c) {
  return pass_if(!all_zeros(ctx.field(c.field)));
}

Verdict filled_or_nonzero(const Context& ctx, const Check& c) {
  return pass_if(filled(ctx, c) == Verdict::Pass || !all_zeros(ctx.field(c.other)));
}

Verdict cnpj_cpf(const Context& ctx, const Check& c) {
  // The CPF alternative holds only for a value of exactly eleven digits: Verifica_CPF
  // reads the first eleven of a longer one, which the line would then hold zero-filled
  // as a number that is neither that CPF nor a valid CNPJ.
  std::string_view raw = ctx.raw[c.field];
  return pass_if(Verifica_CNPJ(ctx.field(c.field)) ||
                 (digits_in(raw) == kCpfDigits && Verifica_CPF(raw)));
}

// A taxpayer identified by CPF in record 10 is stored as three zeros and the eleven
// digits of the CPF; it is recognised there.
Verdict taxpayer_cnpj_or_cpf(const Context& ctx, const Check& c) {
  std::string_view v = ctx.field(c.field);
  bool cpf = v.size() == 14 && v.starts_with("000") && Verifica_CPF(v.substr(3));
  return pass_if(Verifica_CNPJ(v) || cpf);
}

Verdict cnpj_cpf_formatted(const Context& ctx, const Check& c) {
  // As in cnpj_cpf, a CPF is eleven digits and no more.
  std::string_view v = ctx.field(c.field);
  bool cpf = digits_in(v) == kCpfDigits && Verifica_CPF(v);
  return pass_if(Verifica_CNPJ(v) || cpf);
}

Verdict insc_est(const Context& ctx, const Check& c) {
  std::string_view ie = ctx.field(c.field);
  std::string_view uf = c.state.empty() ? ctx.field(c.other) : c.state;
  if (Verifica_InscEst(ie, uf)) return Verdict::Pass;
  std::string_view trimmed = TrimBlanks(ie);
  return pass_if(trimmed == kIsento || (!c.word.empty() && trimmed == c.word));
}

Verdict first_of_file(const Context& ctx, const Check&) {
  return pass_if(ctx.session.count(ctx.layout.counter) == 0);
}

Verdict e_file_open(const Context& ctx, const Check&) {
  return pass_if(ctx.session.e_file.has_value());
}

}  // namespace esc::checks

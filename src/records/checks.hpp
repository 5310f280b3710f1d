// The tests a record's check list is made of. Each answers for one Check row: the field
// it names, the second field or fixed state it compares with, the word it refuses.
#pragma once

#include <string_view>

#include "format/format.hpp"
#include "records/engine.hpp"

namespace esc::checks {

// The situations whose invoices are checked (normal, extemporaneous); any other builds
// its line at once.
inline constexpr std::string_view kNormalOrExtemporaneous = "NE";
// The model that invoice records refuse although the list of models holds it.
inline constexpr std::string_view kModel02 = "02";

using Validator = bool (*)(std::string_view);
using SessionValidator = bool (*)(const Session&, std::string_view);

// The validator accepts the field.
template <Validator V>
Verdict valid(const Context& ctx, const Check& c) {
  return V(ctx.field(c.field)) ? Verdict::Pass : Verdict::Fail;
}

// The validator, reading a reference file of the session, accepts the field.
template <SessionValidator V>
Verdict valid_in_session(const Context& ctx, const Check& c) {
  return V(ctx.session, ctx.field(c.field)) ? Verdict::Pass : Verdict::Fail;
}

// The session's reference files the layout looks codes up in (through
// valid_in_session, the one way a check reads them).
struct Tables {
  bool cfop = false;
  bool ncm = false;
};
Tables tables_read(const Layout& layout);

// The validator accepts the field and the field is not `word` (model 02 of 50 and 53).
template <Validator V>
Verdict valid_except(const Context& ctx, const Check& c) {
  std::string_view v = ctx.field(c.field);
  return V(v) && !SameText(v, c.word) ? Verdict::Pass : Verdict::Fail;
}

// The field is one character, and one of the characters of `word`; case counts.
Verdict one_of(const Context& ctx, const Check& c);

// The situation short-cut: a situation other than the codes in `word` (one character
// each) builds the line at once.
Verdict accept_unless_one_of(const Context& ctx, const Check& c);

Verdict sintegra_date(const Context& ctx, const Check& c);
// The date lies within the period of the accepted record 10, both ends included.
Verdict in_period(const Context& ctx, const Check& c);
// The date `field` is not earlier than the date `other`.
Verdict date_not_before(const Context& ctx, const Check& c);

// The field is not blank after formatting.
Verdict filled(const Context& ctx, const Check& c);
// The number is not zero.
Verdict nonzero(const Context& ctx, const Check& c);
// The text `field` is filled or the number `other` is not zero.
Verdict filled_or_nonzero(const Context& ctx, const Check& c);

// CNPJ of the formatted field, or CPF of the field as passed.
Verdict cnpj_cpf(const Context& ctx, const Check& c);
// The taxpayer's number as record 10 stored it: a CNPJ, or "000" and a CPF.
Verdict taxpayer_cnpj_or_cpf(const Context& ctx, const Check& c);
// CNPJ or CPF (of exactly eleven digits), both of the formatted field.
Verdict cnpj_cpf_formatted(const Context& ctx, const Check& c);
// The state registration `field` for the UF `other` (or the fixed `state`); "ISENTO"
// and `word`, trimmed and with their case, are accepted as well.
Verdict insc_est(const Context& ctx, const Check& c);

// Once per file: no line of the layout's counter accepted yet. Always the last check.
Verdict first_of_file(const Context& ctx, const Check& c);

// The session holds an E-record line list, which only an accepted E00 starts.
Verdict e_file_open(const Context& ctx, const Check& c);

}  // namespace esc::checks

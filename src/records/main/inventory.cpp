// Records 74 and 75: the inventory and the table of product and service codes. Who holds
// the inventoried goods (the possession code) decides what record 74's holder fields must
// hold: nothing for the taxpayer's own goods in its own hands (1), the holder for its
// goods in a third party's hands (2), the owner for a third party's goods in its hands (3).
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// The possession code of record 74.
constexpr std::uint8_t kPossession = 5;

// True both for an empty view and for one made only of spaces, since find_first_not_of finds
// nothing in either.
bool blank(std::string_view v) { return v.find_first_not_of(' ') == std::string_view::npos; }

// The reverse of nonzero: any verdict other than Pass becomes Pass, and Pass becomes Fail. It is
// used to demand that the holder's CNPJ be left at zero.
Verdict zeros(const Context& ctx, const Check& c) {
  return nonzero(ctx, c) == Verdict::Pass ? Verdict::Fail : Verdict::Pass;
}

// Passes only when the formatted field holds nothing but spaces, or nothing at all.
Verdict left_blank(const Context& ctx, const Check& c) {
  return blank(ctx.field(c.field)) ? Verdict::Pass : Verdict::Fail;
}

// A holder's state registration is only checked when one is given.
Verdict insc_est_if_given(const Context& ctx, const Check& c) {
  // A blank registration passes without calling insc_est. For possession codes 2 and 3, the demand
  // that it be filled is left to checks -9 and -10.
  return blank(ctx.field(c.field)) ? Verdict::Pass : insc_est(ctx, c);
}

// `T` applies only when the possession code is exactly `code`.
template <char code, Test T>
Verdict for_possession(const Context& ctx, const Check& c) {
  // The possession code is a one-character Text field, so the size test only guards the index. Any
  // other code passes untested: with code '2', for_possession<'1', zeros> returns Pass without
  // reading the CNPJ.
  std::string_view v = ctx.field(kPossession);
  return v.size() == 1 && v[0] == code ? T(ctx, c) : Verdict::Pass;
}

// kPossession is argument 5 here and also the index the checks read it by. The holder's CNPJ,
// registration and UF follow as fields 6 to 8. The quantity carries three implied decimals and the
// value two. 45 blanks complete the 124 characters before the type.
constexpr Field k74Fields[] = {
    {1, "Data do Inventário", 8, Form::Date},
    {2, "Código do Produto", 14, Form::Text},
    amount(3, "Quantidade", 13, 3),
    amount(4, "Valor do Produto", 13),
    {kPossession, "Código de Posse das Mercadorias Inventariadas", 1, Form::Text},
    {6, "CNPJ ou CPF do Possuidor", 14, Form::Number},
    {7, "Inscrição Estadual do Possuidor", 14, Form::InscEst},
    {8, "Unidade da Federação do Possuidor", 2, Form::Text},
    {0, "Brancos", 45, Form::Filler},
};

// Check -4 validates the possession code before -5 to -10 read it, so those checks only see a
// listed code. Check -2 judges the holder's CNPJ or CPF whatever the code. For code 1, -5 and -8
// require an empty holder. For codes 2 and 3, -6 and -7 require a CNPJ, and -9 and -10 run
// insc_est with the holder's UF as `other`; those messages quote nothing.
constexpr Check k74Checks[] = {
    {"-1   Data do Inventário Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {"-2   CGC/MF ou CPF do Possuidor Inválido :: "_ansi, cnpj_cpf, 6},
    {"-3   Inscrição Estadual do Possuidor Inválida :: "_ansi, insc_est_if_given, 7, 8},
    {"-4   Código de Posse das Mercadorias Inventariadas Inválido :: "_ansi, valid<Verifica_Posse>, kPossession},
    {.text = "-5   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor não deve ser preenchido, se Código de Posse igual a 1"_ansi,
     .test = for_possession<'1', zeros>, .field = 6, .quote = Quote::None},
    {.text = "-6   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor deve ser preenchido, se Código de Posse igual a 2"_ansi,
     .test = for_possession<'2', nonzero>, .field = 6, .quote = Quote::None},
    {.text = "-7   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor deve ser preenchido com o CNPJ da proprietária da mercadoria em poder do informante, se Código de Posse igual a 3"_ansi,
     .test = for_possession<'3', nonzero>, .field = 6, .quote = Quote::None},
    {.text = "-8   Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual do Possuidor não deve ser preenchida, se Código de Posse igual a 1"_ansi,
     .test = for_possession<'1', left_blank>, .field = 7, .quote = Quote::None},
    {.text = "-9   Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual do Possuidor deve ser preenchida com a Inscrição Estadual da proprietária da mercadoria em poder do informante, se Código de Posse igual a 2"_ansi,
     .test = for_possession<'2', insc_est>, .field = 7, .other = 8, .quote = Quote::None},
    {.text = "-10  Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual do Possuidor deve ser preenchida, se Código de Posse igual a 3"_ansi,
     .test = for_possession<'3', insc_est>, .field = 7, .other = 8, .quote = Quote::None},
    {"-12  Unidade da Federação do Possuidor Inválida :: "_ansi, valid<Verifica_UF>, 8},
    // These two quote their value with no separator after the text.
    {"-13  Valor do Produto Inválido :: O Valor informado deve ser maior que 0 (zero)"_ansi, nonzero, 4},
    {"-14  Valor da Quantidade Inválida :: O Valor informado deve ser maior que 0 (zero)"_ansi, nonzero, 3},
};

// Código NCM is written as a number but flagged layout_text. The IPI and ICMS rates, the reduction
// and the substitution base carry two implied decimals. Ten fields with no fillers make 124
// characters.
constexpr Field k75Fields[] = {
    {1, "Data Inicial", 8, Form::Date},
    {2, "Data Final", 8, Form::Date},
    {3, "Código do Produto ou Serviço", 14, Form::Text},
    {.arg = 4, .name = "Código NCM", .width = 8, .form = Form::Number, .layout_text = true},
    {5, "Descrição", 53, Form::Text},
    {6, "Unidade de Medida", 6, Form::Text},
    amount(7, "Alíquota do IPI", 5),
    amount(8, "Alíquota do ICMS", 4),
    amount(9, "Redução da Base de Cálculo do ICMS", 5),
    amount(10, "Base de Cálculo do ICMS de Substituição Tributária", 13),
};

// Both dates are validated, then put in order, then each is compared with record 10's period and
// quoted along with it.
constexpr Check k75Checks[] = {
    {"-1   Data Inicial Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {"-2   Data Final Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
    {.text = "-3   Data Final deve ser maior que Data Inicial"_ansi,
     .test = date_not_before, .field = 2, .other = 1, .quote = Quote::None},
    {.text = "-4   Data Inicial Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 1, .quote = Quote::Period},
    {.text = "-5   Data Final Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 2, .quote = Quote::Period},
};

}  // namespace

// Neither layout has an acceptance effect; accepted lines count under R74 and R75.
constexpr Layout Registro74{"74", k74Fields, k74Checks, Counter::R74, nullptr, 126};
constexpr Layout Registro75{"75", k75Fields, k75Checks, Counter::R75, nullptr, 126};
// Compile-time check of argument numbering, check fields and the 126-character length.
static_assert(well_formed(Registro74));
static_assert(well_formed(Registro75));

}  // namespace esc::layouts

// Type-88 invoices: 88SF, which carries the situation as to cancellation after a filler
// and skips its other checks for a situation other than N or E, and 88PN and 88GT, one
// layout whose state registration also accepts "IMPORTAÇÃO" in 88PN. Model 02 is refused
// as in record 50, and the date must lie in the period of record 10.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Goods brought from abroad have no registration in any state.
constexpr std::string_view kImportacao = "IMPORTAÇÃO"_ansi;

constexpr std::string_view kOutsidePeriod =
    "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi;

constexpr Field k88SFFields[] = {
    {1, "Inscrição Estadual", 14, Form::InscEst},
    {2, "Data de Emissão/Recebimento", 8, Form::Date},
    {3, "Unidade da Federação", 2, Form::Text},
    {4, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {5, "Campo Alfanumérico", 2, Form::Text},
    {6, "Campo Alfanumérico", 2, Form::Text},
    {7, "Número da Nota Fiscal", 6, Form::Number},
    {8, "CFOP", 4, Form::Number},
    amount(9, "Valor", 13, kUnsettled),
    amount(10, "Valor", 13, kUnsettled),
    amount(11, "Valor", 13, kUnsettled),
    {12, "Campo Alfanumérico", 11, Form::Text},
    {0, "Brancos", 33, Form::Filler},
    {13, "Situação da Nota Fiscal quanto ao Cancelamento", 1, Form::Text},
};

constexpr Check k88SFChecks[] = {
    {"-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 13},
    {.test = accept_unless_one_of, .field = 13, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 1, 3},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 3},
    {.text = "-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, .test = valid_except<Verifica_Modelo>,
     .field = 4, .word = kModel02},
    {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 7},
    {.text = kOutsidePeriod, .test = in_period, .field = 2, .quote = Quote::Period},
    {"-9   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi, valid_in_session<Verifica_CFOP>, 8},
};

// 88PN and 88GT differ only in the word their registration keeps besides ISENTO.
constexpr std::array<Field, 12> typed_invoice_fields(std::string_view exempt) {
  return {{
      {1, "Tipo da Informação", 1, Form::Text},
      {.arg = 2, .name = "Inscrição Estadual", .width = 14, .form = Form::InscEst, .word = exempt},
      {3, "Data de Emissão/Recebimento", 8, Form::Date},
      {4, "Unidade da Federação", 2, Form::Text},
      {5, "Código de Modelo de Documento Fiscal", 2, Form::Number},
      {6, "Campo Alfanumérico", 2, Form::Text},
      {7, "Número da Nota Fiscal", 6, Form::Number},
      amount(8, "Valor", 13, kUnsettled),
      amount(9, "Valor", 13, kUnsettled),
      amount(10, "Valor", 10, kUnsettled),
      // Converted like any date but never checked.
      {11, "Segunda Data", 8, Form::Date},
      {12, "Campo Alfanumérico", 43, Form::Text},
  }};
}

constexpr std::array<Check, 7> typed_invoice_checks(std::string_view exempt) {
  return {{
      {"-1   Tipo da Informação Inválido :: "_ansi, valid<Verifica_Tipo_Informacao>, 1},
      {"-2   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
      {.text = "-3   Inscrição Estadual Inválida :: "_ansi, .test = insc_est, .field = 2, .other = 4, .word = exempt},
      {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
      {.text = "-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, .test = valid_except<Verifica_Modelo>,
       .field = 5, .word = kModel02},
      {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 7},
      {.text = kOutsidePeriod, .test = in_period, .field = 3, .quote = Quote::Period},
  }};
}

constexpr auto k88PNFields = typed_invoice_fields(kImportacao);
constexpr auto k88PNChecks = typed_invoice_checks(kImportacao);
constexpr auto k88GTFields = typed_invoice_fields({});
constexpr auto k88GTChecks = typed_invoice_checks({});

}  // namespace

constexpr Layout Registro88SF{"88SF", k88SFFields, k88SFChecks, Counter::R88, nullptr, 128};
constexpr Layout Registro88PN{"88PN", k88PNFields, k88PNChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88GT{"88GT", k88GTFields, k88GTChecks, Counter::R88, nullptr, 126};
static_assert(well_formed(Registro88SF));
static_assert(well_formed(Registro88PN));
static_assert(well_formed(Registro88GT));

}  // namespace esc::layouts

// Type-88 records of goods and amounts: 88ST, the inventory of goods under tax
// substitution (88STES) and the items of the invoices of their entries (88STITNF), and
// the incentive records 8801 (entries, letter E) and 8802 (exits, letter S, with the
// situation of the incentive). None reads record 10. In 88STES and 88STITNF a CPF is read
// from the value as passed, as in records 50 to 53: the zero-filled fourteen digits would
// hide it.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

constexpr Field k88STFields[] = {
    {1, "Número da Nota Fiscal", 6, Form::Number},
    {2, "Data de Entrada", 8, Form::Date},
    {3, "Número da Nota Fiscal", 7, Form::Number},
    {4, "Inscrição Estadual", 9, Form::InscEst},  // cleaned, never checked
    {5, "Campo Numérico", 5, Form::Number},
    {6, "Campo Alfanumérico", 25, Form::Text},
    {7, "Campo Numérico", 8, Form::Number},  // eight digits, not read as a date
    {8, "Campo Numérico", 9, Form::Number},
    {9, "Campo Alfanumérico", 2, Form::Text},
    amount(10, "Valor", 10, kUnsettled),
    amount(11, "Valor", 7, kUnsettled),
    amount(12, "Valor", 9, kUnsettled),
    amount(13, "Valor", 9, kUnsettled),
};

constexpr Check k88STChecks[] = {
    {"-1   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 1},
    {"-2   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 3},
    {"-3   Data de Entrada Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
};

// Quantities with three decimal places, amounts with two, as in the layouts of the
// inventory and items of goods under tax substitution.
constexpr Field k88STESFields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Data do Inventário", 8, Form::Date},
    {3, "Código do Produto", 14, Form::Text},
    amount(4, "Quantidade", 13, 3),
    amount(5, "Valor", 12),
    amount(6, "Valor", 12),
    {7, "Campo Alfanumérico", 47, Form::Text},
};

constexpr Check k88STESChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   Data do Inventário Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
};

constexpr Field k88STITNFFields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {3, "Série", 3, Form::Text},
    {4, "Número", 6, Form::Number},
    {5, "CFOP", 4, Form::Number},
    {6, "Código da Situação Tributária", 3, Form::Number},
    {7, "Número do Item", 3, Form::Number},
    {8, "Data da efetiva Entrada", 8, Form::Date},
    {9, "Código do Produto", 14, Form::Text},
    amount(10, "Quantidade", 11, 3),
    amount(11, "Valor do Produto", 12),
    amount(12, "Valor do Desconto", 12),
    amount(13, "Base de Cálculo do ICMS", 12),
    amount(14, "Base de Cálculo do ICMS ST", 12),
    amount(15, "Alíquota do ICMS ST", 4),
    amount(16, "Alíquota do ICMS", 4),
    amount(17, "Valor do IPI", 12),
};

constexpr Check k88STITNFChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {.text = "-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi, .test = valid_except<Verifica_Modelo>,
     .field = 2, .word = kModel02},
    {"-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi, valid_in_session<Verifica_CFOP>, 5},
    {"-4   Código da Situação Tributária (CST) Inválido :: "_ansi, valid<Verifica_CST>, 6},
    {"-5   Data da efetiva Entrada Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 8},
};

// 8801 and 8802 begin alike; the letter after the first field tells entries from exits.
constexpr std::array<Field, 7> incentive_head(std::string_view letter) {
  return {{
      {1, "Campo Numérico", 6, Form::Number},
      {.arg = 0, .name = "Entrada ou Saída", .width = 1, .form = Form::Literal, .word = letter},
      {2, "Campo Alfanumérico", 49, Form::Text},
      {3, "CFOP", 4, Form::Number},
      {4, "Unidade da Federação", 2, Form::Text},
      {5, "Campo Alfanumérico", 6, Form::Text},
      {6, "Campo Numérico", 11, Form::Number},
  }};
}

constexpr auto k8801Fields = join(incentive_head("E"), {
    amount(7, "Valor", 13, kUnsettled),
    amount(8, "Valor", 13, kUnsettled),
    amount(9, "Valor", 13, kUnsettled),
    {10, "Campo Numérico", 4, Form::Number},
});

constexpr auto k8802Fields = join(incentive_head("S"), {
    {7, "Código Situação do Incentivo Fiscal", 1, Form::Text},
    amount(8, "Valor", 13, kUnsettled),
    amount(9, "Valor", 13, kUnsettled),
    amount(10, "Valor", 13, kUnsettled),
    {11, "Campo Numérico", 4, Form::Number},
});

// Two spaces after the codes -2 and -3 in these records' messages.
constexpr Check k8801Checks[] = {
    {"-1   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-2  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi, valid_in_session<Verifica_CFOP>, 3},
};

constexpr Check k8802Checks[] = {
    {"-1   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-2  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi, valid_in_session<Verifica_CFOP>, 3},
    {"-3  Código Situação do Incentivo Fiscal Inválido :: "_ansi, valid<Verifica_Incentivo>, 7},
};

}  // namespace

constexpr Layout Registro88ST{"88ST", k88STFields, k88STChecks, Counter::R88, nullptr, 118};
constexpr Layout Registro88STES{"88STES", k88STESFields, k88STESChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88STITNF{"88STITNF", k88STITNFFields, k88STITNFChecks, Counter::R88, nullptr, 144};
constexpr Layout Registro8801{"8801", k8801Fields, k8801Checks, Counter::R88, nullptr, 126};
constexpr Layout Registro8802{"8802", k8802Fields, k8802Checks, Counter::R88, nullptr, 127};
static_assert(well_formed(Registro88ST));
static_assert(well_formed(Registro88STES));
static_assert(well_formed(Registro88STITNF));
static_assert(well_formed(Registro8801));
static_assert(well_formed(Registro8802));

}  // namespace esc::layouts

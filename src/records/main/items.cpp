// Records 54 to 57: the items of the invoices of records 50 to 53, the GNRE guides of a
// tax substitute, the items of new-vehicle invoices and the batch numbers of items.
// Decimal places of amounts, rates and quantities are those of the Convênio ICMS 57/95.
#include "format/format.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/insc_est.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

constexpr std::string_view kInexistente = "INEXISTENTE";
// Item numbers 991 to 999 carry no tax situation: the code is then written as text.
constexpr std::int32_t kLastTaxedItem = 990;

// Whether the field of argument `arg` took its text form: the rule of its TextOrNumber
// row, read from the layout so that format and check cannot disagree.
bool text_form(const Context& ctx, std::uint8_t arg) {
  for (const Field& f : ctx.layout.fields) {
    if (f.arg != arg || f.form != Form::TextOrNumber) continue;
    int n = 0;
    return ReadInt32(ctx.field(f.ref), n) && n > f.limit;
  }
  return false;
}

// Record 54's tax situation: blank on the untaxed item numbers, a listed CST or CSOSN on
// the others.
Verdict cst_by_item(const Context& ctx, const Check& c) {
  std::string_view cst = ctx.field(c.field);
  if (text_form(ctx, c.field))
    return cst.find_first_not_of(' ') == std::string::npos ? Verdict::Pass : Verdict::Fail;
  return Verifica_CST(cst) ? Verdict::Pass : Verdict::Fail;
}

// A GNRE guide is declared only by the substitute that paid it: the taxpayer of record 10.
Verdict is_taxpayer_cnpj(const Context& ctx, const Check& c) {
  return ctx.field(c.field) == ctx.session.taxpayer_cnpj ? Verdict::Pass : Verdict::Fail;
}

constexpr Field k54Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {3, "Série", 3, Form::Text},
    {4, "Número da Nota Fiscal", 6, Form::Number},
    {5, "CFOP", 4, Form::Number},
    {.arg = 6, .name = "CST/CSOSN", .width = 3, .form = Form::TextOrNumber, .ref = 7,
     .limit = kLastTaxedItem},
    {7, "Número de Ordem do Item na Nota Fiscal", 3, Form::Number},
    {8, "Código do Produto ou Serviço", 14, Form::Text},
    amount(9, "Quantidade", 11, 3),
    amount(10, "Valor do Produto", 12),
    amount(11, "Valor do Desconto/Despesa Acessória", 12),
    amount(12, "Base de Cálculo do ICMS", 12),
    amount(13, "Base de Cálculo do ICMS para Substituição Tributária", 12),
    amount(14, "Valor do IPI", 12),
    amount(15, "Alíquota do ICMS", 4),
};

constexpr Check k54Checks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {.text = "-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi,
     .test = valid_except<Verifica_Modelo>, .field = 2, .word = kModel02},
    {"-3   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 4},
    {"-4   Número de Ordem do Item na Nota Fiscal Inválido :: "_ansi, valid<Verifica_NumeroItem>, 7},
    {"-5   CST/CSOSN Inválido (Cód Sit Tributária/Cód Sit Operação Simples Nacional) :: "_ansi,
     cst_by_item, 6},
    {"-6   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 5},
};

constexpr Field k55Fields[] = {
    {1, "CNPJ Substituto Tributário ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual do Substituto Tributário para UF Favorecida", 14, Form::InscEst},
    {3, "Data do GNRE", 8, Form::Date},
    {4, "Unidade da Federação do Substituto Tributário", 2, Form::Text},
    {5, "Unidade da Federação do Favorecido", 2, Form::Text},
    {6, "Banco GNRE", 3, Form::Number},
    {7, "Agência GNRE", 4, Form::Number},
    {8, "Número GNRE", 20, Form::Text},
    amount(9, "Valor GNRE", 13),
    {10, "Data de Vencimento", 8, Form::Date},
    {11, "Mês e Ano de Referência", 6, Form::Number},
    {12, "Número do Convênio ou Protocolo/Mercadoria", 30, Form::Text},
};

constexpr Check k55Checks[] = {
    {"-1   Data de Vencimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 10},
    {"-2   Data do GNRE - Guia Nacional de Recolhimento de Tributos Estaduais Inválida (AAAAMMDD) :: "_ansi,
     sintegra_date, 3},
    {"-3   CNPJ Substituto Tributário ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    // Valid in the favoured state, or INEXISTENTE. ISENTO has no exemption of its own
    // here, but Verifica_InscEst itself takes it for every state.
    {.text = "-4   Inscrição Estadual Inválida para UF Favorecida :: "_ansi, .test = checks::insc_est,
     .field = 2, .other = 5, .word = kInexistente},
    {"-5   Unidade da Federação do Substituto Tributário Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-6   Unidade da Federação do Favorecido Inválida :: "_ansi, valid<Verifica_UF>, 5},
    {.text = "-7   CNPJ Substituto Tributário Inválido :: CNPJ deve ser igual ao do informante do Registro10"_ansi,
     .test = is_taxpayer_cnpj, .field = 1, .quote = Quote::None},
};

constexpr Field k56Fields[] = {
    {1, "CNPJ ou CPF do Adquirente", 14, Form::Number},
    {2, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {3, "Série", 3, Form::Text},
    {4, "Número da Nota Fiscal", 6, Form::Number},
    {5, "CFOP", 4, Form::Number},
    {.arg = 6, .name = "CST", .width = 3, .form = Form::TextOrNumber, .ref = 7,
     .limit = kLastTaxedItem},
    {7, "Número de Ordem do Item na Nota Fiscal", 3, Form::Number},
    {8, "Código do Produto", 14, Form::Text},
    {9, "Tipo de Operação", 1, Form::Number},
    {10, "CNPJ ou CPF da Concessionária", 14, Form::Number},
    amount(11, "Alíquota do IPI", 4),
    {12, "Chassi", 17, Form::Text},
    {0, "Brancos", 39, Form::Filler},
};

constexpr Check k56Checks[] = {
    {"-1   CNPJ ou CPF do Adquirente Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   CNPJ ou CPF da Concessionária Inválido :: "_ansi, cnpj_cpf, 10},
    {"-3   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 2},
    {"-4   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 4},
    {"-5   Número de Ordem do Item na Nota Fiscal Inválido :: "_ansi, valid<Verifica_NumeroItem>, 7},
    {"-6   CST Inválido (Código da Situação Tributária) :: "_ansi, valid<Verifica_CST>, 6},
    {"-7  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 5},
};

constexpr Field k57Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {4, "Série", 3, Form::Text},
    {5, "Número da Nota Fiscal", 6, Form::Number},
    {6, "CFOP", 4, Form::Number},
    {7, "Código da Situação Tributária", 3, Form::Text},
    {8, "Número de Ordem do Item na Nota Fiscal", 3, Form::Number},
    {9, "Código do Produto", 14, Form::Text},
    {10, "Número do Lote de Fabricação do Produto", 20, Form::Text},
    {11, "Brancos", 41, Form::Text},
};

constexpr Check k57Checks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 3},
    {"-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 6},
    {"-4   Código da Situação Tributária (CST) Inválido :: "_ansi, valid<Verifica_CST>, 7},
};

}  // namespace

constexpr Layout Registro54{"54", k54Fields, k54Checks, Counter::R54, nullptr, 126};
constexpr Layout Registro55{"55", k55Fields, k55Checks, Counter::R55, nullptr, 126};
constexpr Layout Registro56{"56", k56Fields, k56Checks, Counter::R56, nullptr, 126};
constexpr Layout Registro57{"57", k57Fields, k57Checks, Counter::R57, nullptr, 126};
static_assert(well_formed(Registro54));
static_assert(well_formed(Registro55));
static_assert(well_formed(Registro56));
static_assert(well_formed(Registro57));

}  // namespace esc::layouts

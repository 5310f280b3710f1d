// Records 60 and 61: the sales of the fiscal printers (60M master line of a printer's day,
// 60A its totals by tax situation, 60D its day per product, 60I the items of its
// documents, 60R the month per product) and the sales documents not issued by one (61,
// and 61R the month per product). The five subtypes of 60 count as one record type, as
// do 61 and 61R. The daily lines fall within the period of record 10; the monthly ones
// carry a month and year that is checked only for its own form.
// Decimal places of amounts, rates and quantities are those of the Convênio ICMS 57/95.
#include "format/format.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// The number of the first document of the day is not above that of the last one; the
// numbers are read from their six formatted digits.
Verdict first_not_after_last(const Context& ctx, const Check& c) {
  int first = 0, last = 0;
  ReadInt32(ctx.field(c.field), first);
  ReadInt32(ctx.field(c.other), last);
  return first <= last ? Verdict::Pass : Verdict::Fail;
}

constexpr Check kDateChecks[] = {
    {"-1   Data de Emissão Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {.text = "-8   Data de Emissão Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 1, .quote = Quote::Period},
};

constexpr Check kMonthChecks[] = {
    {"-1   Mês/Ano de Emissão Inválido (MMAAAA) :: "_ansi, valid<IsSintegraMesAno>, 1},
};

constexpr Field k60MFields[] = {
    {1, "Data de Emissão", 8, Form::Date},
    {2, "Número de Série de Fabricação", 20, Form::Text},
    {3, "Número de Ordem Sequencial do Equipamento", 3, Form::Number},
    {4, "Código de Modelo de Documento Fiscal", 2, Form::Text},
    {5, "Número do Contador de Ordem de Operação no Início do Dia", 6, Form::Number},
    {6, "Número do Contador de Ordem de Operação no Final do Dia", 6, Form::Number},
    {7, "Número do Contador de Redução Z", 6, Form::Number},
    {8, "Contador de Reinício de Operação", 3, Form::Number},
    amount(9, "Valor da Venda Bruta", 16),
    amount(10, "Valor do Totalizador Geral", 16),
    {0, "Brancos", 37, Form::Filler},
};

// The model comes between the date's own check and its period check.
constexpr Check k60MChecks[] = {
    kDateChecks[0],
    {"-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 4},
    kDateChecks[1],
};

constexpr Field k60AFields[] = {
    {1, "Data de Emissão", 8, Form::Date},
    {2, "Número de Série de Fabricação", 20, Form::Text},
    {3, "Situação Tributária/Alíquota", 4, Form::Text},
    amount(4, "Valor Acumulado no Totalizador Parcial", 12),
    {0, "Brancos", 79, Form::Filler},
};

constexpr Field k60DFields[] = {
    {1, "Data de Emissão", 8, Form::Date},
    {2, "Número de Série de Fabricação", 20, Form::Text},
    {3, "Código do Produto ou Serviço", 14, Form::Text},
    amount(4, "Quantidade", 13, 3),
    amount(5, "Valor da Mercadoria/Produto/Serviço", 16),
    amount(6, "Base de Cálculo do ICMS", 16),
    {7, "Situação Tributária/Alíquota", 4, Form::Text},
    amount(8, "Valor do ICMS", 13),
    {0, "Brancos", 19, Form::Filler},
};

constexpr Field k60IFields[] = {
    {1, "Data de Emissão", 8, Form::Date},
    {2, "Número de Série de Fabricação", 20, Form::Text},
    {3, "Código de Modelo de Documento Fiscal", 2, Form::Text},
    {4, "Número de Ordem do Documento Fiscal", 6, Form::Number},
    {5, "Número do Item", 3, Form::Number},
    {6, "Código do Produto ou Serviço", 14, Form::Text},
    amount(7, "Quantidade", 13, 3),
    amount(8, "Valor Unitário", 13),
    amount(9, "Base de Cálculo do ICMS", 12),
    {10, "Situação Tributária/Alíquota", 4, Form::Text},
    amount(11, "Valor do ICMS", 12),
    {0, "Brancos", 16, Form::Filler},
};

constexpr Field k60RFields[] = {
    {1, "Mês/Ano de Emissão", 6, Form::Number},
    {2, "Código do Produto ou Serviço", 14, Form::Text},
    amount(3, "Quantidade", 13, 3),
    amount(4, "Valor da Mercadoria/Produto/Serviço", 16),
    amount(5, "Base de Cálculo do ICMS", 16),
    {6, "Situação Tributária/Alíquota", 4, Form::Text},
    {0, "Brancos", 54, Form::Filler},
};

constexpr Field k61Fields[] = {
    {1, "Brancos", 14, Form::Text},
    {2, "Brancos", 14, Form::Text},
    {3, "Data de Emissão", 8, Form::Date},
    {4, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {5, "Série", 3, Form::Text},
    {6, "Subsérie", 2, Form::Text},
    {7, "Número Inicial de Ordem", 6, Form::Number},
    {8, "Número Final de Ordem", 6, Form::Number},
    amount(9, "Valor Total", 13),
    amount(10, "Base de Cálculo do ICMS", 13),
    amount(11, "Valor do ICMS", 12),
    amount(12, "Isenta ou Não Tributadas", 13),
    amount(13, "Outras", 13),
    amount(14, "Alíquota", 4),
    {15, "Brancos", 1, Form::Text},
};

constexpr Check k61Checks[] = {
    {"-1   Data de Emissão Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 4},
    {.text = "-3   Número de Ordem de Documento Fiscal de mesmo Modelo, Série e Subsérie no Inicio do Dia deve ser Maior que o Número de Fim de Dia"_ansi,
     .test = first_not_after_last, .field = 7, .other = 8, .quote = Quote::None},
    {.text = "-4   Data de Emissão Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
};

constexpr Field k61RFields[] = {
    {1, "Mês/Ano de Emissão", 6, Form::Number},
    {2, "Código do Produto", 14, Form::Text},
    amount(3, "Quantidade", 13, 3),
    amount(4, "Valor Bruto", 16),
    amount(5, "Base de Cálculo do ICMS", 16),
    amount(6, "Alíquota", 4),
    {0, "Brancos", 54, Form::Filler},
};

}  // namespace

constexpr Layout Registro60M{"60M", k60MFields, k60MChecks, Counter::R60, nullptr, 126};
constexpr Layout Registro60A{"60A", k60AFields, kDateChecks, Counter::R60, nullptr, 126};
constexpr Layout Registro60D{"60D", k60DFields, kDateChecks, Counter::R60, nullptr, 126};
constexpr Layout Registro60I{"60I", k60IFields, kDateChecks, Counter::R60, nullptr, 126};
constexpr Layout Registro60R{"60R", k60RFields, kMonthChecks, Counter::R60, nullptr, 126};
constexpr Layout Registro61{"61", k61Fields, k61Checks, Counter::R61, nullptr, 126};
constexpr Layout Registro61R{"61R", k61RFields, kMonthChecks, Counter::R61, nullptr, 126};
static_assert(well_formed(Registro60M));
static_assert(well_formed(Registro60A));
static_assert(well_formed(Registro60D));
static_assert(well_formed(Registro60I));
static_assert(well_formed(Registro60R));
static_assert(well_formed(Registro61));
static_assert(well_formed(Registro61R));

}  // namespace esc::layouts

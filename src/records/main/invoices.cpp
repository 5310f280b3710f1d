// Records 50, 51 and 53: the invoices of the period, with their ICMS, IPI and
// substitution values. A situation other than N or E (cancelled, ...) skips every check
// after the situation's own.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// The invoice as records 50 and 53 both begin with it.
constexpr std::array<Field, 9> kInvoice = {{
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Data de Emissão/Recebimento", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Modelo", 2, Form::Number},
    {6, "Série", 3, Form::Text},
    {7, "Número", 6, Form::Number},
    {8, "CFOP", 4, Form::Number},
    {9, "Emitente", 1, Form::Text},
}};

// join copies the shared head into the first nine entries and appends these after it, so argument
// numbers continue from 10 and the head comes first in the line. Five amounts of 13 characters and
// a four-wide rate, all with two implied decimals, plus the situation, add 70 characters to the
// head's 54. That makes 124, and 126 with the type.
constexpr auto k50Fields = join(kInvoice, {
    amount(10, "Valor Total", 13),
    amount(11, "Base de Cálculo do ICMS", 13),
    amount(12, "Valor do ICMS", 13),
    amount(13, "Isenta ou Não Tributada", 13),
    amount(14, "Outras", 13),
    amount(15, "Alíquota", 4),
    {16, "Situação", 1, Form::Text},
});

// The situation is checked first. When it is outside the kNormalOrExtemporaneous pair, the next
// entry returns Accept and the line is built with no further checks, so a cancelled invoice needs
// no valid CNPJ or date. Check -5 also refuses the model named by kModel02 beyond what
// Verifica_Modelo judges. The period check follows the date's own check, and CFOP is last.
constexpr Check k50Checks[] = {
    {"-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 16},
    {.test = accept_unless_one_of, .field = 16, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {.text = "-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, .test = valid_except<Verifica_Modelo>, .field = 5,
     .word = kModel02},
    {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 7},
    {.text = "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
    {"-9   Emitente Inválido :: "_ansi, valid<Verifica_Emitente>, 9},
    {"-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 8},
};

// Record 51 does not use the shared head: it has no model or issuer field. 20 blanks sit before
// the situation, which is argument 12 even though it ends the line, because fillers take no
// argument number. The widths add to 124.
constexpr Field k51Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Data de Emissão/Recebimento", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Série", 3, Form::Text},
    {6, "Número", 6, Form::Number},
    {7, "CFOP", 4, Form::Number},
    amount(8, "Valor Total", 13),
    amount(9, "Valor do IPI", 13),
    amount(10, "Isenta ou Não Tributada do IPI", 13),
    amount(11, "Outras do IPI", 13),
    {0, "Brancos", 20, Form::Filler},
    {12, "Situação", 1, Form::Text},
};

// The same frame as record 50 without the model and issuer checks: situation, short-cut, then
// date, identifiers, number, period and CFOP.
constexpr Check k51Checks[] = {
    {"-5   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 12},
    {.test = accept_unless_one_of, .field = 12, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 6},
    {.text = "-7   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
    {"-8  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 7},
};

// The shared head again, followed by the substitution values. The situation is argument 13 and the
// anticipation code 14, and 29 blanks bring the line to 124 characters before the type.
constexpr auto k53Fields = join(kInvoice, {
    amount(10, "Base de Cálculo do ICMS ST", 13),
    amount(11, "ICMS Retido", 13),
    amount(12, "Despesas Acessórias", 13),
    {13, "Situação", 1, Form::Text},
    {14, "Código da Antecipação", 1, Form::Text},
    {0, "Brancos", 29, Form::Filler},
});

// Record 50's list with the anticipation code (-10) checked before CFOP, which stays last.
constexpr Check k53Checks[] = {
    {"-7   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 13},
    {.test = accept_unless_one_of, .field = 13, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {.text = "-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, .test = valid_except<Verifica_Modelo>, .field = 5,
     .word = kModel02},
    {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 7},
    {.text = "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
    {"-9   Emitente Inválido :: "_ansi, valid<Verifica_Emitente>, 9},
    {"-10  Antecipação do Documento Fiscal quanto ao Cancelamento :: "_ansi, valid<Verifica_Antecipacao>, 14},
    {"-11  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 8},
};

}  // namespace

// None of the three sets an acceptance effect; each counts under its own counter.
constexpr Layout Registro50{"50", k50Fields, k50Checks, Counter::R50, nullptr, 126};
constexpr Layout Registro51{"51", k51Fields, k51Checks, Counter::R51, nullptr, 126};
constexpr Layout Registro53{"53", k53Fields, k53Checks, Counter::R53, nullptr, 126};
// well_formed also proves at compile time that joining the head and the rest gives the
// 126-character line.
static_assert(well_formed(Registro50));
static_assert(well_formed(Registro51));
static_assert(well_formed(Registro53));

}  // namespace esc::layouts

// Records 76 and 77: invoices of communication and telecommunication services and their
// items. Their invoice numbers have ten digits; a zero number is all ten digits zero.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// The ICMS rate of both records is a whole number in Convênio 57/95, hence no decimals.
constexpr Field k76Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual do Tomador", 14, Form::InscEst},
    {3, "Modelo", 2, Form::Number},
    {4, "Série", 2, Form::Text},
    {5, "Subsérie", 2, Form::Text},
    {6, "Número da Nota Fiscal", 10, Form::Number},
    {7, "CFOP", 4, Form::Number},
    {8, "Tipo de Receita", 1, Form::Number},
    {9, "Data de Emissão/Recebimento", 8, Form::Date},
    {10, "Unidade da Federação do Tomador", 2, Form::Text},
    amount(11, "Valor Total", 13),
    amount(12, "Base de Cálculo do ICMS", 13),
    amount(13, "Valor do ICMS", 12),
    amount(14, "Isenta ou Não Tributada", 12),
    amount(15, "Outras", 12),
    {16, "Alíquota do ICMS", 2, Form::Number},
    {17, "Situação", 1, Form::Text},
};

// The two situation checks run ahead of -1, so the messages do not follow their numbers. The
// second entry has no text and reads field 17 against kNormalOrExtemporaneous. Check -3 tests the
// registration of field 2 against the state in field 10, as record 55 pairs its registration with
// the favoured state. The date gets its form check (-1) before its period check (-9).
constexpr Check k76Checks[] = {
    {"-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 17},
    {.test = accept_unless_one_of, .field = 17, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 9},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual do Tomador Inválida :: "_ansi, insc_est, 2, 10},
    {"-4   Unidade da Federação do Tomador Inválida :: "_ansi, valid<Verifica_UF>, 10},
    {"-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 3},
    {"-6   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 6},
    {"-8   Código da Identificação do Tipo de Receita Inválida :: "_ansi, valid<Verifica_Tipo_Receita>, 8},
    {.text = "-9   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 9, .quote = Quote::Period},
    {"-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 7},
};

// Record 77 has no registration or date, so its checks have neither a state-bound registration
// test nor a period test. Its widths add to 124, as in record 76:
// 14+2+2+2+10+4+1+3+11+13+12+12+12+2+14+10. Field 15, the destination operator's CNPJ, goes
// through cnpj_cpf like the taker's field 1.
constexpr Field k77Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Modelo", 2, Form::Number},
    {3, "Série", 2, Form::Text},
    {4, "Subsérie", 2, Form::Text},
    {5, "Número da Nota Fiscal", 10, Form::Number},
    {6, "CFOP", 4, Form::Number},
    {7, "Tipo de Receita", 1, Form::Number},
    {8, "Número de Ordem do Item", 3, Form::Number},
    {9, "Código do Serviço", 11, Form::Text},
    amount(10, "Quantidade", 13, 3),
    amount(11, "Valor do Serviço", 12),
    amount(12, "Valor do Desconto/Despesa Acessória", 12),
    amount(13, "Base de Cálculo do ICMS", 12),
    {14, "Alíquota do ICMS", 2, Form::Number},
    {15, "CNPJ/MF da Operadora de Destino", 14, Form::Number},
    {16, "Código de Identificação do Terminal", 10, Form::Number},
};

// -1 and -2 share their text; the code tells the taker from the destination operator.
constexpr Check k77Checks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 15},
    {"-3   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 2},
    {"-4   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 5},
    {"-5   Código da Identificação do Tipo de Receita Inválida :: "_ansi, valid<Verifica_Tipo_Receita>, 7},
    {"-6   Número de Ordem do Item na Nota Fiscal Inválido :: "_ansi, valid<Verifica_NumeroItem>, 8},
    {"-7   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 6},
};

}  // namespace

// The counter is the one record 90 reads for its "76" entry. The width 126 is the two characters
// of the type plus the 124 of the fields: 14+14+2+2+2+10+4+1+8+2+13+13+12+12+12+2+1.
constexpr Layout Registro76{"76", k76Fields, k76Checks, Counter::R76, nullptr, 126};
// Record 77 counts apart from 76, under its own "77" entry of record 90.
constexpr Layout Registro77{"77", k77Fields, k77Checks, Counter::R77, nullptr, 126};
// well_formed is evaluated at compile time, so a layout it rejects stops the build.
static_assert(well_formed(Registro76));
static_assert(well_formed(Registro77));

}  // namespace esc::layouts

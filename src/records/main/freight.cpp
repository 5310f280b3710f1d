// Records 70 and 71: freight. Record 70 is one transport document with its ICMS; record
// 71 one invoice whose cargo a transport document carried, between the party that took
// the service (Tomador) and the invoice's sender or recipient.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// There is no filler here: sixteen argument fields fill 124 characters, and the type makes 126.
// The five amounts carry two implied decimals. Série is one character of text and Subsérie is two.
constexpr Field k70Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Data de Emissão/Utilização", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Modelo", 2, Form::Number},
    {6, "Série", 1, Form::Text},
    {7, "Subsérie", 2, Form::Text},
    {8, "Número", 6, Form::Number},
    {9, "CFOP", 4, Form::Number},
    amount(10, "Valor Total do Documento Fiscal", 13),
    amount(11, "Base de Cálculo do ICMS", 14),
    amount(12, "Valor do ICMS", 14),
    amount(13, "Isenta ou Não Tributada", 14),
    amount(14, "Outras", 14),
    {15, "Modalidade do Frete", 1, Form::Number},
    {16, "Situação", 1, Form::Text},
};

// The situation is validated first. The accept_unless_one_of entry then compares it with
// kNormalOrExtemporaneous; a document outside that pair gets Accept, and the line is built without
// any check below. That entry has no message text. Check -9 quotes the formatted date, then "
// Período: " and the period text that record 10 left in the session. The CFOP check is last, so it
// reports only when everything else passes.
constexpr Check k70Checks[] = {
    {"-7   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: "_ansi, valid<Verifica_Situacao>, 16},
    {.test = accept_unless_one_of, .field = 16, .quote = Quote::None, .word = kNormalOrExtemporaneous},
    {"-1   Data de Emissão/Utilização Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-5   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 5},
    {"-6   Número do Documento Inválido :: "_ansi, nonzero, 8},
    {"-8   Modalidade do Frete (CIF/FOB) Inválida :: "_ansi, valid<Verifica_CIF_FOB>, 15},
    {.text = "-9   Data de Emissão/Utilização Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
    {"-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 9},
};

// Both parties carry a CNPJ or CPF, a state registration and a UF. The taker uses fields 1, 2 and
// 4; the invoice's sender or recipient uses fields 10, 11 and 9. Twelve trailing blanks bring the
// line to 124 characters before the type.
constexpr Field k71Fields[] = {
    {1, "CNPJ ou CPF do Tomador", 14, Form::Number},
    {2, "Inscrição Estadual do Tomador", 14, Form::InscEst},
    {3, "Data de Emissão/Conhecimento", 8, Form::Date},
    {4, "Unidade da Federação do Tomador", 2, Form::Text},
    // Text, as the layout has it: a one-digit model keeps its trailing space and fails.
    {5, "Modelo do Conhecimento", 2, Form::Text},
    {6, "Série do Conhecimento", 1, Form::Text},
    {7, "Subsérie do Conhecimento", 2, Form::Text},
    {8, "Número do Conhecimento", 6, Form::Number},
    {9, "Unidade da Federação do Remetente/Destinatário", 2, Form::Text},
    {10, "CNPJ ou CPF do Remetente/Destinatário", 14, Form::Number},
    {11, "Inscrição Estadual do Remetente/Destinatário", 14, Form::InscEst},
    {12, "Data de Emissão da Nota Fiscal", 8, Form::Date},
    {13, "Modelo da Nota Fiscal", 2, Form::Number},
    {14, "Série da Nota Fiscal", 3, Form::Text},
    {15, "Número da Nota Fiscal", 6, Form::Number},
    amount(16, "Valor Total da Nota Fiscal", 14),
    {0, "Brancos", 12, Form::Filler},
};

// Each insc_est check gets its own party's UF as `other`: field 4 for the taker and field 9 for
// the sender or recipient. Both of these checks run before the UF checks -7 and -8. There is no
// situation short-cut here, so every line runs through all thirteen checks until one fails. Only
// field 3 is compared with the period.
constexpr Check k71Checks[] = {
    {"-1   Data de Emissão/Conhecimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   Data de Emissão da Nota Fiscal Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 12},
    {"-3   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-4   CNPJ ou CPF do Remetente/Destinatário Inválido :: "_ansi, cnpj_cpf, 10},
    {"-5   Inscrição Estadual do Tomador Inválida :: "_ansi, insc_est, 2, 4},
    {"-6   Inscrição Estadual do Remetente/Destinatário Inválida :: "_ansi, insc_est, 11, 9},
    {"-7   Unidade da Federação do Tomador Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-8   Unidade da Federação do Remetente/ Destinatário Inválida :: "_ansi, valid<Verifica_UF>, 9},
    {"-9   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 13},
    {"-10  Código de Modelo do Conhecimento :: "_ansi, valid<Verifica_Modelo>, 5},
    {"-11  Número da Nota Fiscal Inválido :: "_ansi, nonzero, 15},
    {"-12  Número do Conhecimento Inválido :: "_ansi, nonzero, 8},
    // The invoice date is only validated: the cargo may have been invoiced in an earlier month.
    {.text = "-13  Data de Emissão/Conhecimento Inválida (AAAAMMDD) :: A Data está fora do período indicado no Registro10 :: Data: "_ansi,
     .test = in_period, .field = 3, .quote = Quote::Period},
};

}  // namespace

// Neither layout sets an acceptance effect; each accepted line counts under R70 or R71.
constexpr Layout Registro70{"70", k70Fields, k70Checks, Counter::R70, nullptr, 126};
constexpr Layout Registro71{"71", k71Fields, k71Checks, Counter::R71, nullptr, 126};
// Checked at compile time: each argument numbered once, every check field within range, and a line
// length of 126.
static_assert(well_formed(Registro70));
static_assert(well_formed(Registro71));

}  // namespace esc::layouts

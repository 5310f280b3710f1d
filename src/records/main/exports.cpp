// Records 85 and 86: exports. Record 85 is one export operation, from the export
// declaration to the export invoice; record 86 an invoice of goods received with the
// specific purpose of export, tied to an export registration. Neither compares a date
// with the period of record 10 nor reads anything else of the session: an exporter may
// report operations of earlier months.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Fields follow the order of the finished line. The two entries with argument 0 are not arguments,
// so the host passes 14 arguments. The reserved slot always writes its eight-character literal.
// The widths add to 124, and the two characters of the type "85" bring that to the 126 that
// Registro85 states and well_formed compares.
constexpr Field k85Fields[] = {
    {1, "Declaração de Exportação", 11, Form::Number},
    {2, "Data da Declaração de Exportação", 8, Form::Date},
    {3, "Natureza da Exportação", 1, Form::Text},
    {4, "Registro de Exportação", 12, Form::Number},
    {5, "Data do Registro de Exportação", 8, Form::Date},
    {6, "Conhecimento de Embarque", 16, Form::Text},
    {7, "Data do Conhecimento de Embarque", 8, Form::Date},
    {8, "Tipo do Conhecimento", 2, Form::Number},
    {9, "País", 4, Form::Number},
    {0, "Reservado", 8, Form::Literal, "00000000"},
    {10, "Data da Averbação da Declaração de Exportação", 8, Form::Date},
    {11, "Número da Nota Fiscal de Exportação", 6, Form::Number},
    {12, "Data da Emissão da Nota Fiscal de Exportação/Revenda", 8, Form::Date},
    {13, "Modelo", 2, Form::Number},
    {14, "Série", 3, Form::Number},
    {0, "Brancos", 19, Form::Filler},
};

// Every entry keeps the default stop, so the first failure in list order is the one reported. The
// five date checks come first, then the code lists, and the invoice number last. Each entry gives
// the message, the test and the field that is both checked and quoted. No entry here compares a
// date with the session's period.
constexpr Check k85Checks[] = {
    {"-1   Data da Declaração de Exportação Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
    {"-2   Data do Registro de Exportação Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 5},
    {"-3   Data do conhecimento de embarque Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 7},
    {"-4   Data da Averbação da Declaração de Exportação Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 10},
    {"-5   Data da emissão da Nota Fiscal de exportação/revenda Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 12},
    {"-6   Natureza da Exportação Inválida :: "_ansi, valid<Verifica_Natureza_Exportacao>, 3},
    {"-7   Tipo do Conhecimento Inválido :: "_ansi, valid<Verifica_Conhecimento>, 8},
    {"-8   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 13},
    {"-10  Número de Nota Fiscal de Exportação emitida pela Comercial Exportadora ou \"Trading Company\" Inválido :: "_ansi,
     nonzero, 11},
};

// The quantity carries three implied decimals, and the unit and total values carry the default
// two. The Inscrição Estadual field keeps "ISENTO" as it stands and otherwise writes letters and
// digits only. The widths add to 124 before the type.
constexpr Field k86Fields[] = {
    {1, "Registro de Exportação", 12, Form::Number},
    {2, "Data do Registro de Exportação", 8, Form::Date},
    {3, "CNPJ ou CPF do Remetente", 14, Form::Number},
    {4, "Inscrição Estadual do Remetente", 14, Form::InscEst},
    {5, "Unidade da Federação", 2, Form::Text},
    {6, "Número da Nota Fiscal", 6, Form::Number},
    {7, "Data de Emissão da Nota Fiscal", 8, Form::Date},
    {8, "Modelo", 2, Form::Number},
    {9, "Série", 3, Form::Number},
    {10, "Código do Produto", 14, Form::Text},
    amount(11, "Quantidade", 11, 3),
    amount(12, "Valor Unitário do Produto", 12),
    amount(13, "Valor Total do Produto", 12),
    {14, "Código de Relacionamento", 1, Form::Number},
    {0, "Brancos", 5, Form::Filler},
};

// Check -6 passes field 5 as `other`, so insc_est reads the formatted UF before check -7 has
// validated that UF. The dates are checked first and the invoice number last.
constexpr Check k86Checks[] = {
    {"-1   Data do Registro de Exportação Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
    {"-2   Data de emissão da Nota Fiscal da remessa com fim específico Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 7},
    {"-3   Código de relacionamento entre Registro de Exportação e Nota Fiscal de remessa com fim específico Inválido :: "_ansi,
     valid<Verifica_Relacionamento>, 14},
    {"-4   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 8},
    {"-5   CNPJ ou CPF do remetente Inválido :: "_ansi, cnpj_cpf, 3},
    {"-6   Inscrição Estadual do remetente Inválida :: "_ansi, insc_est, 4, 5},
    {"-7   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 5},
    {"-8   Número da Nota Fiscal de remessa com fim específico de exportação recebida Inválido :: "_ansi, nonzero, 6},
};

}  // namespace

// Neither layout sets an acceptance effect, so an accepted line only advances its own counter, R85
// or R86.
constexpr Layout Registro85{"85", k85Fields, k85Checks, Counter::R85, nullptr, 126};
constexpr Layout Registro86{"86", k86Fields, k86Checks, Counter::R86, nullptr, 126};
// Proves at compile time that each argument from 1 to 14 appears exactly once, that every check
// names an existing field, and that the line is 126 characters long.
static_assert(well_formed(Registro85));
static_assert(well_formed(Registro86));

}  // namespace esc::layouts

// São Paulo's records 88SP01 to 88SP05: equipment, stock, receipt, use and refund. Each
// line has its own length. Only 88SP02 cleans its state registration; the others write
// it as passed (dots and dashes count toward its fourteen characters).
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Record 88SP01: 24 columns of fields, 30 with "88SP01"; the equipment type is a one-digit number.
constexpr Field k88SP01Fields[] = {
    {1, "Campo Alfanumérico", 20, Form::Text},
    {2, "Campo Numérico", 3, Form::Number},
    {3, "Código do tipo de equipamento", 1, Form::Number},
};

// The line is accepted whenever the equipment code passes Verifica_Equipamento; its other two
// fields are not checked.
constexpr Check k88SP01Checks[] = {
    {"-1   Código do tipo de equipamento inválido :: "_ansi, valid<Verifica_Equipamento>, 3},
};

// Record 88SP02: a stock date, texts, three 13-column amounts, a CNPJ or CPF, the registration and
// its state code. It is the only São Paulo layout whose registration, argument 10, has the InscEst
// form: 151 columns, 157 with its type.
constexpr Field k88SP02Fields[] = {
    {1, "Data de Estoque", 8, Form::Date},
    {2, "Campo Alfanumérico", 14, Form::Text},
    {3, "Campo Alfanumérico", 53, Form::Text},
    {4, "Campo Alfanumérico", 6, Form::Text},
    amount(5, "Valor", 13, kUnsettled),
    amount(6, "Valor", 13, kUnsettled),
    amount(7, "Valor", 13, kUnsettled),
    {8, "Campo Alfanumérico", 1, Form::Text},
    {9, "CNPJ ou CPF", 14, Form::Number},
    {10, "Inscrição Estadual", 14, Form::InscEst},
    {11, "Unidade da Federação", 2, Form::Text},
};

// The date of argument 1 is checked first, so a line with both a bad date and a bad CNPJ reports
// only -1. Check -3 reads the registration of argument 10 with the state code of argument 11,
// which check -4 tests only afterwards.
constexpr Check k88SP02Checks[] = {
    {"-1   Data de Estoque Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 9},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 10, 11},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 11},
};

// Record 88SP03: its registration, argument 2, is plain 14-column text, followed by five 13-column
// amounts. Argument 19 is a second date that no check reads; the layout has 138 columns, 144 with
// its type.
constexpr Field k88SP03Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::Text},
    {3, "Data_Recebimento", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Campo Numérico", 2, Form::Number},
    {6, "Campo Alfanumérico", 3, Form::Text},
    {7, "Campo Numérico", 6, Form::Number},
    {8, "CFOP", 4, Form::Number},
    {9, "Campo Alfanumérico", 1, Form::Text},
    amount(10, "Valor", 13, kUnsettled),
    amount(11, "Valor", 13, kUnsettled),
    amount(12, "Valor", 13, kUnsettled),
    amount(13, "Valor", 13, kUnsettled),
    amount(14, "Valor", 13, kUnsettled),
    {15, "Campo Numérico", 4, Form::Number},
    {16, "Código da situação Micro Empresa ou EPP", 1, Form::Text},
    {17, "Código da situação da operação interestadual", 1, Form::Number},
    {18, "Campo Numérico", 4, Form::Number},
    {19, "Data", 8, Form::Date},
    {20, "Campo Numérico", 1, Form::Number},
};

// Checks -1 to -5 keep the same order in 88SP04 and 88SP05: date, CNPJ or CPF, registration with
// its state, state, then CFOP within the session.
constexpr Check k88SP03Checks[] = {
    {"-1   Data_Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 8},
    {"-6   Código da situação da operação interestadual inválido :: "_ansi, valid<Verifica_Beneficio>, 17},
    // The one-character code of argument 16 is the only one no other check reads; the
    // situation of argument 17 could never fail here after passing check -6.
    {"-7   Código da situação Micro Empresa ou EPP inválido :: "_ansi, valid<Verifica_ME_EPP>, 16},
};

// Arguments 16 and 17 are written in the opposite order: the four digits come first.
constexpr Field k88SP04Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::Text},
    {3, "Data de Utilização", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Campo Numérico", 2, Form::Number},
    {6, "Campo Alfanumérico", 1, Form::Text},
    {7, "Campo Alfanumérico", 2, Form::Text},
    {8, "Campo Numérico", 6, Form::Number},
    {9, "CFOP", 4, Form::Number},
    amount(10, "Valor", 13, kUnsettled),
    amount(11, "Valor", 13, kUnsettled),
    amount(12, "Valor", 13, kUnsettled),
    amount(13, "Valor", 13, kUnsettled),
    amount(14, "Valor", 13, kUnsettled),
    {15, "Campo Numérico", 1, Form::Number},
    {17, "Campo Numérico", 4, Form::Number},
    {16, "Campo Alfanumérico", 1, Form::Text},
    {18, "Campo Numérico", 4, Form::Number},
    {19, "Data", 8, Form::Date},
    {20, "Campo Numérico", 1, Form::Number},
};

// Only the five checks shared with 88SP03 and 88SP05; none reads arguments 15 to 20, the date of
// argument 19 among them. The layout is one column shorter than 88SP03 because it has nothing
// matching that record's one-character argument 9 before the amounts.
constexpr Check k88SP04Checks[] = {
    {"-1   Data de Utilização Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 9},
};

// Record 88SP05: ten fields, 60 columns, 66 with its type; both of its dates, arguments 3 and 10,
// are checked.
constexpr Field k88SP05Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::Text},
    {3, "Data Recebimento", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Campo Numérico", 2, Form::Number},
    {6, "Campo Alfanumérico", 1, Form::Text},
    {7, "Campo Numérico", 6, Form::Number},
    {8, "CFOP", 4, Form::Number},
    {9, "Opção de abatimento do valor do ressarcimento", 1, Form::Number},
    {10, "Data Visto", 8, Form::Date},
};

// Checks -6 and -7 go beyond the shared five: the one-digit option of argument 9 and the date of
// argument 10.
constexpr Check k88SP05Checks[] = {
    {"-1   Data Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-2   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
    {"-4   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 8},
    {"-6   Opção de abatimento do valor do ressarcimento Inválida :: "_ansi, valid<Verifica_Ressarcimento>, 9},
    {"-7   Data Visto Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 10},
};

}  // namespace

// Each length is the fields' widths plus the six characters of the type: 24+6=30, 151+6=157,
// 138+6=144, 137+6=143 and 60+6=66.
constexpr Layout Registro88SP01{"88SP01", k88SP01Fields, k88SP01Checks, Counter::R88, nullptr, 30};
constexpr Layout Registro88SP02{"88SP02", k88SP02Fields, k88SP02Checks, Counter::R88, nullptr, 157};
constexpr Layout Registro88SP03{"88SP03", k88SP03Fields, k88SP03Checks, Counter::R88, nullptr, 144};
constexpr Layout Registro88SP04{"88SP04", k88SP04Fields, k88SP04Checks, Counter::R88, nullptr, 143};
constexpr Layout Registro88SP05{"88SP05", k88SP05Fields, k88SP05Checks, Counter::R88, nullptr, 66};
// well_formed is evaluated at compile time for each of the five, so a layout it rejects stops the
// build.
static_assert(well_formed(Registro88SP01));
static_assert(well_formed(Registro88SP02));
static_assert(well_formed(Registro88SP03));
static_assert(well_formed(Registro88SP04));
static_assert(well_formed(Registro88SP05));

}  // namespace esc::layouts

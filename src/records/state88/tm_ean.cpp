// Records 88TMA, 88TMB and 88TMC, and 88EAN: the EAN code of an item.
//
// 88TMA and 88TMB report a wrong state only when their dates are good: the state check
// goes on after failing, and a failing date check replaces its message. 88TMC is built
// from whatever it is given. None of them reads the period of record 10.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Record 88TMA: two dates, arguments 8 and 13, and one state code among counts and texts; 123
// columns, 128 with "88TMA".
constexpr Field k88TMAFields[] = {
    {1, "Campo Numérico", 2, Form::Number},
    {2, "Campo Alfanumérico", 3, Form::Text},
    {3, "Campo Numérico", 9, Form::Number},
    {4, "Campo Alfanumérico", 15, Form::Text},
    {5, "Campo Numérico", 15, Form::Number},
    {6, "Campo Numérico", 10, Form::Number},
    {7, "Unidade da Federação", 2, Form::Text},
    {8, "Data da disponibilização de créditos ao usuário", 8, Form::Date},
    {9, "Campo Numérico", 6, Form::Number},
    amount(10, "Valor", 13, kUnsettled),
    {11, "Campo Numérico", 9, Form::Number},
    {12, "Campo Alfanumérico", 3, Form::Text},
    {13, "Data da emissão da nota fiscal de remessa", 8, Form::Date},
    {14, "Campo Alfanumérico", 20, Form::Text},
};

// The state check is the only one with stop set to false. The two date checks still end the run at
// a failure, so a bad credit date hides a bad remittance date.
constexpr Check k88TMAChecks[] = {
    {.text = "-1   Unidade da Federação Inválida :: "_ansi, .test = valid<Verifica_UF>, .field = 7,
     .stop = false},
    {"-2   Data da disponibilização de créditos ao usuário Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 8},
    {"-3   Data da emissão da nota fiscal de remessa Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 13},
};

// Record 88TMB: a state code, three amounts, and a start and an end date each followed by a
// six-digit count; 121 columns, 126 with its type.
constexpr Field k88TMBFields[] = {
    {1, "Campo Alfanumérico", 20, Form::Text},
    {2, "Unidade da Federação", 2, Form::Text},
    amount(3, "Valor", 13, kUnsettled),
    amount(4, "Valor", 13, kUnsettled),
    amount(5, "Valor", 13, kUnsettled),
    {6, "Data Inicial", 8, Form::Date},
    {7, "Campo Numérico", 6, Form::Number},
    {8, "Data Final", 8, Form::Date},
    {9, "Campo Numérico", 6, Form::Number},
    {10, "Campo Alfanumérico", 32, Form::Text},
};

// Check -4 compares the date of argument 8 against that of argument 6 and quotes no value. It is
// reached only once checks -2 and -3 have passed.
constexpr Check k88TMBChecks[] = {
    {.text = "-1   Unidade da Federação Inválida :: "_ansi, .test = valid<Verifica_UF>, .field = 2,
     .stop = false},
    {"-2   Data Inicial Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 6},
    {"-3   Data Final Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 8},
    {.text = "-4   Data Final deve ser maior que Data Inicial"_ansi,
     .test = date_not_before, .field = 8, .other = 6, .quote = Quote::None},
};

// Record 88TMC: thirteen fields with two dates and four amounts; 122 columns, 127 with its type.
constexpr Field k88TMCFields[] = {
    {1, "Campo Alfanumérico", 11, Form::Text},
    {2, "Campo Numérico", 15, Form::Number},
    {3, "Campo Numérico", 10, Form::Number},
    {4, "Data", 8, Form::Date},
    {5, "Campo Numérico", 6, Form::Number},
    amount(6, "Valor", 13, kUnsettled),
    {7, "Campo Numérico", 9, Form::Number},
    {8, "Campo Alfanumérico", 3, Form::Text},
    {9, "Data", 8, Form::Date},
    amount(10, "Valor", 13, kUnsettled),
    amount(11, "Valor", 13, kUnsettled),
    amount(12, "Valor", 12, kUnsettled),
    {13, "Campo Alfanumérico", 1, Form::Text},
};

// Record 88EAN: the version, a fourteen-digit product code, description, unit, a
// fourteen-character bar code held as text and a 32-column text. That is 121 columns, 126 with its
// type.
constexpr Field k88EANFields[] = {
    {1, "Versao do Codigo de EAN", 2, Form::Number},
    {2, "Código do Produto", 14, Form::Number},
    {3, "Descrição do Produto", 53, Form::Text},
    {4, "Unidade de Medida", 6, Form::Text},
    {5, "Código de Barras", 14, Form::Text},
    {6, "Campo Alfanumérico", 32, Form::Text},
};

// Only the EAN version of argument 1 is checked; the bar code of argument 5 is not tested against
// it.
constexpr Check k88EANChecks[] = {
    {"-1   Versao do Codigo de EAN Inválido :: "_ansi, valid<Verifica_Versao_Cod_EAN>, 1},
};

}  // namespace

constexpr Layout Registro88TMA{"88TMA", k88TMAFields, k88TMAChecks, Counter::R88, nullptr, 128};
constexpr Layout Registro88TMB{"88TMB", k88TMBFields, k88TMBChecks, Counter::R88, nullptr, 126};
// The empty {} is 88TMC's check table, so no check runs on its lines.
constexpr Layout Registro88TMC{"88TMC", k88TMCFields, {}, Counter::R88, nullptr, 127};
constexpr Layout Registro88EAN{"88EAN", k88EANFields, k88EANChecks, Counter::R88, nullptr, 126};
// well_formed is evaluated at compile time for each layout, including 88TMC with its empty check
// table, so a layout it rejects stops the build.
static_assert(well_formed(Registro88TMA));
static_assert(well_formed(Registro88TMB));
static_assert(well_formed(Registro88TMC));
static_assert(well_formed(Registro88EAN));

}  // namespace esc::layouts

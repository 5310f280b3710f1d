// Records 8820 to 8850 of Paraíba: the last records of the monthly information return
// (GIM), three of them with a Paraíba registration, and 8850, one fiscal document.
#include "records/layouts.hpp"
#include "records/paraiba/paraiba.hpp"
#include "validate/code_lists.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace paraiba;
using namespace checks;

constexpr Field k8820Fields[] = {
    number(1, "Campo 1", 6), number(2, "Campo 2", 2), number(3, "Campo 3", 14),
    number(4, "Campo 4", 7), blanks(93),
};

constexpr Field k8821Fields[] = {
    number(1, "Campo 1", 6), number(2, "Campo 2", 13), number(3, "Campo 3", 13),
    number(4, "Campo 4", 13), blanks(77),
};

constexpr Field k8822Fields[] = {
    number(1, "Campo 1", 1), text(2, "Campo 2", 20), registration(3),
    number(4, "Campo 4", 13), blanks(79),
};

constexpr Field k8823Fields[] = {
    number(1, "Campo 1", 6), number(2, "Campo 2", 13), blanks(103),
};

constexpr Field k8824Fields[] = {
    number(1, "Campo 1", 6), text(2, "Campo 2", 20), number(3, "Campo 3", 13),
    registration(4), blanks(74),
};

constexpr Field k8825Fields[] = {
    number(1, "Campo 1", 13), text(2, "Campo 2", 13), number(3, "Campo 3", 13),
    number(4, "Campo 4", 13), number(5, "Campo 5", 13), number(6, "Campo 6", 13),
    number(7, "Campo 7", 1),  blanks(43),
};

// Field 3 stands where 8801 has its GIM type, but nothing here says it is one: it is
// not tested.
constexpr Field k8826Fields[] = {
    registration(1), number(2, "Campo 2", 6), text(3, "Campo 3", 1),
    number(4, "Campo 4", 13), number(5, "Campo 5", 1), blanks(92),
};

constexpr Field k8830Fields[] = {
    text(1, "Campo 1", 32), number(2, "Campo 2", 1), text(3, "Campo 3", 8), blanks(81),
};

constexpr Check k8822Checks[] = {paraiba_ie("-1   Inscrição Estadual Inválida :: "_ansi, 3)};
constexpr Check k8824Checks[] = {paraiba_ie("-1   Inscrição Estadual Inválida :: "_ansi, 4)};
constexpr Check k8826Checks[] = {paraiba_ie("-1   Inscrição Estadual Inválida :: "_ansi, 1)};

constexpr Field k8850Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Data de Emissão/Recebimento", 8, Form::Date},
    {4, "Unidade da Federação", 2, Form::Text},
    {5, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    text(6, "Campo 6", 3),
    {7, "Número da Nota Fiscal", 6, Form::Number},
    {8, "Código Fiscal de Operações e Prestações", 4, Form::Number},
    text(9, "Campo 9", 30),
    number(10, "Campo 10", 15),
    blanks(24),
};

// The date is not held against the period of record 10. The CPF is read from the value
// as passed, as in records 50 to 53: zero-filled to fourteen digits, an eleven-digit CPF
// would be read by its first eight digits and refused.
constexpr Check k8850Checks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 8},
    {"-3   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 7},
    {"-4   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 3},
    {"-5   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 4},
    {"-6   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 5},
    {"-7   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 4},
};

}  // namespace

constexpr Layout Registro8820_PB{"8820", k8820Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8821_PB{"8821", k8821Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8822_PB{"8822", k8822Fields, k8822Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8823_PB{"8823", k8823Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8824_PB{"8824", k8824Fields, k8824Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8825_PB{"8825", k8825Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8826_PB{"8826", k8826Fields, k8826Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8830_PB{"8830", k8830Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8850_PB{"8850", k8850Fields, k8850Checks, Counter::R88, nullptr, kLine};
static_assert(well_formed(Registro8820_PB));
static_assert(well_formed(Registro8821_PB));
static_assert(well_formed(Registro8822_PB));
static_assert(well_formed(Registro8823_PB));
static_assert(well_formed(Registro8824_PB));
static_assert(well_formed(Registro8825_PB));
static_assert(well_formed(Registro8826_PB));
static_assert(well_formed(Registro8830_PB));
static_assert(well_formed(Registro8850_PB));

}  // namespace esc::layouts

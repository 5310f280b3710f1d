// Records 8814 to 8819 of Paraíba, more of the monthly information return (GIM). All but
// 8818 are laid out without any check.
#include "records/layouts.hpp"
#include "records/paraiba/paraiba.hpp"

namespace esc::layouts {

namespace {

using namespace paraiba;

// Seventeen numbers and three blanks whose widths add to 122 columns after the type. A changed
// width moves every later field unless the blanks take up the difference.
constexpr Field k8814Fields[] = {
    number(1, "Campo 1", 9),   number(2, "Campo 2", 9),   number(3, "Campo 3", 9),
    number(4, "Campo 4", 2),   number(5, "Campo 5", 9),   number(6, "Campo 6", 3),
    number(7, "Campo 7", 2),   number(8, "Campo 8", 9),   number(9, "Campo 9", 9),
    number(10, "Campo 10", 2), number(11, "Campo 11", 2), number(12, "Campo 12", 9),
    number(13, "Campo 13", 9), number(14, "Campo 14", 9), number(15, "Campo 15", 9),
    number(16, "Campo 16", 9), number(17, "Campo 17", 9), blanks(3),
};

// Eight thirteen-column numbers (104) plus 18 blanks, the same 122 columns.
constexpr Field k8815Fields[] = {
    number(1, "Campo 1", 13), number(2, "Campo 2", 13), number(3, "Campo 3", 13),
    number(4, "Campo 4", 13), number(5, "Campo 5", 13), number(6, "Campo 6", 13),
    number(7, "Campo 7", 13), number(8, "Campo 8", 13), blanks(18),
};

// Five thirteen-column numbers (65) plus 57 blanks, again 122.
constexpr Field k8816Fields[] = {
    number(1, "Campo 1", 13), number(2, "Campo 2", 13), number(3, "Campo 3", 13),
    number(4, "Campo 4", 13), number(5, "Campo 5", 13), blanks(57),
};

// The same first four widths as 8814, then ten nine-column numbers: 29 + 90 + 3 blanks = 122.
constexpr Field k8817Fields[] = {
    number(1, "Campo 1", 9),   number(2, "Campo 2", 9),   number(3, "Campo 3", 9),
    number(4, "Campo 4", 2),   number(5, "Campo 5", 9),   number(6, "Campo 6", 9),
    number(7, "Campo 7", 9),   number(8, "Campo 8", 9),   number(9, "Campo 9", 9),
    number(10, "Campo 10", 9), number(11, "Campo 11", 9), number(12, "Campo 12", 9),
    number(13, "Campo 13", 9), number(14, "Campo 14", 9), blanks(3),
};

// The one table here with checked fields: the registration (argument 1) and the one-character GIM
// type (argument 3).
constexpr Field k8818Fields[] = {
    registration(1),
    number(2, "Campo 2", 6),
    {3, "Tipo de GIM", 1, Form::Text},
    number(4, "Campo 4", 9),
    number(5, "Campo 5", 9),
    number(6, "Campo 6", 9),
    number(7, "Campo 7", 9),
    number(8, "Campo 8", 9),
    number(9, "Campo 9", 9),
    number(10, "Campo 10", 9),
    number(11, "Campo 11", 1),
    number(12, "Campo 12", 9),
    number(13, "Campo 13", 9),
    number(14, "Campo 14", 3),
    number(15, "Campo 15", 9),
    number(16, "Campo 16", 9),
    number(17, "Campo 17", 1),
    blanks(2),
};

// Each check names the argument it tests, and the checks are listed in the order of their message
// codes.
constexpr Check k8818Checks[] = {
    paraiba_ie("-1   Inscrição Estadual Inválida :: "_ansi, 1),
    gim_type("-2   Tipo de GIM (Guia de Informação Mensal) inválido :: "_ansi, 3),
};

// 6 + 14 + 2 + 20 + 20 + 20 + 2 = 84 columns, and the 38 blanks make 122.
constexpr Field k8819Fields[] = {
    number(1, "Campo 1", 6),  number(2, "Campo 2", 14), text(3, "Campo 3", 2),
    text(4, "Campo 4", 20),   number(5, "Campo 5", 20), number(6, "Campo 6", 20),
    number(7, "Campo 7", 2),  blanks(38),
};

}  // namespace

// Only 8818 passes a check table; the others pass an empty one.
constexpr Layout Registro8814_PB{"8814", k8814Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8815_PB{"8815", k8815Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8816_PB{"8816", k8816Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8817_PB{"8817", k8817Fields, {}, Counter::R88, nullptr, kLine};
constexpr Layout Registro8818_PB{"8818", k8818Fields, k8818Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8819_PB{"8819", k8819Fields, {}, Counter::R88, nullptr, kLine};
// These run at compile time, so a table that well_formed rejects stops the build.
static_assert(well_formed(Registro8814_PB));
static_assert(well_formed(Registro8815_PB));
static_assert(well_formed(Registro8816_PB));
static_assert(well_formed(Registro8817_PB));
static_assert(well_formed(Registro8818_PB));
static_assert(well_formed(Registro8819_PB));

}  // namespace esc::layouts

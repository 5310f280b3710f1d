// Records 8801 to 8806 of Paraíba, of the taxpayer's monthly information return (GIM).
#include "records/layouts.hpp"
#include "records/paraiba/paraiba.hpp"

namespace esc::layouts {

namespace {

using namespace paraiba;

// 8801, 8802 and 8806: the registration, a short number, the GIM type and eight values;
// 8806's short number is two digits narrower and its closing blanks two wider.
constexpr std::array<Field, 12> gim_values(std::uint8_t second_width) {
  return {{
      registration(1),
      number(2, "Campo 2", second_width),
      {3, "Tipo de GIM", 1, Form::Text},
      number(4, "Campo 4", 13),
      number(5, "Campo 5", 13),
      number(6, "Campo 6", 13),
      number(7, "Campo 7", 13),
      number(8, "Campo 8", 13),
      number(9, "Campo 9", 13),
      number(10, "Campo 10", 13),
      number(11, "Campo 11", 13),
      blanks(static_cast<std::uint8_t>(8 - second_width)),
  }};
}
constexpr auto k8801Fields = gim_values(6);
constexpr auto k8806Fields = gim_values(4);

constexpr Check kGimValuesChecks[] = {
    paraiba_ie("-1   Inscrição Estadual Inválida :: "_ansi, 1),
    gim_type("-2   Tipo de GIM (Guia de Informação Mensal) inválido :: "_ansi, 3),
};

constexpr Field k8804Fields[] = {
    registration(1),
    number(2, "Campo 2", 6),
    {3, "Tipo de GIM", 1, Form::Text},
    number(4, "Campo 4", 13),
    number(5, "Campo 5", 13),
    {6, "Email", 40, Form::Text},
    text(7, "Campo 7", 8),
    text(8, "Campo 8", 4),
    {9, "Regime de Pagamento do contribuinte", 1, Form::Number},
    blanks(27),
};

// Its messages begin at -2.
constexpr Check k8804Checks[] = {
    paraiba_ie("-2   Inscrição Estadual Inválida :: "_ansi, 1),
    gim_type("-3   Tipo de GIM (Guia de Informação Mensal) inválido :: "_ansi, 3),
    {.text = "-4   Regime de Pagamento do contribuinte inválido :: "_ansi, .test = checks::one_of, .field = 9,
     .word = "137"},
    email("-5   Email Inválido :: "_ansi, 6),
};

// The CNPJ or CPF is text here: it keeps its punctuation and is cut at fourteen
// characters, so both validators read the digits of those fourteen.
constexpr Field k8805Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Text},
    text(2, "Campo 2", 10),
    text(3, "Campo 3", 40),
    text(4, "Campo 4", 12),
    {5, "Email", 40, Form::Text},
    blanks(6),
};

// Both checks always run; a bad e-mail address is the message even when the CNPJ or CPF
// is bad too.
constexpr Check k8805Checks[] = {
    {.text = "-1   CNPJ ou CPF Inválido :: "_ansi, .test = checks::cnpj_cpf_formatted, .field = 1,
     .stop = false},
    email("-2   Email Inválido :: "_ansi, 5),
};

}  // namespace

constexpr Layout Registro8801_PB{"8801", k8801Fields, kGimValuesChecks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8802_PB{"8802", k8801Fields, kGimValuesChecks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8804_PB{"8804", k8804Fields, k8804Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8805_PB{"8805", k8805Fields, k8805Checks, Counter::R88, nullptr, kLine};
constexpr Layout Registro8806_PB{"8806", k8806Fields, kGimValuesChecks, Counter::R88, nullptr, kLine};
static_assert(well_formed(Registro8801_PB));
static_assert(well_formed(Registro8802_PB));
static_assert(well_formed(Registro8804_PB));
static_assert(well_formed(Registro8805_PB));
static_assert(well_formed(Registro8806_PB));

}  // namespace esc::layouts

// Transport records 88A (exported for Paraná) and 88T: the vehicles that carried the goods
// of a document, up to three plates, each with the state code of its own registration.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// A plate's state code may be left blank, with or without its plate; a filled one must
// be a state.
Verdict plate_uf(const Context& ctx, const Check& c) {
  std::string_view uf = ctx.field(c.field);
  bool blank = uf.find_first_not_of(' ') == std::string::npos;
  return blank || Verifica_UF(uf) ? Verdict::Pass : Verdict::Fail;
}

constexpr Field k88AFields[] = {
    {1, "Código do modelo do documento fiscal", 2, Form::Number},
    {2, "Série", 3, Form::Text},
    {3, "Número", 6, Form::Number},
    {4, "Campo Numérico", 10, Form::Number},
    // Written as text: a CPF stays left-aligned, and nothing but digits makes a usable value.
    {5, "CNPJ ou CPF do Transportador", 14, Form::Text},
    {6, "Campo Alfanumérico", 34, Form::Text},
    {7, "Unidade da Federação do Remetente", 2, Form::Text},
    {8, "Meio de Transporte", 1, Form::Number},
    {9, "Placa 1", 7, Form::Text},
    {10, "Unidade da Federação da Placa 1", 2, Form::Text},
    {11, "Placa 2", 7, Form::Text},
    {12, "Unidade da Federação da Placa 2", 2, Form::Text},
    {13, "Placa 3", 7, Form::Text},
    {14, "Unidade da Federação da Placa 3", 2, Form::Text},
    {15, "Campo Alfanumérico", 16, Form::Text},
    {16, "Data de Saída", 8, Form::Date},
};

// There is no message -7.
constexpr Check k88AChecks[] = {
    {"-1   CNPJ ou CPF do Transportador Inválido :: "_ansi, cnpj_cpf, 5},
    {"-2   Data de Saída Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 16},
    {"-3   Unidade da Federação do Remetente Inválida :: "_ansi, valid<Verifica_UF>, 7},
    {"-4   Unidade da Federação correspondente à placa 1 Inválida :: "_ansi, plate_uf, 10},
    {"-5   Unidade da Federação correspondente à placa 2 Inválida :: "_ansi, plate_uf, 12},
    {"-6   Unidade da Federação correspondente à placa 3 Inválida :: "_ansi, plate_uf, 14},
    {"-8   Código do modelo do documento fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 1},
    {"-9   Meio de Transporte Inválido :: "_ansi, valid<Verifica_Modal_Transporte>, 8},
};

constexpr Field k88TFields[] = {
    {1, "CNPJ ou CPF do Remetente", 14, Form::Number},
    {2, "Data de Emissão", 8, Form::Date},
    {3, "Unidade da Federação do Remetente", 2, Form::Text},
    {4, "Código do modelo do documento fiscal", 2, Form::Number},
    {5, "Série", 3, Form::Text},
    {6, "Número", 6, Form::Number},
    {7, "Emitente", 1, Form::Text},
    {8, "Modalidade do Frete", 1, Form::Number},
    {9, "CNPJ ou CPF do Local de Saída", 14, Form::Number},
    {10, "Unidade da Federação do Transportador", 2, Form::Text},
    {11, "Inscrição Estadual do remetente", 14, Form::InscEst},
    {12, "Modal de Transporte", 1, Form::Number},
    {13, "Placa 1", 7, Form::Text},
    {14, "Unidade da Federação da Placa 1", 2, Form::Text},
    {15, "Placa 2", 7, Form::Text},
    {16, "Unidade da Federação da Placa 2", 2, Form::Text},
    {17, "Placa 3", 7, Form::Text},
    {18, "Unidade da Federação da Placa 3", 2, Form::Text},
    {0, "Brancos", 28, Form::Filler},
};

// There are no messages -4, -6 and -14. The registration of argument 11 is tested
// against the state code of argument 10, not against the sender's of argument 3.
constexpr Check k88TChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   CNPJ ou CPF do Local de Saída Inválido :: "_ansi, cnpj_cpf, 9},
    {"-3   Modalidade do Frete (CIF/FOB) Inválida :: "_ansi, valid<Verifica_CIF_FOB>, 8},
    {"-5   Data de Emissão Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 2},
    {"-7   Unidade da Federação do Remetente Inválida :: "_ansi, valid<Verifica_UF>, 3},
    {"-8   Unidade da Federação correspondente à placa 1 Inválida :: "_ansi, plate_uf, 14},
    {"-9   Unidade da Federação correspondente à placa 2 Inválida :: "_ansi, plate_uf, 16},
    {"-10  Unidade da Federação correspondente à placa 3 Inválida :: "_ansi, plate_uf, 18},
    {"-11  Unidade da Federação do Transportador inválida :: "_ansi, valid<Verifica_UF>, 10},
    {"-12  Inscrição Estadual do remetente Inválida :: "_ansi, insc_est, 11, 10},
    {"-13  Código do modelo do documento fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 4},
    {"-15  Modal de Transporte Inválida :: "_ansi, valid<Verifica_Modal_Transporte>, 12},
    {"-16  Emitente Inválido :: "_ansi, valid<Verifica_Emitente>, 7},
};

}  // namespace

constexpr Layout Registro88A_PR{"88A", k88AFields, k88AChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88T{"88T", k88TFields, k88TChecks, Counter::R88, nullptr, 126};
static_assert(well_formed(Registro88A_PR));
static_assert(well_formed(Registro88T));

}  // namespace esc::layouts

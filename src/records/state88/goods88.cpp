// Goods-movement records 88C, 88D and 88E: the items, the parties and the tax office's
// product code of goods moved under a document.
#include "format/format.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/insc_est.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

constexpr std::string_view kIsento = "ISENTO";

// 88E names the sender's registration but not the sender's state, and the taxpayer's
// state of record 10 need not be the sender's. The registration passes when the rules
// of some state accept it (or it is ISENTO): a number no state issues still fails,
// where testing it against no state at all would refuse every real one.
Verdict insc_est_of_some_state(const Context& ctx, const Check& c) {
  std::string_view ie = ctx.field(c.field);
  if (TrimBlanks(ie) == kIsento) return Verdict::Pass;
  std::string_view tried;
  for (const esc::insc_est::Rule& rule : esc::insc_est::Rules()) {
    if (rule.uf == tried) continue;
    tried = rule.uf;
    if (Verifica_InscEst(ie, rule.uf)) return Verdict::Pass;
  }
  return Verdict::Fail;
}

constexpr Field k88CFields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {3, "Série", 3, Form::Text},
    {4, "Número", 6, Form::Number},
    {5, "CFOP", 4, Form::Number},
    {6, "Campo Numérico", 3, Form::Number},
    {7, "Código", 14, Form::Text},
    amount(8, "Valor", 11, kUnsettled),
    amount(9, "Valor", 12, kUnsettled),
    amount(10, "Valor", 12, kUnsettled),
    amount(11, "Valor", 12, kUnsettled),
    amount(12, "Valor", 12, kUnsettled),
    amount(13, "Valor", 12, kUnsettled),
    {0, "Brancos", 6, Form::Filler},
};

// Model 02 is accepted here, unlike in records 50 and 53.
constexpr Check k88CChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi,
     valid_in_session<Verifica_CFOP>, 5},
    {"-3   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 2},
};

constexpr Field k88DFields[] = {
    {1, "CNPJ ou CPF do Remetente", 14, Form::Number},
    {2, "Inscrição Estadual do Remetente", 14, Form::InscEst},
    {3, "Unidade da Federação do Remetente", 2, Form::Text},
    {4, "Modelo", 2, Form::Number},
    {5, "Série", 3, Form::Text},
    {6, "Número", 6, Form::Number},
    {7, "Emitente", 1, Form::Text},
    {8, "Data de Emissão", 8, Form::Date},
    {9, "Data de Entrada e Saida de Produtos", 8, Form::Date},
    {10, "CNPJ ou CPF do Local de Saída", 14, Form::Number},
    {11, "Unidade da Federação do Local de Saída", 2, Form::Text},
    {12, "Inscrição Estadual do Local de Saída", 14, Form::InscEst},
    {13, "CNPJ ou CPF do Local de Recebimento/Entrega", 14, Form::Number},
    {14, "Unidade da Federação do Local de Recebimento/Entrega", 2, Form::Text},
    {15, "Inscrição Estadual do Local de Recebimento/Entrega", 14, Form::InscEst},
    {0, "Brancos", 5, Form::Filler},
};

// The parties' identifiers, the issuer, the dates, the three states and the three
// registrations, in this order; the place of receipt comes before the place of exit in
// the last two groups. Codes from -10 on are followed by three spaces.
constexpr Check k88DChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   CNPJ ou CPF do Local de Saída Inválido :: "_ansi, cnpj_cpf, 10},
    {"-3   CNPJ ou CPF do Local de Recebimento/Entrega Inválido :: "_ansi, cnpj_cpf, 13},
    {"-4   Emitente Inválido :: "_ansi, valid<Verifica_Emitente>, 7},
    {"-5   Data de Emissão Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 8},
    {"-6   Data de Entrada e Saida de Produtos Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 9},
    {"-7   Unidade da Federação do Remetente Inválida :: "_ansi, valid<Verifica_UF>, 3},
    {"-8   Unidade da Federação do Local de Recebimento/Entrega Inválida :: "_ansi, valid<Verifica_UF>, 14},
    {"-9   Unidade da Federação do Local de Saida Inválida :: "_ansi, valid<Verifica_UF>, 11},
    {"-10   Inscrição Estadual do Remetente Inválida :: "_ansi, checks::insc_est, 2, 3},
    {"-11   Inscrição Estadual do Local de Recebimento/Entrega Inválida :: "_ansi, checks::insc_est, 15, 14},
    {"-12   Inscrição Estadual do Local de Saída Inválida :: "_ansi, checks::insc_est, 12, 11},
};

constexpr Field k88EFields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual do remetente", 14, Form::InscEst},
    {3, "Campo Alfanumérico", 14, Form::Text},
    {4, "Código do Produto ou Serviço da tabela SEFAZ", 14, Form::Text},
    {0, "Brancos", 67, Form::Filler},
};

constexpr Check k88EChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-2   Inscrição Estadual do remetente Inválida :: "_ansi, insc_est_of_some_state, 2},
    {"-3   Código do Produto ou Serviço da tabela SEFAZ inválido :: "_ansi, valid<Verifica_Codigo_Sefaz>, 4},
};

}  // namespace

constexpr Layout Registro88C{"88C", k88CFields, k88CChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88D{"88D", k88DFields, k88DChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88E{"88E", k88EFields, k88EChecks, Counter::R88, nullptr, 126};
static_assert(well_formed(Registro88C));
static_assert(well_formed(Registro88D));
static_assert(well_formed(Registro88E));

}  // namespace esc::layouts

// Records 10 and 11: the taxpayer and the period at the head of the SINTEGRA file.
#include "format/format.hpp"
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Record 10 is the one record that leaves the taxpayer and the period in the session.
void store_taxpayer(Session& s, const Context& ctx, const std::string&) {
  // This runs only on an accepted record 10, after every check has passed. Other records take
  // these three values back through Source::TaxpayerCnpj, TaxpayerIe and TaxpayerUf.
  s.taxpayer_cnpj = ctx.field(1);
  s.taxpayer_ie = ctx.field(2);
  s.taxpayer_uf = ctx.field(5);
  // The Date form has already written the field as AAAAMMDD, which is what SintegraDatetoDateTime
  // reads here to set the period bounds.
  s.period_start = SintegraDatetoDateTime(ctx.field(7));
  s.period_end = SintegraDatetoDateTime(ctx.field(8));
  // A host-supplied write_date takes precedence; without one, the session's short-date format is
  // used.
  auto date = [&](double d) {
    return s.write_date != nullptr ? s.write_date(d) : FormatShortDate(d, s.short_date_format);
  };
  // Builds the period text that Quote::Period messages append after " Período: ". The " até " part
  // goes through _ansi like the message texts, while "de " stays plain.
  std::string text = "de " + date(s.period_start) + std::string(" até "_ansi) + date(s.period_end);
  // The text is capped at 255 characters, so a longer one loses its tail, starting from the end
  // date.
  if (text.size() > 255) text.resize(255);
  s.period_text = std::move(text);
}

// Eleven argument fields and no fillers: the widths add to 124, and the type makes 126.
constexpr Field k10Fields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {2, "Inscrição Estadual", 14, Form::InscEst},
    {3, "Nome do Contribuinte", 35, Form::Text},
    {4, "Município", 30, Form::Text},
    {5, "Unidade da Federação", 2, Form::Text},
    {6, "Fax", 10, Form::Number},
    {7, "Data Inicial", 8, Form::Date},
    {8, "Data Final", 8, Form::Date},
    {9, "Código de Convênio", 1, Form::Text},
    {10, "Código de Natureza da Operação", 1, Form::Text},
    {11, "Código da Finalidade do Arquivo Magnético", 1, Form::Text},
};

// The dates are validated before their order (-3). The UF (-7) is checked before the registration
// (-8), which reads it as `other`. Check -15 comes last, so a second record 10 with bad data
// reports that data's error rather than the repeat.
constexpr Check k10Checks[] = {
    {"-1   Data Inicial Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 7},
    {"-2   Data Final Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 8},
    {.text = "-3   Data Final deve ser maior que Data Inicial"_ansi,
     .test = date_not_before, .field = 8, .other = 7, .quote = Quote::None},
    {"-6   CGC/MF ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
    {"-7   Unidade da Federação Inválida :: "_ansi, valid<Verifica_UF>, 5},
    {"-8   Inscrição Estadual Inválida :: "_ansi, insc_est, 2, 5},
    {.text = "-9   Nome do Contribuinte Inválido :: Preenchimento Obrigatório"_ansi,
     .test = filled, .field = 3, .quote = Quote::None},
    {.text = "-10  Município Inválido :: Preenchimento Obrigatório"_ansi,
     .test = filled, .field = 4, .quote = Quote::None},
    {"-12  Código de Convênio Inválido :: "_ansi, valid<Verifica_Convenio>, 9},
    {"-13  Código de Natureza da Operação Inválido :: "_ansi, valid<Verifica_Operacao>, 10},
    {"-14  Código da Finalidade do Arquivo Magnético Inválido :: "_ansi, valid<Verifica_Finalidade>, 11},
    {.text = "-15  Só deve haver 1(um) Registro10 no arquivo do Sintegra :: Função Registro10 chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

constexpr Field k11Fields[] = {
    {1, "Logradouro", 34, Form::Text},
    {2, "Número", 5, Form::Number},
    {3, "Complemento", 22, Form::Text},
    {4, "Bairro", 15, Form::Text},
    {5, "CEP", 8, Form::Number},
    {6, "Nome do Contato", 28, Form::Text},
    {7, "Telefone", 12, Form::Number},
};

// Check -2 passes when either Complemento (field 3) or Número (field 2) is given. Check -3 comes
// last, like record 10's -15.
constexpr Check k11Checks[] = {
    {"-1   CEP Inválido :: "_ansi, valid<Verifica_CEP>, 5},
    {.text = "-2   Complemento ou Número Inválido  :: Pelo menos 1 dos campos deve ser preenchido"_ansi,
     .test = filled_or_nonzero, .field = 3, .other = 2, .quote = Quote::None},
    {.text = "-3   Só deve haver 1(um) Registro11 no arquivo do Sintegra :: Função Registro11 chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

}  // namespace

// The only layout in this group with an acceptance effect: store_taxpayer fills in the taxpayer
// and period that other records read from the session.
constexpr Layout Registro10{"10", k10Fields, k10Checks, Counter::R10, store_taxpayer, 126};
constexpr Layout Registro11{"11", k11Fields, k11Checks, Counter::R11, nullptr, 126};
static_assert(well_formed(Registro10));
static_assert(well_formed(Registro11));

}  // namespace esc::layouts

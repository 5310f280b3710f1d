// Type-88 statements about the taxpayer as a whole: no movement of entries or exits
// (88SME, 88SMS: a text of the host; 88M: the fixed text) and the closing of the
// registration (88ENCERRAMENTO). Except in 88M the taxpayer's CNPJ and, in the _MS forms
// and the closing, its state registration come from the accepted record 10; the host's
// arguments in their places are ignored. The registration is written as digits only.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/identifiers.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

constexpr Field kTaxpayerCnpj{1, "CNPJ", 14, Form::Number, {}, Source::TaxpayerCnpj};
constexpr Field kTaxpayerIe{2, "Inscrição Estadual", 14, Form::Number, {}, Source::TaxpayerIe};

constexpr Field kNoMovementFields[] = {
    kTaxpayerCnpj,
    {2, "Texto", 34, Form::Text},
    {0, "Brancos", 73, Form::Filler},
};

constexpr Field kNoMovementWithIeFields[] = {
    kTaxpayerCnpj,
    kTaxpayerIe,
    {3, "Texto", 34, Form::Text},
    {0, "Brancos", 59, Form::Filler},
};

constexpr Check kNoMovementChecks[] = {
    {"-1   CGC/MF ou CPF Inválido :: "_ansi, taxpayer_cnpj_or_cpf, 1},
};

constexpr Field k88MFields[] = {
    {1, "CNPJ ou CPF", 14, Form::Number},
    {.arg = 0, .name = "Texto", .width = 34, .form = Form::Literal,
     .word = "Sem Movimento de Entradas / Saídas"_ansi},
    {0, "Brancos", 75, Form::Filler},
};

constexpr Check k88MChecks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 1},
};

constexpr Field k88EncerramentoFields[] = {
    kTaxpayerCnpj,
    kTaxpayerIe,
    {3, "Texto", 35, Form::Text},
    {4, "Número", 8, Form::Number},  // eight digits, not read as a date
    {5, "Data da Baixa", 8, Form::Date},
    {6, "Data do Protocolo de Baixa na Agência Fazendária", 8, Form::Date},
    {0, "Brancos", 25, Form::Filler},
};

constexpr Check k88EncerramentoChecks[] = {
    {"-1   Data da Baixa Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 5},
    {"-2   Data do Protocolo de Baixa na Agência Fazendária Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 6},
    {"-3   CGC/MF ou CPF Inválido :: "_ansi, taxpayer_cnpj_or_cpf, 1},
};

}  // namespace

constexpr Layout Registro88SME_MG{"88SME", kNoMovementFields, kNoMovementChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88SME_MS{"88SME", kNoMovementWithIeFields, kNoMovementChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88SMS_MG{"88SMS", kNoMovementFields, kNoMovementChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88SMS_MS{"88SMS", kNoMovementWithIeFields, kNoMovementChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88M{"88M", k88MFields, k88MChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88ENCERRAMENTO{"88ENCERRAMENTO", k88EncerramentoFields, k88EncerramentoChecks,
                                        Counter::R88, nullptr, 126};
static_assert(well_formed(Registro88SME_MG));
static_assert(well_formed(Registro88SME_MS));
static_assert(well_formed(Registro88SMS_MG));
static_assert(well_formed(Registro88SMS_MS));
static_assert(well_formed(Registro88M));
static_assert(well_formed(Registro88ENCERRAMENTO));

}  // namespace esc::layouts

// Type-88 records about fiscal printers and the people behind the bookkeeping: documents
// of a fiscal printer (88ECF, 88CF), technical interventions (88IT), returns and exchanges
// of goods sold with a fiscal receipt (88DV), the accountant (88EC) and the software
// company (88SOFTWARE, whose line type is "88SF" like the invoice record's). None reads
// record 10.
#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"
#include "validate/identifiers.hpp"
#include "validate/reference_codes.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Given as the word of one_of in 88EC and 88SOFTWARE, as "IT" and "NS" are in 88IT. The
// one-character indicator passes only as one of the word's characters, 0 or 1.
constexpr std::string_view kChanged = "01";  // registration unchanged, changed

// Record 88ECF: nine fields from arguments 1 to 9, then, with arg 0, an eleven-column Literal
// whose word is eleven zeros. The widths add up to 80; with the five characters of "88ECF" they
// make the 85 given to its layout.
constexpr Field k88ECFFields[] = {
    {1, "CNPJ ou CPF do remetente", 14, Form::Number},
    {2, "Código de Modelo de Documento Fiscal", 2, Form::Number},
    {3, "Campo Alfanumérico", 3, Form::Text},
    {4, "Número da Nota Fiscal", 6, Form::Number},
    {5, "CFOP", 4, Form::Number},
    {6, "Campo Numérico", 3, Form::Number},
    {7, "Campo Numérico", 3, Form::Number},
    {8, "Campo Alfanumérico", 14, Form::Text},
    {9, "Campo Alfanumérico", 20, Form::Text},
    {.arg = 0, .name = "Zeros", .width = 11, .form = Form::Literal, .word = "00000000000"},
};

// Model 02 passes here, unlike in the invoice records.
constexpr Check k88ECFChecks[] = {
    {"-1   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 2},
    {"-2   CNPJ ou CPF do remetente Inválido :: "_ansi, cnpj_cpf, 1},
    {"-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: "_ansi, valid_in_session<Verifica_CFOP>, 5},
    {"-4   Número da Nota Fiscal Inválido :: "_ansi, nonzero, 4},
};

// Record 88CF: nine argument fields and a 36-column filler, 122 columns that make 126 with "88CF".
constexpr Field k88CFFields[] = {
    {1, "Data de Emissão/Recebimento", 8, Form::Date},
    {2, "Campo Alfanumérico", 20, Form::Text},
    // Left-aligned text, so that models such as 2D keep their letter.
    {3, "Código de Modelo de Documento Fiscal", 2, Form::Text},
    {4, "Campo Numérico", 6, Form::Number},
    {5, "Campo Numérico", 6, Form::Number},
    {6, "Campo Numérico", 14, Form::Number},
    amount(7, "Valor", 13, kUnsettled),
    amount(8, "Valor", 13, kUnsettled),
    {9, "Campo Alfanumérico", 4, Form::Text},
    {0, "Brancos", 36, Form::Filler},
};

// Only the date of field 1 and the model of field 3 are checked; the counts, amounts and texts
// pass as given.
constexpr Check k88CFChecks[] = {
    {"-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {"-2   Código de Modelo de Documento Fiscal Inválido :: "_ansi, valid<Verifica_Modelo>, 3},
};

// Record 88IT: the intervention date, two one-character indicators and a one-digit reason among
// counts and texts, with a 29-column filler. That is 122 columns, 126 with "88IT".
constexpr Field k88ITFields[] = {
    {1, "Campo Alfanumérico", 20, Form::Text},
    {2, "Campo Numérico", 3, Form::Number},
    {3, "Campo Alfanumérico", 5, Form::Text},
    {4, "Campo Numérico", 16, Form::Number},
    {5, "Campo Numérico", 6, Form::Number},
    {6, "Data de Intervenção", 8, Form::Date},
    {7, "Indicador de Início ou Término de Intervenção Técnica", 1, Form::Text},
    {8, "Indicador de Perda de Dados da Memória de Trabalho", 1, Form::Text},
    {9, "Motivo de Intervenção Técnica", 1, Form::Number},
    {10, "Campo Numérico", 16, Form::Number},
    {11, "Campo Numérico", 16, Form::Number},
    {0, "Brancos", 29, Form::Filler},
};

constexpr Check k88ITChecks[] = {
    {"-1   Motivo de Intervenção Técnica Inválido :: "_ansi, valid<Verifica_Motivo_Intervencao>, 9},
    {.text = "-2   Indicador de Início ou Término de Intervenção Técnica Inválido :: "_ansi, .test = one_of,
     .field = 7, .word = "IT"},
    {.text = "-3   Indicador de Perda de Dados da Memória de Trabalho Inválido :: "_ansi, .test = one_of,
     .field = 8, .word = "NS"},
    {"-4   Data de Intervenção Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 6},
};

// Record 88DV: three dates, at arguments 1, 5 and 10, and four amounts. It has 145 columns and no
// filler, 149 with "88DV", the longest line in this group.
constexpr Field k88DVFields[] = {
    {1, "Data de emissão da Nota Fiscal global diária", 8, Form::Date},
    {2, "Campo Alfanumérico", 3, Form::Text},
    {3, "Campo Numérico", 6, Form::Number},
    {4, "Campo Numérico", 6, Form::Number},
    {5, "Data de emissão do Cupom Fiscal de venda do produto devolvido ou trocado", 8, Form::Date},
    {6, "Campo Numérico", 3, Form::Number},
    {7, "Campo Alfanumérico", 14, Form::Text},
    amount(8, "Valor", 13, kUnsettled),
    {9, "Campo Numérico", 6, Form::Number},
    {10, "Data de emissão do Relatório Gerencial de Devolução/Troca", 8, Form::Date},
    {11, "Campo Alfanumérico", 20, Form::Text},
    {12, "Nº do CNPJ/CPF do responsável pela devolução/troca", 14, Form::Number},
    amount(13, "Valor", 12, kUnsettled),
    amount(14, "Valor", 12, kUnsettled),
    amount(15, "Valor", 12, kUnsettled),
};

// The responsible person's CPF is read from the value as passed, as in records 50 to 53.
constexpr Check k88DVChecks[] = {
    {"-1   Data de emissão da Nota Fiscal global diária Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 1},
    {"-2   Data de emissão do Cupom Fiscal de venda do produto devolvido ou trocado Inválida (AAAAMMDD) :: "_ansi,
     sintegra_date, 5},
    {"-3   Data de emissão do Relatório Gerencial de Devolução/Troca Inválida (AAAAMMDD) :: "_ansi, sintegra_date, 10},
    {"-4   Nº do CNPJ/CPF do responsável pela devolução/troca Inválido :: "_ansi, cnpj_cpf, 12},
};

// Record 88EC: an eleven-digit CPF among texts and a count, ending in the one-digit indicator.
// That is 122 columns, 126 with "88EC".
constexpr Field k88ECFields[] = {
    {1, "Campo Alfanumérico", 39, Form::Text},
    {2, "CPF do Contabilista", 11, Form::Number},
    {3, "Campo Alfanumérico", 10, Form::Text},
    {4, "Campo Numérico", 11, Form::Number},
    {5, "Campo Alfanumérico", 50, Form::Text},
    {6, "Indicador de Alteração de Cadastro do Contabilista", 1, Form::Number},
};

// Only the CPF and the indicator are checked; the texts and the count in fields 1, 3, 4 and 5 pass
// as given.
constexpr Check k88ECChecks[] = {
    {"-1   CGC/MF ou CPF Inválido :: "_ansi, valid<Verifica_CPF>, 2},
    {.text = "-2   Indicador de Alteração de Cadastro do Contabilista Inválido :: "_ansi, .test = one_of,
     .field = 6, .word = kChanged},
};

// Record 88SOFTWARE: the shape of 88EC, with 35 text columns first. A fourteen-digit CNPJ and an
// eleven-digit CPF take the places of 88EC's CPF and ten-column text, leaving 122 columns, 126
// with its type.
constexpr Field k88SoftwareFields[] = {
    {1, "Campo Alfanumérico", 35, Form::Text},
    {2, "CNPJ da Empresa", 14, Form::Number},
    {3, "CPF do técnico", 11, Form::Number},
    {4, "Campo Numérico", 11, Form::Number},
    {5, "Campo Alfanumérico", 50, Form::Text},
    {6, "Indicador de Alteração de Cadastro da Empresa", 1, Form::Number},
};

// The company is identified by CNPJ only; the technician by CPF.
constexpr Check k88SoftwareChecks[] = {
    {"-1   CPF do técnico Inválido :: "_ansi, valid<Verifica_CPF>, 3},
    {"-2   CGC/MF ou CPF Inválido :: "_ansi, valid<Verifica_CNPJ>, 2},
    {.text = "-3   Indicador de Alteração de Cadastro da Empresa Inválido :: "_ansi, .test = one_of,
     .field = 6, .word = kChanged},
};

}  // namespace

// Each layout takes its line type, its field and check tables and the counter R88. Its length
// equals the type's characters plus the field widths.
constexpr Layout Registro88ECF{"88ECF", k88ECFFields, k88ECFChecks, Counter::R88, nullptr, 85};
constexpr Layout Registro88CF{"88CF", k88CFFields, k88CFChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88IT{"88IT", k88ITFields, k88ITChecks, Counter::R88, nullptr, 126};
constexpr Layout Registro88DV{"88DV", k88DVFields, k88DVChecks, Counter::R88, nullptr, 149};
constexpr Layout Registro88EC{"88EC", k88ECFields, k88ECChecks, Counter::R88, nullptr, 126};
// The line type "88SF" is Registro88SF's as well; the two differ in length, 126 here against 128
// there.
constexpr Layout Registro88SOFTWARE{"88SF", k88SoftwareFields, k88SoftwareChecks, Counter::R88, nullptr, 126};
// Each assertion evaluates well_formed at compile time, so a layout it rejects stops the build.
static_assert(well_formed(Registro88ECF));
static_assert(well_formed(Registro88CF));
static_assert(well_formed(Registro88IT));
static_assert(well_formed(Registro88DV));
static_assert(well_formed(Registro88EC));
static_assert(well_formed(Registro88SOFTWARE));

}  // namespace esc::layouts

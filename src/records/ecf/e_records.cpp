// Records E00 to E21 of the fiscal-printer electronic file. E00 starts the session's
// E-record line list; every later E line joins it, and without it is refused.
#include <array>
#include <cstddef>

#include "records/checks.hpp"
#include "records/layouts.hpp"
#include "validate/code_lists.hpp"

namespace esc::layouts {

namespace {

using namespace checks;

// Runs only after every check of E00 has passed and its counter has been raised, so once an E00 is
// accepted every later E00 of the session fails first_of_file and never reaches here; the list is
// created once. The E00 line itself is its first entry, so RegistroEAD's digest covers it.
void start_e_file(Session& s, const Context&, const std::string& line) {
  s.e_file.emplace();
  s.e_file->append(line);
}

// The e_file_open row in front of every check list has made sure the list exists.
void append_to_e_file(Session& s, const Context&, const std::string& line) {
  // That row must stay first in each list: a row answering Accept ends the check loop, and one
  // placed before it could end the loop before the list is tested.
  s.e_file->append(line);
}

// The printer, from E02 on.
constexpr std::array<Field, 3> kPrinter = {{
    {1, "Número de Fabricação", 20, Form::Text},
    {2, "MF Adicional", 1, Form::Text},
    {3, "Modelo do ECF", 20, Form::Text},
}};

// The printer and its user, at the head of every document record.
constexpr auto kDocument = join(kPrinter, {
    {4, "Número do Usuário", 2, Form::Number},
});

// E00 does not join kPrinter: its third field is the user number, where the later records place
// the ECF model. The first number of each field is the host argument it takes, counted from one,
// and its width sets its columns.
constexpr Field kE00Fields[] = {
    {1, "Número de Fabricação", 20, Form::Text},
    {2, "MF Adicional", 1, Form::Text},
    {3, "Número do Usuário", 2, Form::Number},
    {4, "Tipo do ECF", 7, Form::Text},
    {5, "Marca do ECF", 20, Form::Text},
    {6, "Modelo do ECF", 20, Form::Text},
    {7, "COO", 6, Form::Number},
    {8, "Número do Aplicativo", 2, Form::Number},
    {9, "CNPJ ou CPF", 14, Form::Number},
    {10, "Inscrição Estadual", 14, Form::InscEst},
    {11, "Inscrição Municipal", 14, Form::Number},
    {12, "Nome do Desenvolvedor", 40, Form::Text},
    {13, "Nome do Aplicativo", 40, Form::Text},
    {14, "Versão do Aplicativo", 10, Form::Text},
    {15, "Primeira Linha", 42, Form::Text},
    {16, "Segunda Linha", 42, Form::Text},
};

// The designated rows set Quote::None, so their text stands alone with no field value after it.
// first_of_file passes while Counter::E00 is zero; acceptance raises it, so after one E00 is
// accepted every further one fails here.
constexpr Check kE00Checks[] = {
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 9},
    {.text = "-2   Só deve haver 1(um) RegistroE00 no arquivo do Sintegra :: Função RegistroE00 chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

// Fields 7, 14 and 15 are dates: the host gives day, month and year digits and the engine writes
// them year first, then month, then day.
constexpr Field kE01Fields[] = {
    {1, "Número de Fabricação", 20, Form::Text},
    {2, "MF Adicional", 1, Form::Text},
    {3, "Tipo do ECF", 7, Form::Text},
    {4, "Marca do ECF", 20, Form::Text},
    {5, "Modelo do ECF", 20, Form::Text},
    {6, "Versão do Software Básico", 10, Form::Text},
    {7, "Data de Instalação do Software Básico", 8, Form::Date},
    {8, "Hora de Instalação do Software Básico", 6, Form::Number},
    {9, "Número Sequencial do ECF", 3, Form::Number},
    {10, "CNPJ do Usuário", 14, Form::Number},
    {11, "Comando de Geração", 3, Form::Text},
    {12, "CRZ Inicial", 6, Form::Number},
    {13, "CRZ Final", 6, Form::Number},
    {14, "Data Inicial", 8, Form::Date},
    {15, "Data Final", 8, Form::Date},
    {16, "Versão da Biblioteca", 8, Form::Text},
    {17, "Versão do Leiaute do Arquivo", 15, Form::Text},
};

// When several rows fail, the engine returns the last failing row's message unless a row stops the
// loop, so the order of rows decides which message a host sees.
constexpr Check kE01Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE01 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   Comando de Geração Inválido :: "_ansi, valid<Verifica_Comando_Geracao>, 11},
    {.text = "-2   Só deve haver 1(um) RegistroE01 no arquivo do Sintegra :: Função RegistroE01 chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

// E02 joins kPrinter rather than kDocument because its user number comes last, as field 12; its
// own fields number on from 4. The printer's 41 columns, these 228 and the three of the type make
// its 272.
constexpr auto kE02Fields = join(kPrinter, {
    {4, "CNPJ ou CPF", 14, Form::Number},
    {5, "Inscrição Estadual", 14, Form::InscEst},
    {6, "Nome do Usuário", 40, Form::Text},
    {7, "Endereço do Usuário", 120, Form::Text},
    {8, "Data do Cadastro", 8, Form::Date},
    {9, "Hora do Cadastro", 6, Form::Number},
    {10, "CRO", 6, Form::Number},
    amount(11, "Grande Total", 18),
    {12, "Número do Usuário", 2, Form::Number},
});

// Here cnpj_cpf reads field 4, the user's number; the CPF alternative needs exactly eleven digits
// in the value as passed.
constexpr Check kE02Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE02 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 4},
    {.text = "-2   Só deve haver 1(um) RegistroE02 no arquivo do Sintegra :: Função RegistroE02 chamada mais de 1(uma) vez"_ansi,
     .test = first_of_file, .quote = Quote::None},
};

// Document records join kDocument, so their own fields start at 5. E12: 3 for the type, 43 for the
// printer and user, 55 here, 101 in all.
constexpr auto kE12Fields = join(kDocument, {
    {5, "CRZ", 6, Form::Number},
    {6, "COO", 6, Form::Number},
    {7, "CRO", 6, Form::Number},
    {8, "Data do Movimento", 8, Form::Date},
    {9, "Data de Emissão", 8, Form::Date},
    {10, "Hora de Emissão", 6, Form::Number},
    amount(11, "Venda Bruta Diária", 14),
    {12, "Incidência de Desconto ISSQN", 1, Form::Text},
});

// No counter and no first_of_file row: an E12 may appear any number of times once E00 is accepted.
constexpr Check kE12Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE12 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   Incidência de Desconto ISSQN Inválido :: "_ansi, valid<Verifica_Desconto>, 12},
};

constexpr auto kE13Fields = join(kDocument, {
    {5, "CRZ", 6, Form::Number},
    {6, "Totalizador Parcial", 7, Form::Text},
    amount(7, "Valor Acumulado", 13),
});

// Only the E00 row: any E13 is accepted and appended once the list exists.
constexpr Check kE13Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE13 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
};

constexpr auto kE14Fields = join(kDocument, {
    {5, "CCF", 6, Form::Number},
    {6, "COO", 6, Form::Number},
    {7, "Data de Início da Emissão", 8, Form::Date},
    amount(8, "Subtotal", 14),
    amount(9, "Desconto sobre Subtotal", 13),
    {10, "Indicador do Tipo de Desconto sobre subtotal", 1, Form::Text},
    amount(11, "Acréscimo sobre Subtotal", 13),
    {12, "Indicador do Tipo de Acréscimo sobre subtotal", 1, Form::Text},
    amount(13, "Valor Total Líquido", 14),
    {14, "Indicador de Cancelamento", 1, Form::Text},
    amount(15, "Acréscimo Cancelado", 13),
    {16, "Ordem de Aplicação de Desconto e Acréscimo", 1, Form::Text},
    {17, "Nome do Adquirente", 40, Form::Text},
    {18, "CNPJ ou CPF", 14, Form::Number},
});

// Field 18 goes to cnpj_cpf like E00's field 9; rows -2 to -4 test one-character indicators
// against their validators.
constexpr Check kE14Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE14 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   CNPJ ou CPF Inválido :: "_ansi, cnpj_cpf, 18},
    {"-2   Indicador do Tipo de Desconto sobre subtotal Inválido :: "_ansi, valid<Verifica_Tipo_Desconto>, 10},
    {"-3   Indicador do Tipo de Acréscimo sobre subtotal Inválido :: "_ansi, valid<Verifica_Tipo_Acrescimo>, 12},
    {"-4   Indicador de Cancelamento Inválido :: "_ansi, valid<Verifica_Indicador_Cancelamento>, 14},
};

// Amounts of the E records carry two implied decimals. The quantities and the unit price
// of an item carry as many as its own fields 22 and 23 say, so the layout leaves them open.
constexpr auto kE15Fields = join(kDocument, {
    {5, "COO", 6, Form::Number},
    {6, "CCF", 6, Form::Number},
    {7, "Número do Item", 3, Form::Number},
    {8, "Código do Produto", 14, Form::Text},
    {9, "Descrição", 100, Form::Text},
    amount(10, "Quantidade", 7, kUnsettled),
    {11, "Unidade", 3, Form::Text},
    amount(12, "Valor Unitário", 8, kUnsettled),
    amount(13, "Desconto sobre Item", 8),
    amount(14, "Acréscimo sobre Item", 8),
    amount(15, "Valor Total Líquido", 14),
    {16, "Totalizador Parcial", 7, Form::Text},
    {17, "Indicador de Cancelamento", 1, Form::Text},
    amount(18, "Quantidade Cancelada", 7, kUnsettled),
    amount(19, "Valor Cancelado", 13),
    amount(20, "Acréscimo Cancelado", 13),
    {21, "Regra de Cálculo", 1, Form::Text},
    {22, "Casas Decimais da Quantidade", 1, Form::Number},
    {23, "Casas Decimais do Valor Unitário", 1, Form::Number},
});

// Rows -1 and -2 test the cancellation indicator (field 17) and the calculation rule (field 21).
constexpr Check kE15Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE15 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   Indicador de Cancelamento Inválido :: "_ansi, valid<Verifica_Indicador_Cancelamento>, 17},
    {"-2   Regra de Cálculo Inválida :: "_ansi, valid<Verifica_Regra_de_Calculo>, 21},
};

constexpr auto kE16Fields = join(kDocument, {
    {5, "COO", 6, Form::Number},
    {6, "GNF", 6, Form::Number},
    {7, "GRG", 6, Form::Number},
    {8, "CDC", 4, Form::Number},
    {9, "CRZ", 6, Form::Number},
    {10, "Denominação do documento fiscal", 2, Form::Text},
    {11, "Data Final de Emissão", 8, Form::Date},
    {12, "Hora Final de Emissão", 6, Form::Number},
});

// Field 10 reaches Verifica_Denominacao as formatted, two columns of text.
constexpr Check kE16Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE16 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   Denominação do documento fiscal Inválida :: "_ansi, valid<Verifica_Denominacao>, 10},
};

constexpr auto kE21Fields = join(kDocument, {
    {5, "COO", 6, Form::Number},
    {6, "CCF", 6, Form::Number},
    {7, "GNF", 6, Form::Number},
    {8, "Meio de Pagamento", 15, Form::Text},
    amount(9, "Valor Pago", 13),
    {10, "Indicador de Estorno", 1, Form::Text},
    amount(11, "Valor Estornado", 13),
});

// Only field 10, the reversal indicator, is tested beyond the E00 row.
constexpr Check kE21Checks[] = {
    {.text = "-99  RegistroE00 não informado :: Função RegistroE21 chamada antes da RegistroE00"_ansi,
     .test = e_file_open, .quote = Quote::None},
    {"-1   Indicador de Estorno Inválido :: "_ansi, valid<Verifica_Indicador_Estorno>, 10},
};

}  // namespace

// Arguments: type, fields, checks, counter, the hook run on acceptance, line length. The length is
// the type's three characters plus the field widths (E00: 3 + 294 = 297); build_in_place sizes the
// line to it and asserts that the fields end exactly there, so a width change must change it too.
constexpr Layout RegistroE00{"E00", kE00Fields, kE00Checks, Counter::E00, start_e_file, 297};
// E00, E01 and E02 keep counters, which first_of_file reads to allow one of each per session;
// every layout from E01 on appends its accepted line to the list E00 started.
constexpr Layout RegistroE01{"E01", kE01Fields, kE01Checks, Counter::E01, append_to_e_file, 166};
constexpr Layout RegistroE02{"E02", kE02Fields, kE02Checks, Counter::E02, append_to_e_file, 272};
// The remaining records have Counter::None, so the engine counts none of their lines.
constexpr Layout RegistroE12{"E12", kE12Fields, kE12Checks, Counter::None, append_to_e_file, 101};
constexpr Layout RegistroE13{"E13", kE13Fields, kE13Checks, Counter::None, append_to_e_file, 72};
constexpr Layout RegistroE14{"E14", kE14Fields, kE14Checks, Counter::None, append_to_e_file, 191};
constexpr Layout RegistroE15{"E15", kE15Fields, kE15Checks, Counter::None, append_to_e_file, 267};
constexpr Layout RegistroE16{"E16", kE16Fields, kE16Checks, Counter::None, append_to_e_file, 90};
constexpr Layout RegistroE21{"E21", kE21Fields, kE21Checks, Counter::None, append_to_e_file, 106};
// Each layout is tested by well_formed at compile time; a table edit that fails it stops the
// build.
static_assert(well_formed(RegistroE00));
static_assert(well_formed(RegistroE01));
static_assert(well_formed(RegistroE02));
static_assert(well_formed(RegistroE12));
static_assert(well_formed(RegistroE13));
static_assert(well_formed(RegistroE14));
static_assert(well_formed(RegistroE15));
static_assert(well_formed(RegistroE16));
static_assert(well_formed(RegistroE21));

}  // namespace esc::layouts

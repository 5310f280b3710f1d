/*
 * Tests six printer and registration records, 88ECF, 88CF, 88IT, 88DV, 88EC and 88SOFTWARE, none
 * of which read record 10. Each layout has base arguments that it accepts, and the whole-line test
 * compares the fixed-width text and its length, which differ between records. Further tests show
 * what the checks let through, such as empty fields filled with zeros, and how a CPF is taken
 * where a CNPJ is expected. The refusal table gives each message in full, with rows spoiling
 * several fields to fix the order of checks.
 */
#include <gtest/gtest.h>

#include "state88_first_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88CF;
using layouts::Registro88DV;
using layouts::Registro88EC;
using layouts::Registro88ECF;
using layouts::Registro88IT;
using layouts::Registro88SOFTWARE;

// Base 88ECF arguments: position 1 the sender's CNPJ, 2 the model, 4 the invoice number, 5 the
// CFOP.
std::vector<std::string> registro88ecf() {
  return {"11.222.333/0001-81", "02", "1", "123", "5102", "1", "2", "ABC", "DEF"};
}
std::vector<std::string> registro88cf() {
  return {"15012013", "ABC", "2D", "1", "2", "3", "100,00", "18,00", "X"};
}
// Base 88IT arguments: position 6 the intervention date, 7 the start or end indicator, 8 the
// data-loss indicator, 9 the reason.
std::vector<std::string> registro88it() {
  return {"FAB123", "1", "ABCDE", "123", "45", "15012013", "I", "N", "1", "10", "20"};
}
// Base 88DV arguments: positions 1, 5 and 10 are the three dates, 12 the CNPJ or CPF of the person
// responsible.
std::vector<std::string> registro88dv() {
  return {"15012013", "ECF", "1", "2", "14012013", "3", "PROD", "100,00", "4", "15012013", "TROCA",
          "11.222.333/0001-81", "10,00", "20,00", "30,00"};
}
// Base 88EC arguments: position 2 a CPF, written as eleven digits, and 6 the change indicator.
std::vector<std::string> registro88ec() {
  return {"JOSE DA SILVA", "111.444.777-35", "1SP123456", "123", "contato@exemplo.com.br", "0"};
}
// Base 88SOFTWARE arguments: position 2 the company's CNPJ, 3 the technician's CPF, 6 the change
// indicator.
std::vector<std::string> registro88software() {
  return {"SISTEMAS LTDA", "11.222.333/0001-81", "111.444.777-35", "123", "suporte@exemplo.com.br", "1"};
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// These records do not read record 10: each is built in a session without one.
TEST_F(RecordTest, PrinterAndRegistrationLinesAreBuiltWhole) {
  // No length field here: the lengths sit in a parallel array after the table.
  struct Whole {
    const Layout* layout;
    std::vector<std::string> args;
    std::string line;
  } const cases[] = {
      // Model 02 passes here; eleven zeros close the line.
      {&Registro88ECF, registro88ecf(),
       "88ECF" + std::string("11222333000181") + "02" + "1  " + "000123" + "5102" + "001" + "002" +
           "ABC" + spaces(11) + "DEF" + spaces(17) + "00000000000"},
      {&Registro88CF, registro88cf(),
       "88CF" + std::string("20130115") + "ABC" + spaces(17) + "2D" + "000001" + "000002" + "00000000000003" +
           "0000000010000" + "0000000001800" + "X   " + spaces(36)},
      {&Registro88IT, registro88it(),
       "88IT" + std::string("FAB123") + spaces(14) + "001" + "ABCDE" + "0000000000000123" + "000045" +
           "20130115" + "I" + "N" + "1" + "0000000000000010" + "0000000000000020" + spaces(29)},
      {&Registro88DV, registro88dv(),
       "88DV" + std::string("20130115") + "ECF" + "000001" + "000002" + "20130114" + "003" + "PROD" + spaces(10) +
           "0000000010000" + "000004" + "20130115" + "TROCA" + spaces(15) + "11222333000181" + "000000001000" +
           "000000002000" + "000000003000"},
      {&Registro88EC, registro88ec(),
       "88EC" + std::string("JOSE DA SILVA") + spaces(26) + "11144477735" + "1SP123456 " + "00000000123" +
           "contato@exemplo.com.br" + spaces(28) + "0"},
      // The software company's line type is that of the invoice record 88SF.
      {&Registro88SOFTWARE, registro88software(),
       "88SF" + std::string("SISTEMAS LTDA") + spaces(22) + "11222333000181" + "11144477735" + "00000000123" +
           "suporte@exemplo.com.br" + spaces(28) + "1"},
  };
  // Indexed with the cases above, so a new row needs its length at the same place; 88ECF is the
  // shortest line at 85 and 88DV the longest at 149.
  const std::size_t lengths[] = {85, 126, 126, 149, 126, 126};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Built b = run(*cases[i].layout, cases[i].args);
    ASSERT_TRUE(b.accepted) << cases[i].layout->type << ": " << b.text;
    EXPECT_EQ(b.text, cases[i].line);
    EXPECT_EQ(b.text.size(), lengths[i]) << cases[i].layout->type;
  }
  // One count per accepted line, six in all.
  EXPECT_EQ(s.count(Counter::R88), 6);
}

TEST_F(RecordTest, PrinterRecordsAcceptWhatTheirChecksLeave) {
  // An empty sender becomes fourteen zeros, a CNPJ that passes.
  EXPECT_TRUE(run(Registro88ECF, with(registro88ecf(), 1, "")).accepted);
  // An empty indicator becomes 0.
  EXPECT_EQ(run(Registro88EC, with(registro88ec(), 6, "")).text.back(), '0');
  // An empty company indicator is accepted too.
  EXPECT_TRUE(run(Registro88SOFTWARE, with(registro88software(), 6, "")).accepted);
  EXPECT_TRUE(run(Registro88IT, with(with(registro88it(), 7, "T"), 8, "S")).accepted);
  EXPECT_EQ(s.count(Counter::R88), 4);
}

// The responsible person may be identified by an eleven-digit CPF, written zero-filled.
TEST_F(RecordTest, ReturnOfGoodsTakesACpfOfElevenDigits) {
  Built b = run(Registro88DV, with(registro88dv(), 12, "111.444.777-35"));
  ASSERT_TRUE(b.accepted) << b.text;
  // Offset 99 is where the responsible person's field starts in the 88DV line; the eleven CPF
  // digits are zero-filled to the field's fourteen.
  EXPECT_EQ(b.text.substr(99, 14), "00011144477735");
  // Twelve digits whose first eleven make a CPF are no CPF.
  EXPECT_EQ(run(Registro88DV, with(registro88dv(), 12, "111444777350")).text,
            ansi("-4   Nº do CNPJ/CPF do responsável pela devolução/troca Inválido :: 00111444777350"));
}

class PrinterRefusals : public Refusals {};
TEST_P(PrinterRefusals, AreGivenInFull) { expect_refused(); }

// Each helper copies a base list with one position replaced, for the rows below.
auto ecf = [](std::size_t n, std::string v) { return with(registro88ecf(), n, std::move(v)); };
auto cf = [](std::size_t n, std::string v) { return with(registro88cf(), n, std::move(v)); };
auto it = [](std::size_t n, std::string v) { return with(registro88it(), n, std::move(v)); };
auto dv = [](std::size_t n, std::string v) { return with(registro88dv(), n, std::move(v)); };
auto ec = [](std::size_t n, std::string v) { return with(registro88ec(), n, std::move(v)); };
auto sw = [](std::size_t n, std::string v) { return with(registro88software(), n, std::move(v)); };

// In 88EC the CPF in the message keeps eleven digits, while 88SOFTWARE zero-fills its company
// field to fourteen before refusing a CPF there. The technician's CPF is checked before the
// company, and ec_cpf also spoils the indicator yet still gets -1.
INSTANTIATE_TEST_SUITE_P(
    Each, PrinterRefusals,
    ::testing::Values(
        Refusal{"ecf_model_before_cnpj", &Registro88ECF, with(ecf(2, "05"), 1, "1"),
                "-1   Código de Modelo de Documento Fiscal Inválido :: 05"},
        Refusal{"ecf_cnpj", &Registro88ECF, ecf(1, "11.222.333/0001-00"),
                "-2   CNPJ ou CPF do remetente Inválido :: 11222333000100"},
        Refusal{"ecf_cfop_before_number", &Registro88ECF, with(ecf(5, "5999"), 4, "0"),
                "-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"ecf_number", &Registro88ECF, ecf(4, "0"), "-4   Número da Nota Fiscal Inválido :: 000000"},
        Refusal{"cf_date_before_model", &Registro88CF, with(cf(1, "30022013"), 3, "99"),
                "-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20130230"},
        // A model given as one digit is the digit and a space, no model code.
        Refusal{"cf_model", &Registro88CF, cf(3, "2"), "-2   Código de Modelo de Documento Fiscal Inválido :: 2 "},
        // Every field wrong: the reason is named.
        Refusal{"it_reason_first", &Registro88IT, with(with(with(it(9, "9"), 7, "X"), 8, "X"), 6, "00000000"),
                "-1   Motivo de Intervenção Técnica Inválido :: 9"},
        Refusal{"it_start_or_end", &Registro88IT, it(7, "i"),
                "-2   Indicador de Início ou Término de Intervenção Técnica Inválido :: i"},
        Refusal{"it_data_loss", &Registro88IT, it(8, "s"),
                "-3   Indicador de Perda de Dados da Memória de Trabalho Inválido :: s"},
        Refusal{"it_date", &Registro88IT, with(with(it(7, "T"), 8, "N"), 6, "29022013"),
                "-4   Data de Intervenção Inválida (AAAAMMDD) :: 20130229"},
        Refusal{"dv_invoice_date", &Registro88DV, with(dv(1, "32012013"), 5, "32012013"),
                "-1   Data de emissão da Nota Fiscal global diária Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"dv_receipt_date", &Registro88DV, with(dv(5, "32012013"), 10, "32012013"),
                "-2   Data de emissão do Cupom Fiscal de venda do produto devolvido ou trocado Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"dv_report_date", &Registro88DV, with(dv(10, "32012013"), 12, "1"),
                "-3   Data de emissão do Relatório Gerencial de Devolução/Troca Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"dv_cnpj", &Registro88DV, dv(12, "11222333000100"),
                "-4   Nº do CNPJ/CPF do responsável pela devolução/troca Inválido :: 11222333000100"},
        Refusal{"ec_cpf", &Registro88EC, with(ec(2, "111.444.777-36"), 6, "2"),
                "-1   CGC/MF ou CPF Inválido :: 11144477736"},
        Refusal{"ec_indicator", &Registro88EC, ec(6, "2"),
                "-2   Indicador de Alteração de Cadastro do Contabilista Inválido :: 2"},
        Refusal{"software_technician_first", &Registro88SOFTWARE, with(sw(3, "111.444.777-36"), 2, "1"),
                "-1   CPF do técnico Inválido :: 11144477736"},
        // The company is a CNPJ: a valid CPF is refused.
        Refusal{"software_cpf_as_company", &Registro88SOFTWARE, sw(2, "111.444.777-35"),
                "-2   CGC/MF ou CPF Inválido :: 00011144477735"},
        Refusal{"software_indicator", &Registro88SOFTWARE, sw(6, "2"),
                "-3   Indicador de Alteração de Cadastro da Empresa Inválido :: 2"}),
    refusal_name);

}  // namespace
}  // namespace esc::testing

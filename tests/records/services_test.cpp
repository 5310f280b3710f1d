/*
 * Checks the service-invoice records 76 and 77. A valid argument list builds a full 126-character
 * line, and each bad argument gives one complete message through RecordMessageTest, which also
 * expects a zero counter. The tests also show that both records write the ten-digit invoice number
 * the same way. Record 76's period check depends on record 10 and on the invoice's situation,
 * while record 77's does not.
 */
#include <gtest/gtest.h>

#include "records_70_86_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro76;
using layouts::Registro77;

// Seventeen arguments. The punctuated CNPJ and registration lose their punctuation, the date is
// written as aaaammdd, and argument 17 is the situation.
std::vector<std::string> registro76() {
  return {"11.222.333/0001-81", "110.042.490.114", "22", "U", "", "3000000000", "5102", "1",
          "15012013", "SP", "89,90", "89,90", "22,47", "0", "0", "25", "N"};
}
// Sixteen arguments; the empty argument 15 is a second CNPJ, written as fourteen zeros.
std::vector<std::string> registro77() {
  return {"11.222.333/0001-81", "22", "U", "", "3000000000", "5102", "1", "1", "PLANO100",
          "1,000", "89,90", "0", "89,90", "25", "", "1133334444"};
}

TEST_F(RecordTest, ServiceLinesAreBuiltWhole) {
  open_period();
  Built b76 = run(Registro76, registro76());
  ASSERT_TRUE(b76.accepted) << b76.text;
  // The registration is text padded to fourteen, and the values with commas become zero-filled
  // cents, so 89,90 gives 0000000008990.
  EXPECT_EQ(b76.text, std::string("76") + "11222333000181" + "110042490114  " + "22" + "U " + "  " +
                          "3000000000" + "5102" + "1" + "20130115" + "SP" + "0000000008990" +
                          "0000000008990" + "000000002247" + "000000000000" + "000000000000" +
                          "25" + "N");
  Built b77 = run(Registro77, registro77());
  ASSERT_TRUE(b77.accepted) << b77.text;
  EXPECT_EQ(b77.text, std::string("77") + "11222333000181" + "22" + "U " + "  " + "3000000000" +
                          "5102" + "1" + "001" + "PLANO100   " + "0000000001000" + "000000008990" +
                          "000000000000" + "000000008990" + "25" + "00000000000000" + "1133334444");
  EXPECT_EQ(b76.text.size(), 126u);
  EXPECT_EQ(b77.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R76), 1);
  EXPECT_EQ(s.count(Counter::R77), 1);
}

class ServiceMessages : public RecordMessageTest {};
TEST_P(ServiceMessages, AreGivenInFull) { expect_message(); }

// Each lambda changes one argument of a fresh valid list, counting arguments from 1.
auto r76 = [](std::size_t n, std::string v) { return with(registro76(), n, std::move(v)); };
auto r77 = [](std::size_t n, std::string v) { return with(registro77(), n, std::move(v)); };

// Where two arguments are wrong, the case shows which check wins: revenue before period, period
// before CFOP, and record 77's taker CNPJ before its operator's. The record 77 model is
// zero-filled, so 5 becomes 05, and an empty revenue is shown as 0.
INSTANTIATE_TEST_SUITE_P(
    Each, ServiceMessages,
    ::testing::Values(
        RecordMessage{"r76_situation", &Registro76, r76(17, "C"),
                      "-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: C"},
        RecordMessage{"r76_date", &Registro76, r76(9, "15132013"),
                      "-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20131315"},
        RecordMessage{"r76_cnpj", &Registro76, r76(1, "111.444.777-36"),
                      "-2   CNPJ ou CPF Inválido :: 00011144477736"},
        RecordMessage{"r76_ie", &Registro76, r76(2, "110042491114"),
                      "-3   Inscrição Estadual do Tomador Inválida :: 110042491114  "},
        RecordMessage{"r76_uf", &Registro76, with(r76(10, "BR"), 2, "ISENTO"),
                      "-4   Unidade da Federação do Tomador Inválida :: BR"},
        RecordMessage{"r76_model", &Registro76, r76(3, "23"),
                      "-5   Código de Modelo de Documento Fiscal Inválido :: 23"},
        RecordMessage{"r76_number", &Registro76, r76(6, "0"),
                      "-6   Número da Nota Fiscal Inválido :: 0000000000"},
        RecordMessage{"r76_revenue_before_period", &Registro76, with(r76(8, ""), 9, "01022013"),
                      "-8   Código da Identificação do Tipo de Receita Inválida :: 0"},
        RecordMessage{"r76_period_before_cfop", &Registro76, with(r76(9, "31122012"), 7, "5999"),
                      "-9   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + outside_january("20121231")},
        RecordMessage{"r76_cfop", &Registro76, r76(7, "6102"),
                      "-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 6102"},
        RecordMessage{"r77_taker_cnpj_first", &Registro77, with(r77(1, "1"), 15, "2"),
                      "-1   CNPJ ou CPF Inválido :: 00000000000001"},
        RecordMessage{"r77_operator_cnpj", &Registro77, r77(15, "11222333000100"),
                      "-2   CNPJ ou CPF Inválido :: 11222333000100"},
        RecordMessage{"r77_model", &Registro77, r77(2, "5"),
                      "-3   Código de Modelo de Documento Fiscal Inválido :: 05"},
        RecordMessage{"r77_number", &Registro77, r77(5, "0000000000"),
                      "-4   Número da Nota Fiscal Inválido :: 0000000000"},
        RecordMessage{"r77_revenue", &Registro77, r77(7, "3"),
                      "-5   Código da Identificação do Tipo de Receita Inválida :: 3"},
        RecordMessage{"r77_item", &Registro77, r77(8, "0"),
                      "-6   Número de Ordem do Item na Nota Fiscal Inválido :: 000"},
        RecordMessage{"r77_cfop", &Registro77, r77(6, "5303"),
                      "-7   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5303"}),
    message_case_name);

TEST_F(RecordTest, ServiceInvoiceNumbersHaveTenDigits) {
  open_period();
  // 2147483648 is above a signed 32-bit integer and 9999999999 fills all ten digits; both must be
  // accepted.
  for (const char* number : {"1", "2147483648", "9999999999"}) {
    Built b76 = run(Registro76, with(registro76(), 6, number));
    ASSERT_TRUE(b76.accepted) << number << ": " << b76.text;
    Built b77 = run(Registro77, with(registro77(), 5, number));
    ASSERT_TRUE(b77.accepted) << number << ": " << b77.text;
    // The number starts at column 36 in record 76 (2+14+14+2+2+2) and at column 22 in record 77
    // (2+14+2+2+2).
    EXPECT_EQ(b76.text.substr(36, 10), b77.text.substr(22, 10));
  }
  EXPECT_EQ(run(Registro76, with(registro76(), 6, "9999999999")).text.substr(36, 10), "9999999999");
}

TEST_F(RecordTest, ServicePeriodAndSituation) {
  // Record 77 does not depend on record 10; a normal record 76 does.
  EXPECT_TRUE(run(Registro77, registro77()).accepted);
  // Without record 10 the period is empty, so a normal record 76 fails with its period code, -9.
  EXPECT_EQ(run(Registro76, registro76()).text.substr(0, 5), "-9   ");
  // Another situation builds the line without any further check.
  EXPECT_TRUE(run(Registro76, with(with(with(registro76(), 17, "S"), 6, "0"), 8, "9")).accepted);
  // From here on the period is January 2013, with both ends accepted.
  open_period();
  EXPECT_TRUE(run(Registro76, with(registro76(), 9, "01012013")).accepted);
  EXPECT_TRUE(run(Registro76, with(registro76(), 9, "31012013")).accepted);
  EXPECT_EQ(run(Registro76, with(registro76(), 9, "01022013")).text.substr(0, 5), "-9   ");
  // The situation-S line from before the period plus the two in-period lines; the refused line
  // adds nothing.
  EXPECT_EQ(s.count(Counter::R76), 3);
}

TEST_F(RecordTest, ServiceItemNumberKeepsItsFirstDigits) {
  Built b = run(Registro77, with(registro77(), 8, "1000"));
  ASSERT_TRUE(b.accepted) << b.text;
  // The item starts at column 37 and takes three digits, so 1000 is cut to its first three, 100,
  // and not refused.
  EXPECT_EQ(b.text.substr(37, 3), "100");
}

}  // namespace
}  // namespace esc::testing

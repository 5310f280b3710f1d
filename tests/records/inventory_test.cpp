/*
 * Checks records 74 and 75: the whole lines for an inventory item and a product table entry, and
 * how the possession code decides whether the holder's CNPJ and registration must be filled. It
 * also covers one message per invalid field and how record 75 dates relate to the period. Record
 * 74 is accepted with no record 10 in force. Record 75 dates are compared with the January 2013
 * period that open_period sets.
 */
#include <gtest/gtest.h>

#include "records_70_86_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro74;
using layouts::Registro75;

// The taxpayer's own goods in its own hands: no holder.
std::vector<std::string> registro74() {
  // Possession code 1 leaves the holder's CNPJ and registration (arguments 6 and 7) empty.
  return {"31122012", "CHOC001", "1000,000", "150,00", "1", "", "", "SP"};
}
// Goods held by a third party (code 2) or held for one (code 3).
std::vector<std::string> held(const char* code) {
  // Arguments 6 and 7 hold a holder CNPJ and a registration that are valid for SP.
  return {"31122012", "CHOC001", "1000,000", "150,00", code,
          "07.351.962/0001-34", "647.381.200.112", "SP"};
}
std::vector<std::string> registro75() {
  // The dotted code "1806.31.10" is written without its dots.
  return {"01012013", "31012013", "CHOC001", "1806.31.10", "CHOCOLATE AO LEITE 100 G", "UN",
          "5,00", "18,00", "0,00", "0,00"};
}

TEST_F(RecordTest, InventoryLinesAreBuiltWhole) {
  open_period();
  Built own = run(Registro74, registro74());
  ASSERT_TRUE(own.accepted) << own.text;
  // "1000,000" has three decimals and becomes 1000000 in 13 digits, and "150,00" becomes 15000.
  // The empty CNPJ becomes 14 zeros and the empty registration 14 spaces. Then 45 spaces bring the
  // line to 126.
  EXPECT_EQ(own.text, std::string("74") + "20121231" + "CHOC001       " + "0000001000000" +
                          "0000000015000" + "1" + "00000000000000" + std::string(14, ' ') + "SP" +
                          std::string(45, ' '));
  Built b75 = run(Registro75, registro75());
  ASSERT_TRUE(b75.accepted) << b75.text;
  // The description is padded to 53 and the unit to 6. "5,00" becomes "00500" in five digits and
  // "18,00" becomes "1800" in four.
  EXPECT_EQ(b75.text, std::string("75") + "20130101" + "20130131" + "CHOC001       " + "18063110" +
                          "CHOCOLATE AO LEITE 100 G" + std::string(29, ' ') + "UN    " + "00500" +
                          "1800" + "00000" + "0000000000000");
  EXPECT_EQ(own.text.size(), 126u);
  EXPECT_EQ(b75.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R74), 1);
  EXPECT_EQ(s.count(Counter::R75), 1);
}

TEST_F(RecordTest, InventoryHolderFollowsThePossessionCode) {
  // No record 10: the inventory reads nothing of the period.
  for (const char* code : {"2", "3"}) {
    Built b = run(Registro74, held(code));
    ASSERT_TRUE(b.accepted) << code << ": " << b.text;
    // Offset 50 (2+8+14+13+13) is the possession code. The 31 characters are the code, the CNPJ
    // (14), the registration (14) and the state (2).
    EXPECT_EQ(b.text.substr(50, 31), std::string(code) + "07351962000134" + "647381200112  " + "SP");
    // An exempt holder is a holder with a registration.
    EXPECT_TRUE(run(Registro74, with(held(code), 7, "ISENTO")).accepted) << code;
  }
  // Two codes with two accepted runs each make four.
  EXPECT_EQ(s.count(Counter::R74), 4);
}

class InventoryMessages : public RecordMessageTest {};
TEST_P(InventoryMessages, AreGivenInFull) { expect_message(); }

auto r74 = [](std::size_t n, std::string v) { return with(registro74(), n, std::move(v)); };
auto r75 = [](std::size_t n, std::string v) { return with(registro75(), n, std::move(v)); };

// For possession code 1, a bad CNPJ is reported (-2) before the code rule (-5), and the value is
// checked before the quantity. A CNPJ of "000" counts as empty, and so does a registration of
// blanks. An empty state is quoted as two spaces and "S" as "S ".
INSTANTIATE_TEST_SUITE_P(
    Each, InventoryMessages,
    ::testing::Values(
        RecordMessage{"r74_date", &Registro74, r74(1, "31132012"),
                      "-1   Data do Inventário Inválida (AAAAMMDD) :: 20121331"},
        // The holder's CNPJ is checked before the possession code says whether it belongs.
        RecordMessage{"r74_cnpj_before_code", &Registro74, r74(6, "07351962000135"),
                      "-2   CGC/MF ou CPF do Possuidor Inválido :: 07351962000135"},
        RecordMessage{"r74_ie", &Registro74, with(held("2"), 7, "123"),
                      "-3   Inscrição Estadual do Possuidor Inválida :: 123           "},
        RecordMessage{"r74_code", &Registro74, r74(5, "4"),
                      "-4   Código de Posse das Mercadorias Inventariadas Inválido :: 4"},
        RecordMessage{"r74_own_goods_with_cnpj", &Registro74, with(held("1"), 7, ""),
                      "-5   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor "
                      "não deve ser preenchido, se Código de Posse igual a 1"},
        RecordMessage{"r74_held_elsewhere_without_cnpj", &Registro74, with(held("2"), 6, ""),
                      "-6   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor "
                      "deve ser preenchido, se Código de Posse igual a 2"},
        RecordMessage{"r74_held_for_another_without_cnpj", &Registro74, with(held("3"), 6, "000"),
                      "-7   Código de Posse das Mercadorias Inventariadas Inválido :: CNPJ do Possuidor "
                      "deve ser preenchido com o CNPJ da proprietária da mercadoria em poder do "
                      "informante, se Código de Posse igual a 3"},
        RecordMessage{"r74_own_goods_with_ie", &Registro74, r74(7, "ISENTO"),
                      "-8   Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual "
                      "do Possuidor não deve ser preenchida, se Código de Posse igual a 1"},
        RecordMessage{"r74_held_elsewhere_without_ie", &Registro74, with(held("2"), 7, ""),
                      "-9   Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual "
                      "do Possuidor deve ser preenchida com a Inscrição Estadual da proprietária da "
                      "mercadoria em poder do informante, se Código de Posse igual a 2"},
        RecordMessage{"r74_held_for_another_without_ie", &Registro74, with(held("3"), 7, "  "),
                      "-10  Código de Posse das Mercadorias Inventariadas Inválido :: Inscrição Estadual "
                      "do Possuidor deve ser preenchida, se Código de Posse igual a 3"},
        RecordMessage{"r74_uf", &Registro74, r74(8, ""),
                      "-12  Unidade da Federação do Possuidor Inválida ::   "},
        RecordMessage{"r74_uf_of_exempt_holder", &Registro74, with(with(held("2"), 7, "ISENTO"), 8, "S"),
                      "-12  Unidade da Federação do Possuidor Inválida :: S "},
        RecordMessage{"r74_value_before_quantity", &Registro74, with(r74(4, "0"), 3, "0"),
                      "-13  Valor do Produto Inválido :: O Valor informado deve ser maior que 0 (zero)"
                      "0000000000000"},
        RecordMessage{"r74_quantity", &Registro74, r74(3, "0,000"),
                      "-14  Valor da Quantidade Inválida :: O Valor informado deve ser maior que 0 (zero)"
                      "0000000000000"},
        RecordMessage{"r75_start", &Registro75, r75(1, ""),
                      "-1   Data Inicial Inválida (AAAAMMDD) :: 00000000"},
        RecordMessage{"r75_end", &Registro75, r75(2, "31042013"),
                      "-2   Data Final Inválida (AAAAMMDD) :: 20130431"},
        RecordMessage{"r75_end_before_start", &Registro75, with(r75(1, "01022013"), 2, "31122012"),
                      "-3   Data Final deve ser maior que Data Inicial"},
        RecordMessage{"r75_start_outside", &Registro75, r75(1, "31122012"),
                      "-4   Data Inicial Inválida (AAAAMMDD)" + outside_january("20121231")},
        RecordMessage{"r75_end_outside", &Registro75, r75(2, "01022013"),
                      "-5   Data Final Inválida (AAAAMMDD)" + outside_january("20130201")}),
    message_case_name);

TEST_F(RecordTest, ProductTableDatesLieWithinThePeriod) {
  // With no record 10 in force, the otherwise valid entry fails the start-date period check.
  EXPECT_EQ(run(Registro75, registro75()).text.substr(0, 5), "-4   ");  // no record 10 yet
  open_period();
  // Single-day ranges on the last and on the first day of the period are both accepted.
  EXPECT_TRUE(run(Registro75, with(with(registro75(), 1, "31012013"), 2, "31012013")).accepted);
  EXPECT_TRUE(run(Registro75, with(with(registro75(), 1, "01012013"), 2, "01012013")).accepted);
  EXPECT_EQ(s.count(Counter::R75), 2);
}

}  // namespace
}  // namespace esc::testing

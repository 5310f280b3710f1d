/*
 * Checks the five São Paulo type-88 builders (88SP01 to 88SP05) through the shared RecordTest
 * fixture. A valid argument list must give one exact line of its own length, and a list with one
 * or two fields broken must give exactly one refusal message. The spNN helpers return valid lists,
 * and with() or the rN lambdas swap one argument by its 1-based position, so a case that breaks
 * two fields pins which check runs first. The expected texts show the rules: dates go from
 * DDMMYYYY to YYYYMMDD, numbers are zero-filled on the left and texts are space-filled on the
 * right.
 */
#include <gtest/gtest.h>

#include "state88_second_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88SP01;
using layouts::Registro88SP02;
using layouts::Registro88SP03;
using layouts::Registro88SP04;
using layouts::Registro88SP05;

// The second argument is written as three zero-filled digits and the third is the equipment type;
// the refusal cases show that "4" and an empty type are refused.
std::vector<std::string> sp01() { return {"ECF-IF 0001", "1", "2"}; }
std::vector<std::string> sp02() {
  // A DDMMYYYY date comes first, then texts, three comma-decimal amounts, a flag, a punctuated
  // CNPJ and registration, and the state; 88SP02 strips the punctuation from both.
  return {"31012013", "CHOC-001", "CHOCOLATE AO LEITE", "KG", "15,000", "20,00", "300,00", "1",
          "11.222.333/0001-81", "110.042.490.114", "SP"};
}
std::vector<std::string> sp03() {
  // The CNPJ and registration are bare digits here because 88SP03 to 88SP05 check the registration
  // as passed, dots included.
  return {"11222333000181", "110042490114", "15012013", "SP", "55", "1", "123", "1102", "P", "1000",
          "100", "0", "0", "0", "1", "0", "1", "0", "20012013", "1"};
}
std::vector<std::string> sp04() {
  return {"11222333000181", "110042490114", "15012013", "SP", "55", "B", "C1", "123", "5102", "1000",
          "0", "0", "0", "0", "1", "A", "12", "0", "20012013", "1"};
}
std::vector<std::string> sp05() {
  return {"11222333000181", "110042490114", "15012013", "SP", "55", "1", "123", "1102", "1", "20012013"};
}

// Shared party block: the 14-digit CNPJ, then the registration left-aligned in 14 characters, 28
// in all.
const std::string kParty = std::string("11222333000181") + "110042490114  ";

// Each line has its own length; none is filled up to 126 characters.
TEST_F(RecordTest, SaoPauloLinesAreBuiltWhole) {
  Built b1 = run(Registro88SP01, sp01());
  ASSERT_TRUE(b1.accepted) << b1.text;
  // 6 + 20 (11 characters and 9 blanks) + 3 ("1" as "001") + 1 = 30.
  EXPECT_EQ(b1.text, "88SP01" + std::string("ECF-IF 0001") + spaces(9) + "001" + "2");
  EXPECT_EQ(b1.text.size(), 30u);

  // 88SP02 alone cleans its registration.
  Built b2 = run(Registro88SP02, sp02());
  ASSERT_TRUE(b2.accepted) << b2.text;
  // "15,000" loses its comma and fills 13 digits as 0000000015000, and 20,00 and 300,00 do the
  // same; 6 + 8 + 14 + 53 + 6 + 39 + 1 + 28 + 2 = 157, with the party block near the end here.
  EXPECT_EQ(b2.text, "88SP02" + std::string("20130131") + "CHOC-001" + spaces(6) + "CHOCOLATE AO LEITE" +
                         spaces(35) + "KG    " + zeros(8) + "15000" + zeros(9) + "2000" + zeros(8) +
                         "30000" + "1" + kParty + "SP");
  EXPECT_EQ(b2.text.size(), 157u);

  Built b3 = run(Registro88SP03, sp03());
  ASSERT_TRUE(b3.accepted) << b3.text;
  // Arguments 10 to 14 each fill 13 digits, so the three zeros take 39; argument 15 "1" becomes
  // "0001" and argument 18 "0" becomes "0000", for 144 characters.
  EXPECT_EQ(b3.text, "88SP03" + kParty + "20130115" + "SP" + "55" + "1  " + "000123" + "1102" + "P" +
                         zeros(9) + "1000" + zeros(10) + "100" + zeros(39) + "0001" + "0" + "1" +
                         "0000" + "20130120" + "1");
  EXPECT_EQ(b3.text.size(), 144u);

  // Argument 17 is written before argument 16.
  Built b4 = run(Registro88SP04, sp04());
  ASSERT_TRUE(b4.accepted) << b4.text;
  EXPECT_EQ(b4.text, "88SP04" + kParty + "20130115" + "SP" + "55" + "B" + "C1" + "000123" + "5102" +
                         zeros(9) + "1000" + zeros(52) + "1" + "0012" + "A" + "0000" + "20130120" + "1");
  // Column 125 comes right after the thirteen-digit amounts: argument 17 "12" as "0012", then
  // argument 16 "A".
  EXPECT_EQ(b4.text.substr(125, 5), "0012A");
  EXPECT_EQ(b4.text.size(), 143u);

  Built b5 = run(Registro88SP05, sp05());
  ASSERT_TRUE(b5.accepted) << b5.text;
  EXPECT_EQ(b5.text, "88SP05" + kParty + "20130115" + "SP" + "55" + "1" + "000123" + "1102" + "1" +
                         "20130120");
  EXPECT_EQ(b5.text.size(), 66u);
  // The five accepted lines raised the shared 88 counter to 5.
  EXPECT_EQ(s.count(Counter::R88), 5);
}

TEST_F(RecordTest, SaoPauloRecordsTakeIsentoInAnyState) {
  // With the registration set to ISENTO, any state passes the registration check, even EX; the
  // state itself is still checked, as the *_uf refusals show.
  EXPECT_TRUE(run(Registro88SP02, with(with(sp02(), 10, "ISENTO"), 11, "AM")).accepted);
  EXPECT_TRUE(run(Registro88SP03, with(with(sp03(), 2, "ISENTO"), 4, "MG")).accepted);
  EXPECT_TRUE(run(Registro88SP04, with(with(sp04(), 2, "ISENTO"), 4, "RS")).accepted);
  EXPECT_TRUE(run(Registro88SP05, with(with(sp05(), 2, "ISENTO"), 4, "EX")).accepted);
  // A CPF stands for the CNPJ.
  EXPECT_TRUE(run(Registro88SP05, with(sp05(), 1, "111.444.777-35")).accepted);
}

// Each Refusal case names the builder, its arguments and the one message the line must answer
// with.
class SaoPauloRefusal : public RefusedLine {};
TEST_P(SaoPauloRefusal, AnswersOneMessage) { expect_refused(); }

// Each lambda copies the valid list and swaps argument n (1-based), so nesting with() breaks two
// fields at once.
auto r2 = [](std::size_t n, std::string v) { return with(sp02(), n, std::move(v)); };
auto r3 = [](std::size_t n, std::string v) { return with(sp03(), n, std::move(v)); };
auto r4 = [](std::size_t n, std::string v) { return with(sp04(), n, std::move(v)); };
auto r5 = [](std::size_t n, std::string v) { return with(sp05(), n, std::move(v)); };

// When two fields are bad the first check wins: in 88SP02 the date beats the CNPJ and the
// registration beats the state, which is reached only with ISENTO. The echoed value is the field
// as it would be written: a bad date is still rearranged (32012013 becomes 20130132), a short CNPJ
// is zero-filled to 14 and a state is padded to two. Only 88SP02 echoes its registration cleaned;
// 88SP03 keeps the dots and cuts at 14 characters.
INSTANTIATE_TEST_SUITE_P(
    Each, SaoPauloRefusal,
    ::testing::Values(
        Refusal{"sp01_equipment", &Registro88SP01, with(sp01(), 3, "4"),
                "-1   Código do tipo de equipamento inválido :: 4"},
        Refusal{"sp01_empty_equipment", &Registro88SP01, with(sp01(), 3, ""),
                "-1   Código do tipo de equipamento inválido :: 0"},
        Refusal{"sp02_date_first", &Registro88SP02, with(r2(1, "32012013"), 9, "1"),
                "-1   Data de Estoque Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"sp02_cnpj", &Registro88SP02, r2(9, "11222333000100"),
                "-2   CNPJ ou CPF Inválido :: 11222333000100"},
        Refusal{"sp02_ie_cleaned", &Registro88SP02, r2(10, "110.042.491.114"),
                "-3   Inscrição Estadual Inválida :: 110042491114  "},
        Refusal{"sp02_ie_before_uf", &Registro88SP02, r2(11, "ZZ"),
                "-3   Inscrição Estadual Inválida :: 110042490114  "},
        Refusal{"sp02_uf", &Registro88SP02, with(r2(11, "ZZ"), 10, "ISENTO"),
                "-4   Unidade da Federação Inválida :: ZZ"},
        Refusal{"sp03_date_before_cfop", &Registro88SP03, with(r3(3, "00000000"), 8, "5999"),
                "-1   Data_Recebimento Inválida (AAAAMMDD) :: 00000000"},
        Refusal{"sp03_cnpj", &Registro88SP03, r3(1, "12"), "-2   CNPJ ou CPF Inválido :: 00000000000012"},
        // Not cleaned: the dots stay and the fourteenth character is cut.
        Refusal{"sp03_ie_as_passed", &Registro88SP03, r3(2, "110.042.490.114"),
                "-3   Inscrição Estadual Inválida :: 110.042.490.11"},
        Refusal{"sp03_uf", &Registro88SP03, with(r3(4, "S"), 2, "ISENTO"),
                "-4   Unidade da Federação Inválida :: S "},
        Refusal{"sp03_cfop", &Registro88SP03, r3(8, "5999"),
                "-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"sp03_interstate_before_me_epp", &Registro88SP03, with(r3(17, "3"), 16, "X"),
                "-6   Código da situação da operação interestadual inválido :: 3"},
        Refusal{"sp03_me_epp", &Registro88SP03, r3(16, "3"),
                "-7   Código da situação Micro Empresa ou EPP inválido :: 3"},
        Refusal{"sp03_empty_me_epp", &Registro88SP03, r3(16, ""),
                "-7   Código da situação Micro Empresa ou EPP inválido ::  "},
        Refusal{"sp04_date", &Registro88SP04, r4(3, "15132013"),
                "-1   Data de Utilização Inválida (AAAAMMDD) :: 20131315"},
        Refusal{"sp04_cnpj", &Registro88SP04, r4(1, "11222333000182"),
                "-2   CNPJ ou CPF Inválido :: 11222333000182"},
        Refusal{"sp04_ie", &Registro88SP04, r4(2, "110-042-490"),
                "-3   Inscrição Estadual Inválida :: 110-042-490   "},
        Refusal{"sp04_uf", &Registro88SP04, with(r4(4, "XX"), 2, "ISENTO"),
                "-4   Unidade da Federação Inválida :: XX"},
        Refusal{"sp04_cfop", &Registro88SP04, r4(9, "9"),
                "-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0009"},
        Refusal{"sp05_date", &Registro88SP05, r5(3, ""), "-1   Data Recebimento Inválida (AAAAMMDD) :: 00000000"},
        Refusal{"sp05_cnpj", &Registro88SP05, r5(1, "111.444.777-34"),
                "-2   CNPJ ou CPF Inválido :: 00011144477734"},
        Refusal{"sp05_ie", &Registro88SP05, r5(4, "RJ"), "-3   Inscrição Estadual Inválida :: 110042490114  "},
        Refusal{"sp05_uf", &Registro88SP05, with(r5(4, "BR"), 2, "ISENTO"),
                "-4   Unidade da Federação Inválida :: BR"},
        Refusal{"sp05_cfop", &Registro88SP05, r5(8, ""),
                "-5   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0000"},
        Refusal{"sp05_refund", &Registro88SP05, r5(9, "2"),
                "-6   Opção de abatimento do valor do ressarcimento Inválida :: 2"},
        Refusal{"sp05_visa", &Registro88SP05, r5(10, "31022013"),
                "-7   Data Visto Inválida (AAAAMMDD) :: 20130231"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace esc::testing

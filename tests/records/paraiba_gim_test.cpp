// Paraíba's monthly information return (GIM) and the records that carry the taxpayer's
// Paraíba registration: 8801 to 8806, 8818, 8822, 8824 and 8826.
#include <gtest/gtest.h>

#include "paraiba_lines.hpp"

namespace esc::testing::paraiba {
namespace {

using namespace layouts;

// Nine digits, the width that these records give the registration in their lines.
const std::string kIe = "160000009";  // a Paraíba registration

// Valid GIM fields: 1 registration, 2 period, 3 GIM type, and then eight amounts. The seventh
// field is empty, and the line writes it as thirteen zeros.
std::vector<std::string> gim(std::string second = "012013") {
  return {"16.000.000-9", std::move(second), "N", "1.234,56", "0", "100", "", "5", "6", "7", "8"};
}
// The eight amounts as 8801, 8802 and 8806 write them, each 13 digits wide: 1.234,56 loses its
// separators to give 123456, and the empty field gives zeros.
std::string gim_values() {
  return digits("123456", 13) + digits("0", 13) + digits("100", 13) + digits("0", 13) +
         digits("5", 13) + digits("6", 13) + digits("7", 13) + digits("8", 13);
}
// Field 1 is a second registration that passes the check. Field 3 is the GIM type, field 6 the
// e-mail and field 9 the payment regime, which is written as one character.
std::vector<std::string> r8804() {
  return {"160154677", "012013", "S", "100", "200", "contabil@empresa.com.br", "ABC", "XY", "3"};
}
// Field 1 is kept as 14 characters of text and is not reduced to digits, so a punctuated CPF keeps
// its dots and dash. Field 5 is an e-mail.
std::vector<std::string> r8805() {
  return {"11222333000181", "CRC123", "MARIA CONTADORA", "83 32221111", "maria@contab.com.br"};
}
// The thirteen numbers after the GIM type are written in varying widths: most take nine digits,
// the eighth takes one character and the eleventh three, so 11 becomes 011.
std::vector<std::string> r8818() {
  return {kIe, "012013", "S", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "1"};
}
std::vector<std::string> r8822() { return {"1", "DESCRICAO", kIe, "500,00"}; }
std::vector<std::string> r8824() { return {"012013", "DESCRICAO", "150,00", kIe}; }
std::vector<std::string> r8826() { return {kIe, "012013", "X", "99,90", "2"}; }

class Accepted : public RecordTest, public ::testing::WithParamInterface<LineCase> {};

// An accepted line must equal the expectation, be 126 characters long and raise R88 once.
TEST_P(Accepted, LineIsBuiltWholeAndCountsAs88) {
  const LineCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, c.expected);
  EXPECT_EQ(b.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R88), 1);
}

// Record 8804 accepts both regime 3 and regime 1, and each is written as the single character
// given.
INSTANTIATE_TEST_SUITE_P(
    Paraiba, Accepted,
    ::testing::Values(
        LineCase{"r8801", &Registro8801_PB, gim(), "8801" + kIe + "012013" + "N" + gim_values() + blanks(2)},
        LineCase{"r8802", &Registro8802_PB, with(gim(), 3, "S"),
                 "8802" + kIe + "012013" + "S" + gim_values() + blanks(2)},
        // The short number is four digits wide and keeps the first four.
        LineCase{"r8806", &Registro8806_PB, gim(), "8806" + kIe + "0120" + "N" + gim_values() + blanks(4)},
        LineCase{"r8804", &Registro8804_PB, r8804(),
                 "8804" + std::string("160154677") + "012013" + "S" + digits("100", 13) + digits("200", 13) +
                     text("contabil@empresa.com.br", 40) + text("ABC", 8) + text("XY", 4) + "3" + blanks(27)},
        LineCase{"r8804_regime_1", &Registro8804_PB, with(r8804(), 9, "1"),
                 "8804" + std::string("160154677") + "012013" + "S" + digits("100", 13) + digits("200", 13) +
                     text("contabil@empresa.com.br", 40) + text("ABC", 8) + text("XY", 4) + "1" + blanks(27)},
        LineCase{"r8805", &Registro8805_PB, r8805(),
                 "8805" + std::string("11222333000181") + text("CRC123", 10) + text("MARIA CONTADORA", 40) +
                     text("83 32221111", 12) + text("maria@contab.com.br", 40) + blanks(6)},
        // A CPF, punctuated or not, fits the fourteen characters.
        LineCase{"r8805_cpf", &Registro8805_PB, with(r8805(), 1, "123.456.789-09"),
                 "8805" + std::string("123.456.789-09") + text("CRC123", 10) + text("MARIA CONTADORA", 40) +
                     text("83 32221111", 12) + text("maria@contab.com.br", 40) + blanks(6)},
        LineCase{"r8818", &Registro8818_PB, r8818(),
                 "8818" + kIe + "012013" + "S" + digits("1", 9) + digits("2", 9) + digits("3", 9) +
                     digits("4", 9) + digits("5", 9) + digits("6", 9) + digits("7", 9) + "8" + digits("9", 9) +
                     digits("10", 9) + "011" + digits("12", 9) + digits("13", 9) + "1" + blanks(2)},
        LineCase{"r8822", &Registro8822_PB, r8822(),
                 "8822" + std::string("1") + text("DESCRICAO", 20) + kIe + digits("50000", 13) + blanks(79)},
        LineCase{"r8824", &Registro8824_PB, r8824(),
                 "8824" + std::string("012013") + text("DESCRICAO", 20) + digits("15000", 13) + kIe + blanks(74)},
        // 8826's one-character field is not a GIM type and is not tested.
        LineCase{"r8826", &Registro8826_PB, r8826(),
                 "8826" + kIe + "012013" + "X" + digits("9990", 13) + "2" + blanks(92)}),
    case_name);

class Refused : public RecordTest, public ::testing::WithParamInterface<LineCase> {};

// A refused call must return the converted message in full and leave R88 untouched.
TEST_P(Refused, MessageIsGivenInFullAndNothingCounts) {
  const LineCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.expected));
  EXPECT_EQ(s.count(Counter::R88), 0);
}

// Step -1 of 8801, 8802, 8806, 8818, 8822, 8824 and 8826; record 8804 gives the same check as -2.
const std::string kIeMessage = "-1   Inscrição Estadual Inválida :: ";
const std::string kGimMessage = "-2   Tipo de GIM (Guia de Informação Mensal) inválido :: ";

// The registration is reduced to nine digits before the check, and the message shows that form.
// ISENTO keeps no digit and gives 000000000, eight digits gain a leading zero (16000000 becomes
// 016000000), and ten digits keep their first nine. The GIM type fails in lower case, and an empty
// one is shown as a space. Record 8804 runs registration, GIM type, regime and e-mail in that
// order. Regime 7 passes, since r8804_email reaches step 5, and an empty regime is shown as 0.
INSTANTIATE_TEST_SUITE_P(
    Paraiba, Refused,
    ::testing::Values(
        LineCase{"r8801_ie", &Registro8801_PB, with(gim(), 1, "160000008"), kIeMessage + "160000008"},
        // "ISENTO" keeps no digit.
        LineCase{"r8801_isento", &Registro8801_PB, with(gim(), 1, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8801_ie_eight_digits", &Registro8801_PB, with(gim(), 1, "16000000"), kIeMessage + "016000000"},
        // Ten digits keep their first nine.
        LineCase{"r8801_ie_ten_digits", &Registro8801_PB, with(gim(), 1, "1600000089"), kIeMessage + "160000008"},
        LineCase{"r8801_gim_small_n", &Registro8801_PB, with(gim(), 3, "n"), kGimMessage + "n"},
        LineCase{"r8801_gim_empty", &Registro8801_PB, with(gim(), 3, ""), kGimMessage + " "},
        LineCase{"r8801_ie_before_gim", &Registro8801_PB, with(with(gim(), 3, "X"), 1, "ISENTO"),
                 kIeMessage + "000000000"},
        LineCase{"r8802_ie", &Registro8802_PB, with(gim(), 1, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8802_gim", &Registro8802_PB, with(gim(), 3, "A"), kGimMessage + "A"},
        LineCase{"r8806_ie", &Registro8806_PB, with(gim(), 1, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8806_gim", &Registro8806_PB, with(gim(), 3, "s"), kGimMessage + "s"},
        LineCase{"r8804_ie", &Registro8804_PB, with(r8804(), 1, "ISENTO"),
                 "-2   Inscrição Estadual Inválida :: 000000000"},
        LineCase{"r8804_ie_before_gim", &Registro8804_PB, with(with(r8804(), 3, "x"), 1, "160154678"),
                 "-2   Inscrição Estadual Inválida :: 160154678"},
        LineCase{"r8804_gim", &Registro8804_PB, with(r8804(), 3, "x"),
                 "-3   Tipo de GIM (Guia de Informação Mensal) inválido :: x"},
        LineCase{"r8804_gim_before_regime", &Registro8804_PB, with(with(r8804(), 9, "2"), 3, ""),
                 "-3   Tipo de GIM (Guia de Informação Mensal) inválido ::  "},
        LineCase{"r8804_regime", &Registro8804_PB, with(r8804(), 9, "2"),
                 "-4   Regime de Pagamento do contribuinte inválido :: 2"},
        LineCase{"r8804_regime_empty", &Registro8804_PB, with(r8804(), 9, ""),
                 "-4   Regime de Pagamento do contribuinte inválido :: 0"},
        LineCase{"r8804_regime_before_email", &Registro8804_PB, with(with(r8804(), 6, "x"), 9, "5"),
                 "-4   Regime de Pagamento do contribuinte inválido :: 5"},
        LineCase{"r8804_email", &Registro8804_PB, with(with(r8804(), 9, "7"), 6, "contabil.empresa.com.br"),
                 "-5   Email Inválido :: contabil.empresa.com.br                 "},
        LineCase{"r8805_cnpj", &Registro8805_PB, with(r8805(), 1, "11222333000100"),
                 "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        // Cut at fourteen characters, the punctuated CNPJ loses its check digits.
        LineCase{"r8805_cnpj_punctuated", &Registro8805_PB, with(r8805(), 1, "11.222.333/0001-81"),
                 "-1   CNPJ ou CPF Inválido :: 11.222.333/000"},
        // A valid CPF followed by more digits is neither that CPF nor a CNPJ.
        LineCase{"r8805_cpf_and_two_digits", &Registro8805_PB, with(r8805(), 1, "1234567890955"),
                 "-1   CNPJ ou CPF Inválido :: 1234567890955 "},
        LineCase{"r8805_empty", &Registro8805_PB, with(r8805(), 1, ""),
                 "-1   CNPJ ou CPF Inválido ::               "},
        LineCase{"r8805_email", &Registro8805_PB, with(r8805(), 5, "maria"),
                 "-2   Email Inválido :: maria                                   "},
        // The e-mail check runs after a failed CNPJ or CPF and its message replaces the first.
        LineCase{"r8805_email_replaces_cnpj", &Registro8805_PB, with(with(r8805(), 1, ""), 5, "@"),
                 "-2   Email Inválido :: @                                       "},
        LineCase{"r8818_ie", &Registro8818_PB, with(r8818(), 1, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8818_gim", &Registro8818_PB, with(r8818(), 3, "X"), kGimMessage + "X"},
        LineCase{"r8822_ie", &Registro8822_PB, with(r8822(), 3, "160000008"), kIeMessage + "160000008"},
        LineCase{"r8822_isento", &Registro8822_PB, with(r8822(), 3, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8824_ie", &Registro8824_PB, with(r8824(), 4, "ISENTO"), kIeMessage + "000000000"},
        LineCase{"r8826_ie", &Registro8826_PB, with(r8826(), 1, "110042490"), kIeMessage + "110042490"}),
    case_name);

// kIe, its punctuated form and the same digits with a tenth one added all give the same line, so
// punctuation is dropped and only nine digits count. The three accepted runs are counted three
// times.
TEST_F(RecordTest, ParaibaRegistrationIsItsFirstNineDigits) {
  Built plain = run(layouts::Registro8801_PB, with(gim(), 1, kIe));
  ASSERT_TRUE(plain.accepted) << plain.text;
  for (const char* ie : {"16.000.000-9", "1600000091"}) {
    EXPECT_EQ(run(layouts::Registro8801_PB, with(gim(), 1, ie)).text, plain.text) << ie;
  }
  EXPECT_EQ(s.count(Counter::R88), 3);
}

// Ending the fixture's session with Finaliza_SIntegra makes each Paraíba record answer kNotStarted
// even with no fields, so the session check comes before any field is read. The other tests here
// never call open_period, so the fixture's own session is enough for them.
TEST_F(RecordTest, ParaibaRecordsNeedAnOpenSession) {
  Finaliza_SIntegra(s);
  for (const Layout* l : {&layouts::Registro8801_PB, &layouts::Registro8805_PB, &layouts::Registro8826_PB}) {
    Built b = run(*l, {});
    EXPECT_EQ(b.text, kNotStarted) << l->type;
  }
  EXPECT_EQ(s.count(Counter::R88), 0);
}

}  // namespace
}  // namespace esc::testing::paraiba

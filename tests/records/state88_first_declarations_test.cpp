#include <gtest/gtest.h>

#include "state88_first_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88ENCERRAMENTO;
using layouts::Registro88M;
using layouts::Registro88SME_MG;
using layouts::Registro88SME_MS;
using layouts::Registro88SMS_MG;
using layouts::Registro88SMS_MS;

const std::string kText = "SEM MOVIMENTO NO PERIODO";  // 24 characters
// The text field is 34 wide, so the 24 characters get ten trailing spaces.
const std::string kTextField = kText + std::string(10, ' ');

// One no-movement layout; the MS variants take a registration argument, the MG ones do not.
struct NoMovement {
  const Layout* layout;
  std::string type;
  bool with_ie;
  // The host's CNPJ and registration, which the taxpayer's replace.
  std::vector<std::string> args() const {
    return with_ie ? std::vector<std::string>{"11111111111111", "123", kText}
                   : std::vector<std::string>{"11111111111111", kText};
  }
};
const NoMovement kNoMovement[] = {
    {&Registro88SME_MG, "88SME", false},
    {&Registro88SME_MS, "88SME", true},
    {&Registro88SMS_MG, "88SMS", false},
    {&Registro88SMS_MS, "88SMS", true},
};

TEST_F(RecordTest, NoMovementLinesCarryTheTaxpayerOfRecordTen) {
  open_period();
  for (const NoMovement& r : kNoMovement) {
    Built b = run(*r.layout, r.args());
    ASSERT_TRUE(b.accepted) << r.type << " " << b.text;
    // 5+14+14+34+59 and 5+14+34+73 both come to 126. The CNPJ and registration are the ones that
    // open_period()'s record 10 stored, not the arguments.
    std::string want = r.with_ie ? r.type + "11222333000181" + "00110042490114" + kTextField + std::string(59, ' ')
                                 : r.type + "11222333000181" + kTextField + std::string(73, ' ');
    EXPECT_EQ(b.text, want) << r.type << (r.with_ie ? " with registration" : "");
    EXPECT_EQ(b.text.size(), 126u);
  }
  EXPECT_EQ(s.count(Counter::R88), 4);
}

TEST_F(RecordTest, NoMovementRegistrationIsWrittenAsDigits) {
  // With ISENTO as record 10's registration, the no-movement and closing lines write fourteen
  // zeros where the registration goes. That is column 19 after 5+14 and column 28 after 14+14.
  ASSERT_TRUE(run(layouts::Registro10, with(registro10(), 2, "ISENTO")).accepted);
  EXPECT_EQ(run(Registro88SMS_MS, {"", "", kText}).text.substr(19, 14), "00000000000000");
  Built closing = run(Registro88ENCERRAMENTO, {"", "", "", "", "31012013", "01022013"});
  EXPECT_EQ(closing.text.substr(28, 14), "00000000000000");
}

TEST_F(RecordTest, NoMovementBeforeRecordTenIsAllZeros) {
  Built b = run(Registro88SME_MS, {"11.222.333/0001-81", "110.042.490.114", kText});
  ASSERT_TRUE(b.accepted) << b.text;
  // Without record 10 the given CNPJ and registration are ignored, and the 28 characters after the
  // type are zeros.
  EXPECT_EQ(b.text.substr(5, 28), std::string(28, '0'));
}

// Record 10 stores a taxpayer's CPF as three zeros and the eleven digits.
TEST_F(RecordTest, NoMovementOfATaxpayerIdentifiedByCpf) {
  ASSERT_TRUE(run(layouts::Registro10, with(registro10(), 1, "111.444.777-35")).accepted);
  Built b = run(Registro88SME_MG, {"", kText});
  ASSERT_TRUE(b.accepted) << b.text;
  // The stored CPF comes out as three zeros followed by its eleven digits.
  EXPECT_EQ(b.text.substr(5, 14), "00011144477735");
  EXPECT_TRUE(run(Registro88ENCERRAMENTO, {"", "", "", "", "31012013", "01022013"}).accepted);
}

// A stored number that is neither: only a session made by hand holds one.
TEST_F(RecordTest, NoMovementRefusesATaxpayerNumberThatIsNeither) {
  open_period();
  // Set directly on the session, not through record 10, so each no-movement line below meets it.
  s.taxpayer_cnpj = "11222333000100";
  for (const NoMovement& r : kNoMovement)
    EXPECT_EQ(run(*r.layout, r.args()).text, ansi("-1   CGC/MF ou CPF Inválido :: 11222333000100")) << r.type;
  // The closing checks its dates first.
  EXPECT_EQ(run(Registro88ENCERRAMENTO, {"", "", "", "", "32012013", "01022013"}).text.substr(0, 5), "-1   ");
  // With valid dates the closing reaches its number check, which has code -3.
  EXPECT_EQ(run(Registro88ENCERRAMENTO, {"", "", "", "", "31012013", "01022013"}).text,
            ansi("-3   CGC/MF ou CPF Inválido :: 11222333000100"));
  EXPECT_EQ(s.count(Counter::R88), 0);
}

TEST_F(RecordTest, NoMovementLineOfAnyCnpj) {
  open_period();
  // The 88M text goes through ansi() and is followed by 75 spaces. A CNPJ is written as given, a
  // CPF is zero-filled to fourteen, and no number gives zeros.
  const std::string text = ansi("Sem Movimento de Entradas / Saídas") + std::string(75, ' ');
  for (auto [given, written] : {std::pair{"11.222.333/0001-81", "11222333000181"}, {"", "00000000000000"},
                                {"111.444.777-35", "00011144477735"}}) {
    Built b = run(Registro88M, {given});
    ASSERT_TRUE(b.accepted) << given << " " << b.text;
    EXPECT_EQ(b.text, "88M" + std::string(written) + text);
  }
  EXPECT_EQ(s.count(Counter::R88), 3);
}

TEST_F(RecordTest, ClosingLineIsBuiltWhole) {
  open_period();
  // Arguments 1 and 2 are replaced by record 10's values. The widths are 14+14+14+35+8+8+8+25 =
  // 126, and only the last two dates are reordered to aaaammdd.
  Built b = run(Registro88ENCERRAMENTO, {"99999999999999", "ISENTO", "BAIXA A PEDIDO", "31012013", "31012013",
                                         "05022013"});
  ASSERT_TRUE(b.accepted) << b.text;
  // Field 4 keeps its eight digits as given: it is no date.
  EXPECT_EQ(b.text, "88ENCERRAMENTO" + std::string("11222333000181") + "00110042490114" + "BAIXA A PEDIDO" +
                        std::string(21, ' ') + "31012013" + "20130131" + "20130205" + std::string(25, ' '));
  EXPECT_EQ(b.text.size(), 126u);
}

class DeclarationRefusals : public Refusals {};
TEST_P(DeclarationRefusals, AreGivenInFull) { expect_refused(); }

// A protocol date of 00002013 is shown as 20130000 and refused with -2.
INSTANTIATE_TEST_SUITE_P(
    Each, DeclarationRefusals,
    ::testing::Values(
        Refusal{"r88m_cnpj", &Registro88M, {"11.222.333/0001-00"}, "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        Refusal{"r88m_cpf", &Registro88M, {"111.444.777-36"}, "-1   CNPJ ou CPF Inválido :: 00011144477736"},
        // Both dates wrong: the closing date is named.
        Refusal{"closing_date", &Registro88ENCERRAMENTO, {"", "", "", "", "32012013", "00002013"},
                "-1   Data da Baixa Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"protocol_date", &Registro88ENCERRAMENTO, {"", "", "", "", "31012013", "00002013"},
                "-2   Data do Protocolo de Baixa na Agência Fazendária Inválida (AAAAMMDD) :: 20130000"}),
    refusal_name);

}  // namespace
}  // namespace esc::testing

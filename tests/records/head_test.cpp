/*
 * Checks records 10 and 11: the lines they build, and the taxpayer and period that an accepted
 * record 10 stores in the session. It also covers the message for each invalid field, which of two
 * faults is reported, and the rule that each record is accepted once per file. A rejected record
 * 10 leaves the counter, the period text and the stored CNPJ empty, so it does not block a later
 * one.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace esc::testing {
namespace {

using layouts::Registro10;
using layouts::Registro11;

// The name is padded to 35 and the municipality to 30. The phone keeps its 10 digits, and the
// one-digit codes from arguments 9–11 follow the dates. In all the line has 126 characters.
const std::string kLine10 = std::string("10") + "11222333000181" + "110042490114  " +
                            "LOJA EXEMPLO LTDA                  " +
                            "SAO PAULO                     " + "SP" + "1133334444" + "20130101" +
                            "20130131" + "331";

TEST_F(RecordTest, Registro10BuildsTheLineAndStoresTheTaxpayer) {
  Built b = run(Registro10, registro10());
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, kLine10);
  EXPECT_EQ(b.text.size(), 126u);
  EXPECT_EQ(s.taxpayer_cnpj, "11222333000181");
  EXPECT_EQ(s.taxpayer_ie, "110042490114  ");
  EXPECT_EQ(s.taxpayer_uf, "SP");
  // The two bounds are 30 apart, one step per day from the 1st to the 31st. period_text is the
  // phrase that out-of-period messages quote.
  EXPECT_EQ(s.period_start, 41275);
  EXPECT_EQ(s.period_end, 41305);
  EXPECT_EQ(s.period_text, ansi("de 01/01/2013 até 31/01/2013"));
  EXPECT_EQ(s.count(Counter::R10), 1);
}

// `field` is the 1-based argument replaced by `value`. `message` is UTF-8 and goes through ansi
// before the comparison.
struct MessageCase {
  const char* name;
  std::size_t field;
  std::string value;
  std::string message;  // UTF-8
};

// Parameterised tests show the case by its name.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class Registro10Messages : public RecordTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Registro10Messages, QuoteTheFormattedValue) {
  const MessageCase& c = GetParam();
  Built b = run(Registro10, with(registro10(), c.field, c.value));
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.message));
  EXPECT_EQ(s.count(Counter::R10), 0);
  EXPECT_TRUE(s.period_text.empty());
  EXPECT_TRUE(s.taxpayer_cnpj.empty());
}

// Dates are quoted reordered to AAAAMMDD, so "31022013" becomes 20130231, and an empty date is
// quoted as eight zeros. Registrations are padded to 14. Lower-case "isento" is rejected, and a
// name of blanks counts as not filled.
INSTANTIATE_TEST_SUITE_P(
    Each, Registro10Messages,
    ::testing::Values(
        MessageCase{"start", 7, "31022013", "-1   Data Inicial Inválida (AAAAMMDD) :: 20130231"},
        MessageCase{"end", 8, "", "-2   Data Final Inválida (AAAAMMDD) :: 00000000"},
        MessageCase{"order", 8, "31122012", "-3   Data Final deve ser maior que Data Inicial"},
        MessageCase{"cnpj", 1, "11222333000182", "-6   CGC/MF ou CPF Inválido :: 11222333000182"},
        MessageCase{"uf", 5, "XX", "-7   Unidade da Federação Inválida :: XX"},
        MessageCase{"ie", 2, "110042491114", "-8   Inscrição Estadual Inválida :: 110042491114  "},
        MessageCase{"isento lower case", 2, "isento", "-8   Inscrição Estadual Inválida :: isento        "},
        MessageCase{"name", 3, "   ", "-9   Nome do Contribuinte Inválido :: Preenchimento Obrigatório"},
        MessageCase{"municipality", 4, "", "-10  Município Inválido :: Preenchimento Obrigatório"},
        MessageCase{"agreement", 9, "4", "-12  Código de Convênio Inválido :: 4"},
        MessageCase{"nature", 10, "9", "-13  Código de Natureza da Operação Inválido :: 9"},
        MessageCase{"purpose", 11, "4", "-14  Código da Finalidade do Arquivo Magnético Inválido :: 4"}),
    [](const auto& info) {
      // gtest test names allow only letters, digits and underscores, so the spaces in "isento
      // lower case" become underscores.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(RecordTest, Registro10AcceptsSameDayPeriodIsentoCpfAndEmptyCnpj) {
  EXPECT_TRUE(run(Registro10, with(registro10(), 8, "01012013")).accepted);
  // count returns an assignable counter. Setting it back to 0 lets the next record 10 pass the
  // once-per-file check (-15), so each variant is tested on its own.
  s.count(Counter::R10) = 0;
  Built isento = run(Registro10, with(registro10(), 2, "ISENTO"));
  ASSERT_TRUE(isento.accepted) << isento.text;
  // Offset 16 (2+14) is where the registration starts.
  EXPECT_EQ(isento.text.substr(16, 14), "ISENTO        ");
  s.count(Counter::R10) = 0;
  Built cpf = run(Registro10, with(registro10(), 1, "111.444.777-35"));
  ASSERT_TRUE(cpf.accepted) << cpf.text;
  EXPECT_EQ(cpf.text.substr(2, 14), "00011144477735");
  s.count(Counter::R10) = 0;
  // An empty CNPJ is accepted and written as 14 zeros.
  Built empty = run(Registro10, with(registro10(), 1, ""));
  ASSERT_TRUE(empty.accepted) << empty.text;
  EXPECT_EQ(empty.text.substr(2, 14), "00000000000000");
}

TEST_F(RecordTest, Registro10CutsALongName) {
  Built b = run(Registro10, with(registro10(), 3, std::string(40, 'N')));
  ASSERT_TRUE(b.accepted);
  // A 40-character name is cut to 35 and the record is still accepted.
  EXPECT_EQ(b.text.substr(30, 35), std::string(35, 'N'));
}

TEST_F(RecordTest, Registro10OncePerFileComesAfterTheFieldChecks) {
  open_period();
  auto second = with(with(registro10(), 7, "01022013"), 8, "28022013");
  EXPECT_EQ(run(Registro10, second).text,
            ansi("-15  Só deve haver 1(um) Registro10 no arquivo do Sintegra :: Função Registro10 "
                 "chamada mais de 1(uma) vez"));
  // A bad start date on a second record 10 reports -1, not -15, so the field checks run before the
  // once-per-file check.
  EXPECT_EQ(run(Registro10, with(second, 7, "99999999")).text,
            ansi("-1   Data Inicial Inválida (AAAAMMDD) :: 99999999"));
  EXPECT_EQ(s.period_start, 41275);  // the first period stays in force
  EXPECT_EQ(s.count(Counter::R10), 1);
}

TEST_F(RecordTest, Registro10CheckOrderWhereTwoFaultsMeet) {
  // Bad CNPJ and bad UF: the CNPJ comes first; bad UF and bad registration: the UF.
  EXPECT_EQ(run(Registro10, with(with(registro10(), 1, "1"), 5, "XX")).text.substr(0, 5), "-6   ");
  EXPECT_EQ(run(Registro10, with(with(registro10(), 2, "1"), 5, "XX")).text.substr(0, 5), "-7   ");
}

// Baseline record 11. The number and CEP have digits only, and the phone digits come from a
// formatted string.
std::vector<std::string> registro11() {
  return {"RUA DAS FLORES", "12", "SALA 1", "CENTRO", "01310-100", "MARIA", "(11) 3333-4444"};
}

TEST_F(RecordTest, Registro11BuildsTheLine) {
  Built b = run(Registro11, registro11());
  ASSERT_TRUE(b.accepted) << b.text;
  // The widths are 34, 5, 22, 15, 8, 28 and 12, with the number and the phone zero-filled.
  EXPECT_EQ(b.text, std::string("11") + "RUA DAS FLORES                    " + "00012" +
                        "SALA 1                " + "CENTRO         " + "01310100" +
                        "MARIA                       " + "001133334444");
  EXPECT_EQ(s.count(Counter::R11), 1);
}

TEST_F(RecordTest, Registro11Messages) {
  const std::string kCep = "-1   CEP Inválido :: 01000000";
  const std::string kAddress =
      "-2   Complemento ou Número Inválido  :: Pelo menos 1 dos campos deve ser preenchido";
  EXPECT_EQ(run(Registro11, with(registro11(), 5, "01000-000")).text, ansi(kCep));
  // A number of 0 with an empty complement counts as neither being filled.
  EXPECT_EQ(run(Registro11, with(with(registro11(), 2, "0"), 3, "")).text, ansi(kAddress));
  // The CEP comes first.
  EXPECT_EQ(run(Registro11, with(with(with(registro11(), 2, ""), 3, ""), 5, "01000-000")).text,
            ansi(kCep));
  // A number of 0 is accepted when the complement is filled. This first acceptance is why the next
  // call gets -3 rather than a field message.
  EXPECT_TRUE(run(Registro11, with(registro11(), 2, "0")).accepted);
  EXPECT_EQ(run(Registro11, with(registro11(), 3, "")).text,
            ansi("-3   Só deve haver 1(um) Registro11 no arquivo do Sintegra :: Função Registro11 "
                 "chamada mais de 1(uma) vez"));
  EXPECT_EQ(s.count(Counter::R11), 1);
}

}  // namespace
}  // namespace esc::testing

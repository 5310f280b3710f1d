/*
 * Checks the 88TMA, 88TMB, 88TMC and 88EAN builders. Valid lists must give exact lines, 88TMC must
 * take anything while the session is open, and each refusal case must give a single message whose
 * code shows which check ran first. tma(), tmb() and ean() are valid argument lists, and ta and tb
 * swap one 1-based argument.
 */
#include <gtest/gtest.h>

#include "state88_second_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88EAN;
using layouts::Registro88TMA;
using layouts::Registro88TMB;
using layouts::Registro88TMC;

std::vector<std::string> tma() {
  return {"1", "AB", "123", "TEXTO", "456", "789", "SP", "15012013", "12", "1.234,56", "9", "XYZ",
          "20012013", "OBS"};
}
std::vector<std::string> tmb() {
  return {"TEXTO", "SP", "100", "200", "300", "01012013", "1", "31012013", "2", "OBS"};
}
std::vector<std::string> ean() {
  return {"13", "7891234567895", "CHOCOLATE AO LEITE", "UN", "7891234567895", ""};
}

TEST_F(RecordTest, TmAndEanLinesAreBuiltWhole) {
  Built a = run(Registro88TMA, tma());
  ASSERT_TRUE(a.accepted) << a.text;
  // "1" becomes "01", "456" fills 15 digits, "1.234,56" drops both separators to the 13 digits
  // 0000000123456, and "OBS" fills 20, so the line adds up to 128 characters, two more than the
  // others here.
  EXPECT_EQ(a.text, "88TMA" + std::string("01") + "AB " + "000000123" + "TEXTO" + spaces(10) +
                        zeros(12) + "456" + "0000000789" + "SP" + "20130115" + "000012" +
                        "0000000123456" + "000000009" + "XYZ" + "20130120" + "OBS" + spaces(17));
  EXPECT_EQ(a.text.size(), 128u);

  Built b = run(Registro88TMB, tmb());
  ASSERT_TRUE(b.accepted) << b.text;
  // "100", "200" and "300" each fill 13 digits, and the counts "1" and "2" fill six, giving 126
  // characters.
  EXPECT_EQ(b.text, "88TMB" + std::string("TEXTO") + spaces(15) + "SP" + zeros(10) + "100" +
                        zeros(10) + "200" + zeros(10) + "300" + "20130101" + "000001" + "20130131" +
                        "000002" + "OBS" + spaces(29));
  EXPECT_EQ(b.text.size(), 126u);

  Built e = run(Registro88EAN, ean());
  ASSERT_TRUE(e.accepted) << e.text;
  // The first code is a number, zero-filled to 14; the second is text, left-aligned with one
  // blank; the empty last argument becomes 32 blanks.
  EXPECT_EQ(e.text, "88EAN" + std::string("13") + "07891234567895" + "CHOCOLATE AO LEITE" +
                        spaces(35) + "UN    " + "7891234567895 " + spaces(32));
  EXPECT_EQ(e.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R88), 3);
}

// 88TMC has no check: an open session takes anything, empty fields included.
TEST_F(RecordTest, TmcTakesEveryLine) {
  Built empty = run(Registro88TMC, std::vector<std::string>(13));
  ASSERT_TRUE(empty.accepted) << empty.text;
  // Empty numbers still come out as zeros and empty texts as blanks: 5 + 11 + 61 + 3 + 46 + 1 =
  // 127 characters.
  EXPECT_EQ(empty.text, "88TMC" + spaces(11) + zeros(15 + 10 + 8 + 6 + 13 + 9) + spaces(3) +
                            zeros(8 + 13 + 13 + 12) + spaces(1));
  EXPECT_EQ(empty.text.size(), 127u);

  // 31022013 names no real day yet is written as 20130231, and "4,00" becomes 400 in 13 digits.
  Built full = run(Registro88TMC, {"ABC", "1", "2", "31022013", "3", "4,00", "5", "XY", "99999999",
                                   "6", "7", "8", "Z"});
  ASSERT_TRUE(full.accepted) << full.text;
  EXPECT_EQ(full.text, "88TMC" + std::string("ABC") + spaces(8) + zeros(14) + "1" + zeros(9) + "2" +
                           "20130231" + "000003" + zeros(10) + "400" + zeros(8) + "5" + "XY " +
                           "99999999" + zeros(12) + "6" + zeros(12) + "7" + zeros(11) + "8" + "Z");
  EXPECT_EQ(s.count(Counter::R88), 2);

  // After Finaliza_SIntegra the same empty line gets kNotStarted, so the session check comes
  // before everything else.
  Finaliza_SIntegra(s);
  EXPECT_EQ(run(Registro88TMC, std::vector<std::string>(13)).text, kNotStarted);
}

TEST_F(RecordTest, TmbTakesEqualDates) {
  // An end date equal to the start passes; only an end before the start is refused, with -4.
  EXPECT_TRUE(run(Registro88TMB, with(tmb(), 8, "01012013")).accepted);
}

TEST_F(RecordTest, EanVersionIsCheckedAsTwoDigits) {
  // "8" and "14" pass, while "9" is refused below and echoed as "09".
  EXPECT_TRUE(run(Registro88EAN, with(ean(), 1, "8")).accepted);
  EXPECT_TRUE(run(Registro88EAN, with(ean(), 1, "14")).accepted);
}

class TmEanRefusal : public RefusedLine {};
TEST_P(TmEanRefusal, AnswersOneMessage) { expect_refused(); }

auto ta = [](std::size_t n, std::string v) { return with(tma(), n, std::move(v)); };
auto tb = [](std::size_t n, std::string v) { return with(tmb(), n, std::move(v)); };

// 88TMA checks its two dates before its state, first date first; 88TMB checks the start date, then
// the end date, then their order, and its state last.
INSTANTIATE_TEST_SUITE_P(
    Each, TmEanRefusal,
    ::testing::Values(
        // The state is reported only when both dates are good; a bad date replaces it.
        Refusal{"tma_uf", &Registro88TMA, ta(7, "XX"), "-1   Unidade da Federação Inválida :: XX"},
        Refusal{"tma_first_date_over_uf", &Registro88TMA, with(ta(7, "XX"), 8, "31022013"),
                "-2   Data da disponibilização de créditos ao usuário Inválida (AAAAMMDD) :: 20130231"},
        Refusal{"tma_first_date_over_second", &Registro88TMA, with(ta(8, "00012013"), 13, "32012013"),
                "-2   Data da disponibilização de créditos ao usuário Inválida (AAAAMMDD) :: 20130100"},
        Refusal{"tma_second_date_over_uf", &Registro88TMA, with(ta(7, "XX"), 13, "32012013"),
                "-3   Data da emissão da nota fiscal de remessa Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"tmb_uf", &Registro88TMB, tb(2, "XX"), "-1   Unidade da Federação Inválida :: XX"},
        Refusal{"tmb_start_over_uf", &Registro88TMB, with(tb(2, "XX"), 6, ""),
                "-2   Data Inicial Inválida (AAAAMMDD) :: 00000000"},
        Refusal{"tmb_start_over_end", &Registro88TMB, with(tb(6, "30022013"), 8, "1"),
                "-2   Data Inicial Inválida (AAAAMMDD) :: 20130230"},
        Refusal{"tmb_end_over_uf", &Registro88TMB, with(tb(2, "1"), 8, "31132013"),
                "-3   Data Final Inválida (AAAAMMDD) :: 20131331"},
        Refusal{"tmb_order_over_uf", &Registro88TMB, with(with(tb(2, "XX"), 6, "02012013"), 8, "01012013"),
                "-4   Data Final deve ser maior que Data Inicial"},
        Refusal{"ean_version", &Registro88EAN, with(ean(), 1, "9"),
                "-1   Versao do Codigo de EAN Inválido :: 09"},
        Refusal{"ean_empty_version", &Registro88EAN, with(ean(), 1, ""),
                "-1   Versao do Codigo de EAN Inválido :: 00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace esc::testing

/*
 * Tests the invoice records 88SF, 88PN and 88GT, which read the period opened by record 10:
 * open_period() sets it, and a date outside it, or no period at all, gives refusal -8. 88PN and
 * 88GT share one argument list and one line body, differing in their type and in 88PN alone taking
 * the word IMPORTAÇÃO as a registration. An 88SF in situation S skips its checks. The refusal
 * tables give each failure's full message, and rows with two wrong fields show which check runs
 * first.
 */
#include <gtest/gtest.h>

#include "state88_first_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88GT;
using layouts::Registro88PN;
using layouts::Registro88SF;

// Base 88SF arguments: position 2 is the date, 13 the cancellation situation; amounts such as
// "1.234,56" are written in cents, 0000000123456.
std::vector<std::string> registro88sf() {
  return {"110.042.490.114", "15012013", "SP", "01", "1", "A", "123", "5102",
          "1.234,56", "1.000,00", "180,00", "OBS", "N"};
}
// Base arguments of both 88PN and 88GT: position 1 is the type of information, 3 the date checked
// against the period, 11 a second date that is not checked.
std::vector<std::string> registro88pn() {
  return {"A", "110.042.490.114", "15012013", "SP", "01", "1", "123", "1.234,56", "180,00",
          "50,00", "20012013", "OBS"};
}

TEST_F(RecordTest, TypeEightyEightInvoiceLinesAreBuiltWhole) {
  // Without it each of these records is refused with -8, as the period test below shows.
  open_period();
  Built sf = run(Registro88SF, registro88sf());
  ASSERT_TRUE(sf.accepted) << sf.text;
  // The situation comes after the filler: the 128th character.
  EXPECT_EQ(sf.text, "88SF" + std::string("110042490114  ") + "20130115" + "SP" + "01" + "1 " + "A " +
                         "000123" + "5102" + "0000000123456" + "0000000100000" + "0000000018000" +
                         "OBS        " + std::string(33, ' ') + "N");
  EXPECT_EQ(sf.text.size(), 128u);

  // The body after the four-character type, the same for 88PN and 88GT; the registration loses its
  // dots and is padded to fourteen.
  const std::string typed = std::string("A") + "110042490114  " + "20130115" + "SP" + "01" + "1 " +
                            "000123" + "0000000123456" + "0000000018000" + "0000005000" + "20130120" +
                            "OBS" + std::string(40, ' ');
  Built pn = run(Registro88PN, registro88pn());
  Built gt = run(Registro88GT, registro88pn());
  EXPECT_EQ(pn.text, "88PN" + typed);
  EXPECT_EQ(gt.text, "88GT" + typed);
  EXPECT_EQ(pn.text.size(), 126u);
  // Three accepted lines in one session.
  EXPECT_EQ(s.count(Counter::R88), 3);
}

class InvoiceRefusals : public Refusals {};
TEST_P(InvoiceRefusals, AreGivenInFull) { expect_refused(); }

// Period refusals end with this text in place of " :: value": the date as written and the period
// the rows run under.
const std::string kOutside =
    " :: A Data está fora do período indicado no Registro10 :: Data: 20121231 Período: de 01/01/2013 até 31/01/2013";

auto sf = [](std::size_t n, std::string v) { return with(registro88sf(), n, std::move(v)); };
auto pn = [](std::size_t n, std::string v) { return with(registro88pn(), n, std::move(v)); };

// A one-digit model is zero-filled to 02 and refused, an empty number is shown as six zeros, and
// the period row uses situation E, not S, so its checks still run.
INSTANTIATE_TEST_SUITE_P(
    Registro88SF, InvoiceRefusals,
    ::testing::Values(
        Refusal{"situation", &Registro88SF, sf(13, "Z"),
                "-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: Z"},
        Refusal{"empty_situation", &Registro88SF, sf(13, ""),
                "-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida ::  "},
        // A wrong date is found before a wrong registration.
        Refusal{"date", &Registro88SF, with(sf(2, "31022013"), 1, "123"),
                "-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20130231"},
        // A wrong registration before a wrong state.
        Refusal{"ie_before_uf", &Registro88SF, with(sf(3, "ZZ"), 1, "123"),
                "-3   Inscrição Estadual Inválida :: 123           "},
        Refusal{"uf", &Registro88SF, with(sf(3, "ZZ"), 1, "ISENTO"), "-4   Unidade da Federação Inválida :: ZZ"},
        Refusal{"model_02", &Registro88SF, sf(4, "2"),
                "-5   Código de Modelo de Documento Fiscal Inválido :: 02"},
        Refusal{"model", &Registro88SF, sf(4, "05"),
                "-5   Código de Modelo de Documento Fiscal Inválido :: 05"},
        Refusal{"number", &Registro88SF, sf(7, ""), "-6   Número da Nota Fiscal Inválido :: 000000"},
        Refusal{"period", &Registro88SF, with(sf(13, "E"), 2, "31122012"),
                "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + kOutside},
        Refusal{"cfop", &Registro88SF, sf(8, "5999"),
                "-9   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"}),
    refusal_name);

// 88PN and 88GT: one table, each case run on both.
class TypedInvoiceRefusals : public Refusals {};
// After the row's own check, the same arguments go through 88GT, which must give the same message
// and still count nothing.
TEST_P(TypedInvoiceRefusals, AreGivenInFullByBoth) {
  expect_refused();
  Built gt = run(Registro88GT, GetParam().args);
  EXPECT_EQ(gt.text, ansi(GetParam().message));
  EXPECT_EQ(s.count(Counter::R88), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Registro88PN_GT, TypedInvoiceRefusals,
    ::testing::Values(
        // The type of information is checked before the date.
        Refusal{"type", &Registro88PN, with(pn(1, "X"), 3, "32012013"), "-1   Tipo da Informação Inválido :: X"},
        Refusal{"date", &Registro88PN, pn(3, "32012013"),
                "-2   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"ie_before_uf", &Registro88PN, with(pn(4, "ZZ"), 2, "110.042.491.114"),
                "-3   Inscrição Estadual Inválida :: 110042491114  "},
        Refusal{"uf", &Registro88PN, with(pn(4, "ZZ"), 2, "ISENTO"), "-4   Unidade da Federação Inválida :: ZZ"},
        Refusal{"model_02", &Registro88PN, pn(5, "02"),
                "-5   Código de Modelo de Documento Fiscal Inválido :: 02"},
        Refusal{"number", &Registro88PN, pn(7, "0"), "-6   Número da Nota Fiscal Inválido :: 000000"},
        Refusal{"period", &Registro88PN, pn(3, "31122012"),
                "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + kOutside}),
    refusal_name);

TEST_F(RecordTest, CancelledTypeEightyEightInvoiceIsBuiltUnchecked) {
  // No record 10, an impossible date, model 02, number 0 and an unknown CFOP.
  auto cancelled = with(with(with(with(sf(13, "S"), 2, "31022013"), 4, "02"), 7, "0"), 8, "9999");
  // Situation S skips every check, the period check included, so this line is built with no record
  // 10 open.
  Built b = run(Registro88SF, cancelled);
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text.size(), 128u);
  // Offset 18 is the four type characters plus the fourteen of the registration; the impossible
  // date is still reordered.
  EXPECT_EQ(b.text.substr(18, 8), "20130231");
  EXPECT_EQ(b.text.back(), 'S');
  EXPECT_EQ(s.count(Counter::R88), 1);
}

TEST_F(RecordTest, TypeEightyEightInvoicesNeedThePeriodOfRecordTen) {
  // No period is open yet, so all three layouts refuse their base arguments with -8.
  for (const Layout* l : {&Registro88SF, &Registro88PN, &Registro88GT}) {
    Built b = run(*l, l == &Registro88SF ? registro88sf() : registro88pn());
    EXPECT_EQ(b.text.substr(0, 5), "-8   ") << l->type;
  }
  EXPECT_EQ(s.count(Counter::R88), 0);
  open_period();
  // The first and last days both count as inside the period.
  for (const char* date : {"01012013", "31012013"}) {
    EXPECT_TRUE(run(Registro88SF, sf(2, date)).accepted) << date;
    EXPECT_TRUE(run(Registro88PN, pn(3, date)).accepted) << date;
    EXPECT_TRUE(run(Registro88GT, pn(3, date)).accepted) << date;
  }
  // The day after the period ends is refused.
  EXPECT_EQ(run(Registro88GT, pn(3, "01022013")).text.substr(0, 5), "-8   ");
  // Six accepted: two dates on each of three layouts.
  EXPECT_EQ(s.count(Counter::R88), 6);
}

TEST_F(RecordTest, OnlyEightyEightPNTakesImportsForRegistration) {
  open_period();
  Built pn_line = run(Registro88PN, pn(2, ansi("IMPORTAÇÃO")));
  ASSERT_TRUE(pn_line.accepted) << pn_line.text;
  // Offset 5 is the four type characters and the one-character type of information.
  EXPECT_EQ(pn_line.text.substr(5, 14), ansi("IMPORTAÇÃO    "));
  // 88GT cleans the word like any registration and gives it no exception.
  EXPECT_EQ(run(Registro88GT, pn(2, ansi("IMPORTAÇÃO"))).text,
            ansi("-3   Inscrição Estadual Inválida :: IMPORTAO      "));
  // Only the word exactly: in small letters it is cleaned and refused.
  EXPECT_EQ(run(Registro88PN, pn(2, ansi("importação"))).text.substr(0, 5), "-3   ");
  Built isento = run(Registro88GT, pn(2, "ISENTO"));
  // ISENTO passes as a registration in 88GT as well.
  EXPECT_EQ(isento.text.substr(5, 14), "ISENTO        ");
}

TEST_F(RecordTest, SecondDateOfTypedInvoicesIsNeverChecked) {
  open_period();
  for (auto [given, written] : {std::pair{"", "00000000"}, {"31022013", "20130231"}}) {
    Built b = run(Registro88PN, pn(11, given));
    ASSERT_TRUE(b.accepted) << b.text;
    // Offset 75 is the second date's place in the typed body; an empty date becomes eight zeros
    // and an impossible one is only reordered.
    EXPECT_EQ(b.text.substr(75, 8), written);
  }
}

}  // namespace
}  // namespace esc::testing

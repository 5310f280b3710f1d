/*
 * Checks the printer and register layouts 60M, 60A, 60D, 60I, 60R, 61 and 61R, each against the
 * January 2013 period that open_period() sets up. A valid argument list must build one exact
 * 126-character line and raise its type's counter. A bad argument must give one complete message
 * and count nothing. Each helper below returns one valid argument list, and the tests change
 * single arguments of it with with(). Daily lines must fall in the period, while the monthly 60R
 * and 61R lines accept any month, with or without a record 10.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace esc::testing {
namespace {

using layouts::Registro60A;
using layouts::Registro60D;
using layouts::Registro60I;
using layouts::Registro60M;
using layouts::Registro60R;
using layouts::Registro61;
using layouts::Registro61R;

// Twenty characters; each daily line writes the serial straight after its date, and kDay below
// joins the two.
const std::string kSerial = "BE091210100011265448";

// Argument 1 is the date as ddmmaaaa. A value with a comma is written as zero-filled digits
// without it, so 149,40 becomes 0000000000014940 in sixteen places.
std::vector<std::string> registro60M() {
  return {"02012013", kSerial, "1", "2D", "4293", "4297", "201", "1", "149,40", "48412,57"};
}
std::vector<std::string> registro60A() { return {"02012013", kSerial, "1800", "101,40"}; }
std::vector<std::string> registro60D() {
  return {"02012013", kSerial, "CHOC001", "3,000", "37,50", "37,50", "1800", "6,75"};
}
std::vector<std::string> registro60I() {
  return {"02012013", kSerial, "2D", "4294", "1", "CHOC001", "2,000", "12,50", "25,00", "1800", "4,50"};
}
// A monthly line takes a month as mmaaaa where a daily line takes a day.
std::vector<std::string> registro60R() { return {"012013", "CHOC001", "3,000", "37,50", "37,50", "F1"}; }
// The first two arguments are empty and come out as 28 spaces. Arguments 7 and 8 are the start and
// end order numbers, 101 and 180.
std::vector<std::string> registro61() {
  return {"", "", "15012013", "02", "D", "", "101", "180", "4512,30", "4512,30", "812,21",
          "0", "0", "18,00", ""};
}
std::vector<std::string> registro61R() { return {"012013", "CHOC001", "3,000", "37,50", "37,50", "18,00"}; }

// The date reordered to aaaammdd, so 02012013 becomes 20130102, followed by the serial. Together
// they are the 28 characters after each daily type.
const std::string kDay = "20130102" + kSerial;

TEST_F(RecordTest, PrinterLinesAreBuiltWhole) {
  open_period();
  struct Row {
    const Layout* layout;
    std::vector<std::string> args;
    std::string line;
  };
  // Each line is assembled field by field. For 60M the widths are 3+28+3+2+6+6+6+3+16+16+37 = 126.
  // Quantities such as 3,000 keep three decimals in thirteen digits.
  const Row rows[] = {
      {&Registro60M, registro60M(),
       "60M" + kDay + "001" + "2D" + "004293" + "004297" + "000201" + "001" + "0000000000014940" +
           "0000000004841257" + std::string(37, ' ')},
      {&Registro60A, registro60A(), "60A" + kDay + "1800" + "000000010140" + std::string(79, ' ')},
      {&Registro60D, registro60D(),
       "60D" + kDay + "CHOC001       " + "0000000003000" + "0000000000003750" + "0000000000003750" +
           "1800" + "0000000000675" + std::string(19, ' ')},
      {&Registro60I, registro60I(),
       "60I" + kDay + "2D" + "004294" + "001" + "CHOC001       " + "0000000002000" + "0000000001250" +
           "000000002500" + "1800" + "000000000450" + std::string(16, ' ')},
      {&Registro60R, registro60R(),
       "60R" + std::string("012013") + "CHOC001       " + "0000000003000" + "0000000000003750" +
           "0000000000003750" + "F1  " + std::string(54, ' ')},
      {&Registro61, registro61(),
       "61" + std::string(28, ' ') + "20130115" + "02" + "D  " + "  " + "000101" + "000180" +
           "0000000451230" + "0000000451230" + "000000081221" + "0000000000000" + "0000000000000" +
           "1800" + " "},
      {&Registro61R, registro61R(),
       "61R" + std::string("012013") + "CHOC001       " + "0000000003000" + "0000000000003750" +
           "0000000000003750" + "1800" + std::string(54, ' ')},
  };
  for (const Row& r : rows) {
    Built b = run(*r.layout, r.args);
    ASSERT_TRUE(b.accepted) << r.layout->type << ": " << b.text;
    EXPECT_EQ(b.text, r.line) << r.layout->type;
    EXPECT_EQ(b.text.size(), 126u) << r.layout->type;
  }
  // Five type-60 lines and two type-61 lines were accepted; each subtype adds to its type's
  // counter.
  EXPECT_EQ(s.count(Counter::R60), 5);
  EXPECT_EQ(s.count(Counter::R61), 2);
}

TEST_F(RecordTest, EmptySituationIsTextAndEmptyRateIsNumber) {
  open_period();
  Built situation = run(Registro60A, with(registro60A(), 3, ""));
  ASSERT_TRUE(situation.accepted) << situation.text;
  // The 3-character type plus the 28 characters of day and serial put the situation at column 31.
  // An empty situation is text, so it is written as spaces.
  EXPECT_EQ(situation.text.substr(31, 4), "    ");
  Built rate = run(Registro61R, with(registro61R(), 6, ""));
  ASSERT_TRUE(rate.accepted) << rate.text;
  // 3 + 6 + 14 + 13 + 16 + 16 = 68, where the rate starts. An empty rate is a number, so it is
  // written as zeros.
  EXPECT_EQ(rate.text.substr(68, 4), "0000");
  // The model of an item line is not checked; that of a master line is.
  EXPECT_TRUE(run(Registro60I, with(registro60I(), 3, "99")).accepted);
}

// The end of each period message, for a date given as aaaammdd and checked against January 2013.
std::string outside(const std::string& date) {
  return " :: A Data está fora do período indicado no Registro10 :: Data: " + date +
         " Período: de 01/01/2013 até 31/01/2013";
}

struct PrinterCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string message;  // UTF-8
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterMessages : public RecordTest, public ::testing::WithParamInterface<PrinterCase> {};

TEST_P(PrinterMessages, AreGivenInFull) {
  open_period();
  const PrinterCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  // A refused line must give exactly the expected message and leave both counters at zero.
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.message));
  EXPECT_EQ(s.count(Counter::R60) + s.count(Counter::R61), 0);
}

// Message heads shared by the cases. The same text carries -1 or -8 depending on which check of
// the layout refuses.
const std::string kDate = "-1   Data de Emissão Inválida (AAAAMMDD) :: ";
const std::string kPeriod = "-8   Data de Emissão Inválida (AAAAMMDD)";
const std::string kModel = "-2   Código de Modelo de Documento Fiscal Inválido :: ";
const std::string kMonth = "-1   Mês/Ano de Emissão Inválido (MMAAAA) :: ";

// Where two arguments are wrong, the case shows which check runs first. The date in a message is
// reordered, so 32012013 gives 20130132, and an empty date gives 00000000. The 60M model is text,
// so 2 is padded to "2 ". Record 61 is refused when its start order, 10, is above its end, 9.
INSTANTIATE_TEST_SUITE_P(
    Each, PrinterMessages,
    ::testing::Values(
        PrinterCase{"r60M_date", &Registro60M, with(registro60M(), 1, "32012013"), kDate + "20130132"},
        // The model comes before the period.
        PrinterCase{"r60M_model_before_period", &Registro60M, with(with(registro60M(), 4, "99"), 1, "01022013"),
                    kModel + "99"},
        PrinterCase{"r60M_model_is_text", &Registro60M, with(registro60M(), 4, "2"), kModel + "2 "},
        PrinterCase{"r60M_period", &Registro60M, with(registro60M(), 1, "01022013"), kPeriod + outside("20130201")},
        PrinterCase{"r60A_date", &Registro60A, with(registro60A(), 1, ""), kDate + "00000000"},
        PrinterCase{"r60A_period", &Registro60A, with(registro60A(), 1, "31122012"), kPeriod + outside("20121231")},
        PrinterCase{"r60D_date", &Registro60D, with(registro60D(), 1, "29022013"), kDate + "20130229"},
        PrinterCase{"r60D_period", &Registro60D, with(registro60D(), 1, "01022013"), kPeriod + outside("20130201")},
        PrinterCase{"r60I_date", &Registro60I, with(registro60I(), 1, "31042013"), kDate + "20130431"},
        PrinterCase{"r60I_period", &Registro60I, with(registro60I(), 1, "31122012"), kPeriod + outside("20121231")},
        PrinterCase{"r60R_month", &Registro60R, with(registro60R(), 1, "132013"), kMonth + "132013"},
        PrinterCase{"r61R_month", &Registro61R, with(registro61R(), 1, "002013"), kMonth + "002013"},
        PrinterCase{"r61_date", &Registro61, with(registro61(), 3, "15132013"), kDate + "20131315"},
        // The model comes before the order of the numbers.
        PrinterCase{"r61_model_before_order", &Registro61, with(with(registro61(), 4, "05"), 8, "100"),
                    kModel + "05"},
        PrinterCase{"r61_order", &Registro61, with(with(registro61(), 7, "10"), 8, "9"),
                    "-3   Número de Ordem de Documento Fiscal de mesmo Modelo, Série e Subsérie no Inicio do Dia deve ser Maior que o Número de Fim de Dia"},
        PrinterCase{"r61_period", &Registro61, with(registro61(), 3, "01022013"),
                    "-4   Data de Emissão Inválida (AAAAMMDD)" + outside("20130201")}),
    [](const auto& info) { return std::string(info.param.name); });

// One daily layout, with the 1-based index of its date argument and the five-character head of its
// out-of-period message.
struct Dated {
  const Layout* layout;
  std::vector<std::string> args;
  std::size_t date;  // its argument
  std::string code;  // of its period message
};

std::vector<Dated> dated() {
  return {{&Registro60M, registro60M(), 1, "-8   "}, {&Registro60A, registro60A(), 1, "-8   "},
          {&Registro60D, registro60D(), 1, "-8   "}, {&Registro60I, registro60I(), 1, "-8   "},
          {&Registro61, registro61(), 3, "-4   "}};
}

TEST_F(RecordTest, DailyLinesFallWithinThePeriodBothEndsIncluded) {
  open_period();
  for (const Dated& d : dated()) {
    for (const char* inside : {"01012013", "31012013"})
      EXPECT_TRUE(run(*d.layout, with(d.args, d.date, inside)).accepted) << d.layout->type << " " << inside;
    // 31/12/2012 and 01/02/2013 each lie one day outside an end of the period.
    for (const char* out : {"31122012", "01022013"})
      EXPECT_EQ(run(*d.layout, with(d.args, d.date, out)).text.substr(0, 5), d.code)
          << d.layout->type << " " << out;
  }
  // Only the in-period lines count: two each for the four type-60 layouts make 8, and two record
  // 61 lines make 2.
  EXPECT_EQ(s.count(Counter::R60), 8);
  EXPECT_EQ(s.count(Counter::R61), 2);
}

TEST_F(RecordTest, MonthlyLinesNeedNoPeriod) {
  // No record 10 yet: every daily line is outside the (empty) period, the monthly ones pass.
  for (const Dated& d : dated()) EXPECT_EQ(run(*d.layout, d.args).text.substr(0, 5), d.code) << d.layout->type;
  // Before any record 10 the monthly lines are still accepted.
  EXPECT_TRUE(run(Registro60R, registro60R()).accepted);
  EXPECT_TRUE(run(Registro61R, registro61R()).accepted);
  open_period();
  // A month other than that of the period is taken as it is.
  EXPECT_TRUE(run(Registro60R, with(registro60R(), 1, "122012")).accepted);
  EXPECT_TRUE(run(Registro61R, with(registro61R(), 1, "022013")).accepted);
  // Only the four monthly lines were counted, two of each type.
  EXPECT_EQ(s.count(Counter::R60), 2);
  EXPECT_EQ(s.count(Counter::R61), 2);
}

TEST_F(RecordTest, EveryPrinterSubtypeCountsAsItsType) {
  open_period();
  // Record 61 gets an end order of 101, equal to its start, and is still accepted.
  const std::pair<const Layout*, std::vector<std::string>> day[] = {
      {&Registro60M, registro60M()}, {&Registro60A, registro60A()}, {&Registro60A, registro60A()},
      {&Registro60D, registro60D()}, {&Registro60D, registro60D()}, {&Registro60D, registro60D()},
      {&Registro60R, registro60R()}, {&Registro61, with(registro61(), 8, "101")},
      {&Registro61R, registro61R()}};
  for (const auto& [layout, args] : day) ASSERT_TRUE(run(*layout, args).accepted) << layout->type;
  // A 60A line with an empty date is refused and adds nothing to the counts.
  EXPECT_FALSE(run(Registro60A, with(registro60A(), 1, "")).accepted);
  // 60M, two 60A, three 60D and 60R make seven.
  EXPECT_EQ(s.count(Counter::R60), 7);
  EXPECT_EQ(s.count(Counter::R61), 2);
}

}  // namespace
}  // namespace esc::testing

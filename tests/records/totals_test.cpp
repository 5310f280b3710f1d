/*
 * Checks Registro90, which builds the totals record for a given line index. Each line has a
 * 30-character head of "90", the taxpayer's CNPJ and registration, then ten-character entries of a
 * type and an eight-digit count, with a final 99 entry for the total. Blanks fill to column 125
 * and the line count is the last character. Nine entries fit on a line, so more types spill onto
 * further lines, and an index beyond them is refused.
 */
#include "records/totals.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace esc::testing {
namespace {

const std::string kHead = std::string("90") + "11222333000181" + "110042490114  ";

// A ten-character entry: entry("70", 10) is "7000000010".
std::string entry(const char* type, int n) {
  std::string c = std::to_string(n);
  return type + std::string(8 - c.size(), '0') + c;
}

// Fills to 125 so that the line count lands as the 126th character.
std::string padded(std::string s) {
  s.resize(125, ' ');
  return s;
}

TEST_F(RecordTest, Registro90OneLine) {
  open_period();
  s.count(Counter::R11) = 1;
  s.count(Counter::R50) = 12;
  Built b = Registro90(s, 0);
  ASSERT_TRUE(b.accepted) << b.text;
  // R11 gets no entry here; the total 15 is 3 plus the 12 of record 50.
  EXPECT_EQ(b.text, padded(kHead + "5000000012" + "9900000015") + "1");
  EXPECT_EQ(b.text.size(), 126u);
  EXPECT_EQ(Registro90(s, 1).text, ansi("-3   Valor de índice inválido :: 1 (valor máximo do índice = 0)"));
  EXPECT_EQ(Registro90(s, -1).text, ansi("-3   Valor de índice inválido :: -1 (valor máximo do índice = 0)"));
  EXPECT_EQ(Registro90(s, 0).text, b.text);  // nothing kept between calls
}

TEST_F(RecordTest, Registro90WithNothingCountedHasOnlyTheTotal) {
  open_period();
  EXPECT_EQ(Registro90(s, 0).text, padded(kHead + "9900000003") + "1");
}

TEST_F(RecordTest, Registro90SplitsAtNineEntries) {
  open_period();
  const Counter eight[] = {Counter::R50, Counter::R51, Counter::R53, Counter::R54,
                           Counter::R55, Counter::R56, Counter::R57, Counter::R60};
  for (Counter c : eight) s.count(c) = 1;
  Built one = Registro90(s, 0);
  // Eight types and the total fill columns 30 to 119, so one line is enough.
  EXPECT_EQ(one.text.substr(100, 10), "6000000001");
  EXPECT_EQ(one.text.substr(110, 10), "9900000011");
  EXPECT_EQ(one.text.back(), '1');
  EXPECT_EQ(Registro90(s, 1).text.substr(0, 5), "-3   ");

  s.count(Counter::R61) = 2;
  // A ninth type leaves no room for the 99 entry, which moves alone to a second line, and both
  // lines end in "2".
  Built first = Registro90(s, 0);
  Built second = Registro90(s, 1);
  EXPECT_EQ(first.text, kHead + entry("50", 1) + entry("51", 1) + entry("53", 1) + entry("54", 1) +
                            entry("55", 1) + entry("56", 1) + entry("57", 1) + entry("60", 1) +
                            entry("61", 2) + std::string(5, ' ') + "2");
  // 3 + 10 counted + 1 for the second line.
  EXPECT_EQ(second.text, padded(kHead + "9900000014") + "2");
}

TEST_F(RecordTest, Registro90AllTypesGiveThreeLines) {
  open_period();
  const Counter all[] = {Counter::R50, Counter::R51, Counter::R53, Counter::R54, Counter::R55,
                         Counter::R56, Counter::R57, Counter::R60, Counter::R61, Counter::R70,
                         Counter::R71, Counter::R74, Counter::R75, Counter::R76, Counter::R77,
                         Counter::R85, Counter::R86, Counter::R88};
  int sum = 0, n = 1;
  for (Counter c : all) sum += s.count(c) = n++;
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) lines.push_back(Registro90(s, i).text);
  for (const auto& l : lines) {
    EXPECT_EQ(l.size(), 126u);
    EXPECT_EQ(l.back(), '3');
  }
  EXPECT_EQ(lines[1].substr(30, 10), entry("70", 10));
  // Eighteen types make two full lines of nine; the third line holds the total, which is 3 plus
  // the counts plus 2 for the extra lines.
  EXPECT_EQ(lines[2], padded(kHead + entry("99", 3 + sum + 2)) + "3");
  EXPECT_EQ(Registro90(s, 3).text,
            ansi("-3   Valor de índice inválido :: 3 (valor máximo do índice = 2)"));
}

TEST_F(RecordTest, Registro90ListsTypesInFileOrder) {
  open_period();
  s.count(Counter::R57) = 20;
  s.count(Counter::R56) = 5;
  // Entries follow the type order, not the order in which the counts were set.
  EXPECT_EQ(Registro90(s, 0).text.substr(30, 20), "56000000055700000020");
}

TEST_F(RecordTest, Registro90NeedsAnIdentifiedTaxpayer) {
  // With no taxpayer, the blank registration is refused; once a bad CNPJ is set it is reported
  // first as -1, and a closed session beats both.
  EXPECT_EQ(Registro90(s, 0).text, ansi("-2   Inscrição Estadual Inválida :: ") + std::string(14, ' '));
  s.taxpayer_cnpj = "11222333000182";
  EXPECT_EQ(Registro90(s, 0).text, ansi("-1   CGC/MF ou CPF Inválido :: 11222333000182"));
  s.open = false;
  EXPECT_EQ(Registro90(s, 0).text, kNotStarted);
}

TEST_F(RecordTest, Registro90AcceptsATaxpayerIdentifiedByCpf) {
  ASSERT_TRUE(run(layouts::Registro10, with(registro10(), 1, "111.444.777-35")).accepted);
  Built b = Registro90(s, 0);
  ASSERT_TRUE(b.accepted) << b.text;
  // A CPF taxpayer is written zero-filled to 14 digits after "90".
  EXPECT_EQ(b.text.substr(2, 14), "00011144477735");
}

}  // namespace
}  // namespace esc::testing

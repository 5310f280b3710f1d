// Paraíba's records without checks: every call within a session gives its line.
#include <gtest/gtest.h>

#include "paraiba_lines.hpp"

namespace esc::testing::paraiba {
namespace {

using namespace layouts;

// Gives the fields "1" to "n", so the expected line shows each field's width and fill through its
// own number.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> args;
  for (int i = 1; i <= n; ++i) args.push_back(std::to_string(i));
  return args;
}

class PureLayout : public RecordTest, public ::testing::WithParamInterface<LineCase> {};

// These records check nothing, so every case must be accepted, be 126 characters long and raise
// R88 once.
TEST_P(PureLayout, LineIsBuiltWholeAndCountsAs88) {
  const LineCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, c.expected);
  EXPECT_EQ(b.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R88), 1);
}

// Widths differ field by field: in 8814 the fourth field is written in two digits (04) and the
// sixth in three (006). Amounts drop separators and sign, so 1.000,00 becomes 100000 and -8 is
// written like 8. A punctuated CNPJ keeps only its digits. Fields longer than their width keep
// their first characters: 0120130 gives 012013, 123 gives 12 and 12345678 gives 1234567. Empty
// number fields become zeros and empty text fields become spaces, and the empty one-character
// field of 8830 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Paraiba, PureLayout,
    ::testing::Values(
        LineCase{"r8814", &Registro8814_PB, numbered(17),
                 "8814" + digits("1", 9) + digits("2", 9) + digits("3", 9) + "04" + digits("5", 9) + "006" +
                     "07" + digits("8", 9) + digits("9", 9) + "10" + "11" + digits("12", 9) +
                     digits("13", 9) + digits("14", 9) + digits("15", 9) + digits("16", 9) +
                     digits("17", 9) + blanks(3)},
        LineCase{"r8815", &Registro8815_PB, {"1.000,00", "2", "3", "4", "5", "6", "7", "-8"},
                 "8815" + digits("100000", 13) + digits("2", 13) + digits("3", 13) + digits("4", 13) +
                     digits("5", 13) + digits("6", 13) + digits("7", 13) + digits("8", 13) + blanks(18)},
        LineCase{"r8816", &Registro8816_PB, numbered(5),
                 "8816" + digits("1", 13) + digits("2", 13) + digits("3", 13) + digits("4", 13) +
                     digits("5", 13) + blanks(57)},
        LineCase{"r8817", &Registro8817_PB, numbered(14),
                 "8817" + digits("1", 9) + digits("2", 9) + digits("3", 9) + "04" + digits("5", 9) +
                     digits("6", 9) + digits("7", 9) + digits("8", 9) + digits("9", 9) + digits("10", 9) +
                     digits("11", 9) + digits("12", 9) + digits("13", 9) + digits("14", 9) + blanks(3)},
        LineCase{"r8819", &Registro8819_PB, {"012013", "11.222.333/0001-81", "PB", "TEXTO", "5", "6", "7"},
                 "8819" + std::string("012013") + "11222333000181" + "PB" + text("TEXTO", 20) +
                     digits("5", 20) + digits("6", 20) + "07" + blanks(38)},
        // Every field empty: zeros in the numbers, spaces in the texts.
        LineCase{"r8819_empty", &Registro8819_PB, std::vector<std::string>(7),
                 "8819" + digits("", 6) + digits("", 14) + blanks(2) + blanks(20) + digits("", 20) +
                     digits("", 20) + digits("", 2) + blanks(38)},
        LineCase{"r8820", &Registro8820_PB, {"012013", "1", "11222333000181", "1234567"},
                 "8820" + std::string("012013") + "01" + "11222333000181" + "1234567" + blanks(93)},
        // More digits than the width: the first ones stay.
        LineCase{"r8820_long", &Registro8820_PB, {"0120130", "123", "", "12345678"},
                 "8820" + std::string("012013") + "12" + digits("", 14) + "1234567" + blanks(93)},
        LineCase{"r8821", &Registro8821_PB, {"012013", "1,00", "2,00", "3,00"},
                 "8821" + std::string("012013") + digits("100", 13) + digits("200", 13) + digits("300", 13) +
                     blanks(77)},
        LineCase{"r8823", &Registro8823_PB, {"012013", "45,67"},
                 "8823" + std::string("012013") + digits("4567", 13) + blanks(103)},
        LineCase{"r8825", &Registro8825_PB, {"1", "ABC-1", "3", "4", "5", "6", "7"},
                 "8825" + digits("1", 13) + text("ABC-1", 13) + digits("3", 13) + digits("4", 13) +
                     digits("5", 13) + digits("6", 13) + "7" + blanks(43)},
        LineCase{"r8830", &Registro8830_PB, {"RESPONSAVEL PELA GIM", "1", "V1.0"},
                 "8830" + text("RESPONSAVEL PELA GIM", 32) + "1" + text("V1.0", 8) + blanks(81)},
        LineCase{"r8830_empty", &Registro8830_PB, std::vector<std::string>(3),
                 "8830" + blanks(32) + "0" + blanks(8) + blanks(81)}),
    case_name);

}  // namespace
}  // namespace esc::testing::paraiba

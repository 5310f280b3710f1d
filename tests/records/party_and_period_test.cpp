// The CNPJ-or-CPF check and the period check as every record that uses them sees them.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "records/totals.hpp"

namespace esc::testing {
namespace {

using layouts::Registro10;
using layouts::Registro50;
using layouts::Registro51;
using layouts::Registro53;

std::vector<std::string> registro50(std::string party) {
  return {std::move(party), "ISENTO", "15012013", "SP", "01", "1", "123", "5102",
          "P", "100,00", "100,00", "18,00", "0", "0", "1800", "N"};
}
std::vector<std::string> registro51(std::string party) {
  return {std::move(party), "ISENTO", "15012013", "SP", "1", "123", "5102", "100,00", "10,00",
          "0", "0", "N"};
}
std::vector<std::string> registro53(std::string party) {
  return {std::move(party), "ISENTO", "15012013", "SP", "01", "1", "123", "5405",
          "P", "100,00", "18,00", "0", "N", "1"};
}

struct PartyCase {
  const char* name;
  std::string party;
  bool accepted;
  std::string written;  // the fourteen digits of the line or of the message
};
void PrintTo(const PartyCase& c, std::ostream* os) { *os << c.name; }

class PartyOfAnInvoice : public RecordTest, public ::testing::WithParamInterface<PartyCase> {};

// 529.982.247-25 is a valid CPF; 11.222.333/0001-81 a valid CNPJ.
TEST_P(PartyOfAnInvoice, IsACnpjOrExactlyElevenDigitsOfACpf) {
  open_period();
  const PartyCase& c = GetParam();
  const std::pair<const Layout*, std::vector<std::string>> calls[] = {
      {&Registro50, registro50(c.party)},
      {&Registro51, registro51(c.party)},
      {&Registro53, registro53(c.party)},
  };
  for (const auto& [layout, args] : calls) {
    Built b = run(*layout, args);
    EXPECT_EQ(b.accepted, c.accepted) << layout->type << ": " << b.text;
    std::string expected = c.accepted ? c.written : ansi("-2   CNPJ ou CPF Inválido :: " + c.written);
    EXPECT_EQ(c.accepted ? b.text.substr(2, 14) : b.text, expected) << layout->type;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, PartyOfAnInvoice,
    ::testing::Values(
        PartyCase{"cpf_eleven_digits", "52998224725", true, "00052998224725"},
        PartyCase{"cpf_punctuated", "529.982.247-25", true, "00052998224725"},
        PartyCase{"cnpj", "11.222.333/0001-81", true, "11222333000181"},
        // A party abroad: no number at all is written as zeros.
        PartyCase{"empty", "", true, "00000000000000"},
        // A valid CPF followed by more digits is no CPF, and no CNPJ either.
        PartyCase{"cpf_and_one_digit", "529982247250", false, "00529982247250"},
        PartyCase{"cpf_and_three_digits", "52998224725999", false, "52998224725999"},
        PartyCase{"cpf_short_of_a_digit", "5299822472", false, "00005299822472"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordTest, TaxpayerCpfWithMoreDigitsIsRefusedSoTheFileCanBeClosed) {
  auto args = registro10();
  EXPECT_EQ(run(Registro10, with(args, 1, "529982247250")).text,
            ansi("-6   CGC/MF ou CPF Inválido :: 00529982247250"));
  Built cpf = run(Registro10, with(args, 1, "529.982.247-25"));
  ASSERT_TRUE(cpf.accepted) << cpf.text;
  EXPECT_EQ(cpf.text.substr(2, 14), "00052998224725");
  EXPECT_TRUE(Registro90(s, 0).accepted);
}

// Before any record 10 no date is in the period, not even 30/12/1899 whose date value is
// the 0 of the empty period.
TEST_F(RecordTest, NoDateIsInThePeriodBeforeRecord10) {
  const std::string message =
      "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: A Data está fora do período "
      "indicado no Registro10 :: Data: 18991230 Período: ";
  EXPECT_EQ(run(Registro50, with(registro50("11222333000181"), 3, "30121899")).text, ansi(message));
  EXPECT_EQ(run(Registro51, with(registro51("11222333000181"), 3, "30121899")).text.substr(0, 5), "-7   ");
  EXPECT_EQ(run(Registro53, with(registro53("11222333000181"), 3, "30121899")).text.substr(0, 5), "-8   ");
  EXPECT_EQ(s.count(Counter::R50) + s.count(Counter::R51) + s.count(Counter::R53), 0);
}

}  // namespace
}  // namespace esc::testing

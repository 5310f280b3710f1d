// Type-88 lines of their own lengths through the shared library, and their count in the
// totals record.
#include <string>

#include "library.hpp"

namespace boundary_test {
namespace {

// Unlike the other fixtures, this one installs no reference files, because none of the builders
// used here is checked against them.
class Type88SecondLines : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing before starting gives each test a session with zero counts, even if an earlier test
    // left one open.
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  // A single output buffer is reused by each direct builder call in the test, so each call
  // overwrites the text the previous one left.
  Short out;
};

// Only the equipment code varies: "2" is accepted and "0" is refused with "-1".
std::string registro88sp01(const char* equipment) {
  // The Shorts live in an array until the call returns, because the builder gets only their
  // pointers.
  Short a[] = {Short("ECF-IF 0001"), Short("1"), Short(equipment)};
  Short out;
  ESC(Registro88SP01)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr());
  return out.str();
}

// 88T takes 18 fields, and only the 16th varies: an empty value is accepted, while "XX" is refused
// with "-9".
std::string registro88t(const char* plate_2_state) {
  Short a[] = {Short("11222333000181"), Short("15012013"), Short("SP"), Short("01"), Short("1"),
               Short("123"), Short("P"), Short("1"), Short("11222333000181"), Short("SP"),
               Short("110.042.490.114"), Short("1"), Short("ABC1234"), Short("SP"), Short(""),
               Short(plate_2_state), Short(""), Short("")};
  Short out;
  ESC(Registro88T)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                   a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr(), a[11].ptr(),
                   a[12].ptr(), a[13].ptr(), a[14].ptr(), a[15].ptr(), a[16].ptr(), a[17].ptr());
  return out.str();
}

TEST_F(Type88SecondLines, OwnLengthsAndOneSharedCount) {
  // The refusal made outside the session is not one of the three refusals counted below, because
  // the session is started again afterwards.
  ESC(Finaliza_SIntegra)();
  EXPECT_EQ(registro88sp01("2"), "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada");
  ESC(Inicia_SIntegra)();

  Short r10[] = {Short("11.222.333/0001-81"), Short("110.042.490.114"), Short("LOJA"), Short("SAO PAULO"),
                 Short("SP"), Short(""), Short("01012013"), Short("31012013"), Short("3"), Short("3"),
                 Short("1")};
  ESC(Registro10)(out.ptr(), r10[0].ptr(), r10[1].ptr(), r10[2].ptr(), r10[3].ptr(), r10[4].ptr(),
                  r10[5].ptr(), r10[6].ptr(), r10[7].ptr(), r10[8].ptr(), r10[9].ptr(), r10[10].ptr());
  ASSERT_EQ(out.str().size(), 126u) << out.str();

  // The text field is padded with spaces to 20 characters: 11 of text and 9 spaces. The "1" is
  // padded with zeros to "001", and the equipment code "2" closes the line, so it is far shorter
  // than 126.
  EXPECT_EQ(registro88sp01("2"), "88SP01ECF-IF 0001         0012");
  EXPECT_EQ(registro88sp01("0"), "-1   C\xF3" "digo do tipo de equipamento inv\xE1lido :: 0");
  EXPECT_EQ(registro88t("").size(), 126u);
  EXPECT_EQ(registro88t("XX"),
            "-9   Unidade da Federa\xE7\xE3o correspondente \xE0 placa 2 Inv\xE1lida :: XX");

  // 88TMA is two characters longer than a SINTEGRA line, and its state is reported last.
  Short tma[] = {Short("1"), Short("AB"), Short("123"), Short(""), Short(""), Short(""), Short("XX"),
                 Short("15012013"), Short(""), Short(""), Short(""), Short(""), Short("20012013"), Short("")};
  ESC(Registro88TMA)(out.ptr(), tma[0].ptr(), tma[1].ptr(), tma[2].ptr(), tma[3].ptr(), tma[4].ptr(),
                     tma[5].ptr(), tma[6].ptr(), tma[7].ptr(), tma[8].ptr(), tma[9].ptr(),
                     tma[10].ptr(), tma[11].ptr(), tma[12].ptr(), tma[13].ptr());
  EXPECT_EQ(out.str(), "-1   Unidade da Federa\xE7\xE3o Inv\xE1lida :: XX");
  // Only the state is replaced, so the accepted 128-character line shows that "XX" was the only
  // reason for the refusal above.
  tma[6] = Short("SP");
  ESC(Registro88TMA)(out.ptr(), tma[0].ptr(), tma[1].ptr(), tma[2].ptr(), tma[3].ptr(), tma[4].ptr(),
                     tma[5].ptr(), tma[6].ptr(), tma[7].ptr(), tma[8].ptr(), tma[9].ptr(),
                     tma[10].ptr(), tma[11].ptr(), tma[12].ptr(), tma[13].ptr());
  EXPECT_EQ(out.str().size(), 128u);

  // The longest line of the family.
  Short sp02[] = {Short("31012013"), Short("CHOC-001"), Short("CHOCOLATE"), Short("KG"), Short("15000"),
                  Short("2000"), Short("30000"), Short("1"), Short("11222333000181"),
                  Short("110.042.490.114"), Short("SP")};
  ESC(Registro88SP02)(out.ptr(), sp02[0].ptr(), sp02[1].ptr(), sp02[2].ptr(), sp02[3].ptr(),
                      sp02[4].ptr(), sp02[5].ptr(), sp02[6].ptr(), sp02[7].ptr(), sp02[8].ptr(),
                      sp02[9].ptr(), sp02[10].ptr());
  // The field values are arbitrary; what is checked is the 157-character length and the text of
  // the last 30 characters.
  ASSERT_EQ(out.str().size(), 157u) << out.str();
  EXPECT_EQ(out.str().substr(127), "11222333000181110042490114  SP");

  // Four type-88 lines accepted, three refused: one entry 88 in the totals.
  ESC(Registro90)(out.ptr(), 0);
  ASSERT_EQ(out.str().size(), 126u) << out.str();
  // Four lines are accepted (88SP01, 88T, 88TMA and 88SP02), so the total is 4 + 3 = 7. The three
  // refusals add nothing.
  EXPECT_EQ(out.str().substr(30, 20), "88000000049900000007");
}

}  // namespace
}  // namespace boundary_test

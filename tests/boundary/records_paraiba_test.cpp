// A Paraíba taxpayer's type-88 lines made through the shared library, as a host makes them,
// and their count in record 90.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

// Every helper writes into the fixture's one output buffer and returns a copy of it, so each call
// replaces the text of the one before.
class ParaibaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    install_reference_files();
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  // Record 10 for a PB taxpayer; its IE "16.000.000-9" appears again in the 8801 line and in
  // record 90.
  std::string registro10() {
    Short a[] = {Short("11.222.333/0001-81"), Short("16.000.000-9"), Short("COMERCIAL PARAIBANA LTDA"),
                 Short("JOAO PESSOA"), Short("PB"), Short("8332221111"), Short("01012013"),
                 Short("31012013"), Short("3"), Short("3"), Short("1")};
    ESC(Registro10)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                    a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr());
    return out.str();
  }
  // Only the IE varies; the other fields are one amount of 1.500,00, six zeros and 270,00.
  std::string registro8801(const std::string& ie) {
    Short a[] = {Short(ie), Short("012013"), Short("N"), Short("1.500,00"), Short("0"), Short("0"),
                 Short("0"), Short("0"), Short("0"), Short("0"), Short("270,00")};
    ESC(Registro8801_PB)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                         a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr());
    return out.str();
  }
  // Only the email varies; "maria", which has no "@", is refused with "-2".
  std::string registro8805(const std::string& email) {
    Short a[] = {Short("12345678909"), Short("CRC-PB"), Short("MARIA CONTADORA"), Short("8332221112"),
                 Short(email)};
    ESC(Registro8805_PB)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr());
    return out.str();
  }
  // The party may be a CNPJ or a CPF, and the CFOP "5999" is refused.
  std::string registro8850(const std::string& party, const std::string& cfop) {
    Short a[] = {Short(party), Short("ISENTO"), Short("15012013"), Short("PB"), Short("55"), Short("1"),
                 Short("4521"), Short(cfop), Short("VENDA"), Short("1.500,00")};
    ESC(Registro8850_PB)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                         a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr());
    return out.str();
  }

  Short out;
};

TEST_F(ParaibaFile, LinesCountUnder88InRecord90) {
  ASSERT_EQ(registro10().size(), 126u);
  std::vector<std::string> lines = {registro8801("16.000.000-9"), registro8805("maria@contab.com.br"),
                                    registro8850("11.222.333/0001-81", "5102"),
                                    registro8850("123.456.789-09", "5102")};
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 126u) << l;
  // A worked line: "8801", the IE digits "160000009", "012013", "N", 1.500,00 as 13 digits
  // "0000000150000", six zero amounts of 13 digits each (78 zeros), 270,00 as "0000000027000",
  // then 2 spaces: 126 characters.
  EXPECT_EQ(lines[0], "8801160000009012013N" + std::string("0000000150000") + std::string(78, '0') +
                          "0000000027000" + "  ");
  // A CPF party is padded with zeros to 14 digits: "123.456.789-09" becomes "00012345678909" after
  // "8850".
  EXPECT_EQ(lines[3].substr(0, 18), "885000012345678909");

  // Refused lines count nothing.
  EXPECT_EQ(registro8801("ISENTO"), "-1   Inscri\xE7\xE3o Estadual Inv\xE1lida :: 000000000");
  EXPECT_EQ(registro8805("maria"), "-2   Email Inv\xE1lido :: maria" + std::string(35, ' '));
  // 5999 is missing from the reference tables beside the executable, so this CFOP is refused.
  EXPECT_EQ(registro8850("11222333000181", "5999"),
            "-2   C\xF3" "digo Fiscal de Opera\xE7\xF5" "es e Presta\xE7\xF5" "es (CFOP) Inv\xE1lido :: 5999");

  ESC(Registro90)(out.ptr(), 0);
  std::string totals = out.str();
  EXPECT_EQ(totals.size(), 126u);
  // "90", the CNPJ digits, and then the IE digits "160000009" padded with spaces to 14.
  EXPECT_EQ(totals.substr(0, 30), "9011222333000181160000009     ");
  // Four accepted lines are counted under "88", and the total is 4 + 3 = 7. The three refused ones
  // add nothing.
  EXPECT_EQ(totals.substr(30, 20), "88000000049900000007");
  EXPECT_EQ(totals.back(), '1');
}

TEST_F(ParaibaFile, BuildersAnswerTheNotStartedMessageWithoutASession) {
  // Closing the session the fixture opened leaves the builders below with no session.
  ESC(Finaliza_SIntegra)();
  EXPECT_EQ(registro8801("160000009"), "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada");
  EXPECT_EQ(registro8850("11222333000181", "5102"), "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada");
}

}  // namespace
}  // namespace boundary_test

// A SINTEGRA file with the item, guide and fiscal-printer records, made through the
// shared library and closed with its totals.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

class PrinterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reference files are in place before the session opens.
    install_reference_files();
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  // Every totals line, by index until the index message.
  static std::vector<std::string> totals() {
    std::vector<std::string> lines;
    Short out;
    // At most ten indices are tried; the loop stops at the first answer starting with "-3   ",
    // which is what an index past the last totals line gets.
    for (int index = 0; index < 10; ++index) {
      ESC(Registro90)(out.ptr(), index);
      // rfind at position 0 tests for a prefix.
      if (out.str().rfind("-3   ", 0) == 0) break;
      lines.push_back(out.str());
    }
    return lines;
  }
};

const std::string kSerial = "BE091210100011265448";

TEST_F(PrinterFile, EveryTypeIsTotalledOnceWhateverItsSubtype) {
  // Seventeen accepted lines: records 10 and 11, two of 54, one each of 55, 56 and 57, seven of
  // the 60 family and three of the 61 family.
  std::vector<std::string> lines = {
      call(ESC(Registro10), {"11222333000181", "110042490114", "LOJA EXEMPLO LTDA", "SAO PAULO", "SP",
                             "1133334444", "01012013", "31012013", "3", "3", "1"}),
      call(ESC(Registro11), {"RUA DAS FLORES", "12", "", "CENTRO", "01310100", "MARIA", "1133334444"}),
      call(ESC(Registro54), {"07351962000134", "55", "1", "4521", "5102", "0", "1", "CHOC001", "2,000",
                             "25,00", "0", "25,00", "0", "0", "18,00"}),
      call(ESC(Registro54), {"07351962000134", "55", "1", "4521", "5102", "", "991", "", "0", "0", "1,50",
                             "0", "0", "0", "0"}),
      call(ESC(Registro55), {"11222333000181", "INEXISTENTE", "10012013", "SP", "RJ", "1", "1234",
                             "GNRE20130001", "150,00", "09022013", "012013", "PROTOCOLO ICMS 41/08"}),
      call(ESC(Registro56), {"11144477735", "55", "1", "456", "5102", "0", "1", "VEIC01", "1",
                             "07351962000134", "8,00", "9BWZZZ377VT004251"}),
      call(ESC(Registro57), {"07351962000134", "ISENTO", "55", "1", "4521", "5102", "060", "1", "CHOC001",
                             "LOTE2013A", ""}),
      call(ESC(Registro60M), {"02012013", kSerial, "1", "2D", "4293", "4297", "201", "1", "149,40", "48412,57"}),
      call(ESC(Registro60A), {"02012013", kSerial, "1800", "101,40"}),
      call(ESC(Registro60A), {"02012013", kSerial, "F1", "48,00"}),
      call(ESC(Registro60D), {"02012013", kSerial, "CHOC001", "3,000", "37,50", "37,50", "1800", "6,75"}),
      call(ESC(Registro60I), {"02012013", kSerial, "2D", "4294", "1", "CHOC001", "2,000", "12,50", "25,00",
                              "1800", "4,50"}),
      call(ESC(Registro60I), {"02012013", kSerial, "2D", "4296", "1", "CHOC001", "1,000", "12,50", "12,50",
                              "1800", "2,25"}),
      call(ESC(Registro60R), {"012013", "CHOC001", "3,000", "37,50", "37,50", "1800"}),
      call(ESC(Registro61), {"", "", "15012013", "02", "D", "", "101", "180", "4512,30", "4512,30",
                             "812,21", "0", "0", "18,00", ""}),
      call(ESC(Registro61R), {"012013", "CHOC001", "3,000", "37,50", "37,50", "18,00"}),
      call(ESC(Registro61R), {"012013", "BEB001", "12,000", "54,00", "54,00", "18,00"}),
  };
  // Refused lines count nothing: a guide of another taxpayer, an inverted number pair.
  EXPECT_EQ(call(ESC(Registro55), {"07351962000134", "INEXISTENTE", "10012013", "SP", "RJ", "1", "1234",
                                   "1", "1", "09022013", "012013", ""}),
            "-7   CNPJ Substituto Tribut\xE1rio Inv\xE1lido :: CNPJ deve ser igual ao do informante do Registro10");
  // A start number of 181, above the end number of 180, is refused.
  EXPECT_EQ(call(ESC(Registro61), {"", "", "15012013", "02", "D", "", "181", "180", "0", "0", "0", "0",
                                   "0", "0", ""}),
            "-3   N\xFAmero de Ordem de Documento Fiscal de mesmo Modelo, S\xE9rie e Subs\xE9rie no Inicio do "
            "Dia deve ser Maior que o N\xFAmero de Fim de Dia");

  // Counts by the first three characters; a plain record 61 appears as "61 ", with a trailing
  // blank.
  std::map<std::string, int> types;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.size(), 126u) << l;
    ++types[l.substr(0, 3)];
  }
  // All the 60 subtypes fall under one total, and so do 61 and 61R.
  EXPECT_EQ(types["60M"] + types["60A"] + types["60D"] + types["60I"] + types["60R"], 7);
  EXPECT_EQ(types["61 "] + types["61R"], 3);

  std::vector<std::string> closing = totals();
  ASSERT_EQ(closing.size(), 1u);
  // The 90 line holds record 10's CNPJ and state registration, then pairs of type and count; 55
  // shows 1 although two were built, because the refused one is not counted, and 99 shows 18, the
  // 17 lines plus this 90 line.
  std::string expected = std::string("90") + "11222333000181" + "110042490114  " + "5400000002" +
                         "5500000001" + "5600000001" + "5700000001" + "6000000007" + "6100000003" +
                         "9900000018";
  // Padded with blanks to 125 characters; the 126th is the final "1".
  expected.resize(125, ' ');
  EXPECT_EQ(closing[0], expected + "1");
}

TEST_F(PrinterFile, MessagesComeInTheSystemsCodePage) {
  // Month 13 is refused, and the value is echoed in the message.
  EXPECT_EQ(call(ESC(Registro60R), {"132013", "", "", "", "", ""}),
            "-1   M\xEAs/Ano de Emiss\xE3o Inv\xE1lido (MMAAAA) :: 132013");
  // No record 10 yet: the daily lines lie outside the empty period.
  std::string refused = call(ESC(Registro60A), {"02012013", kSerial, "", ""});
  EXPECT_EQ(refused.rfind("-8   Data de Emiss\xE3o Inv\xE1lida (AAAAMMDD) :: A Data est\xE1 fora do per\xEDodo "
                          "indicado no Registro10 :: Data: 20130102 Per\xEDodo: ",
                          0),
            0u)
      << refused;
}

}  // namespace
}  // namespace boundary_test

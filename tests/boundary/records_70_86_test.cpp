// A SINTEGRA file with the freight, inventory, telecommunication and export records,
// made through the shared library and closed with its totals.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

class ServicesAndExportsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reference files first, then a new session, as in the record 54 to 61 tests.
    install_reference_files();
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }
};

// Field lists for records 85 and 86; neither record needs a record 10 to be accepted.
std::string registro85() {
  return call(ESC(Registro85), {"1300123456", "10012013", "1", "130012345001", "11012013", "MSKU1234567",
                                "20012013", "01", "249", "25012013", "123", "09012013", "55", "1"});
}
std::string registro86() {
  return call(ESC(Registro86), {"130012345001", "11012013", "07351962000134", "647381200112", "SP", "4521",
                                "03012013", "55", "1", "CHOC001", "500,000", "12,50", "6250,00", "1"});
}

TEST_F(ServicesAndExportsFile, EveryRecordTypeIsTotalled) {
  // Ten accepted lines: records 10 and 11, plus one each of 70, 71, 74, 75, 76, 77, 85 and 86.
  std::vector<std::string> lines = {
      call(ESC(Registro10), {"11222333000181", "110042490114", "LOJA EXEMPLO LTDA", "SAO PAULO", "SP",
                             "1133334444", "01012013", "31012013", "3", "3", "1"}),
      call(ESC(Registro11), {"RUA DAS FLORES", "12", "", "CENTRO", "01310100", "MARIA", "1133334444"}),
      call(ESC(Registro70), {"07351962000134", "647381200112", "15012013", "SP", "08", "U", "", "4521",
                             "1102", "150,00", "150,00", "18,00", "0", "0", "1", "N"}),
      call(ESC(Registro71), {"11222333000181", "110042490114", "15012013", "SP", "08", "U", "", "4521", "MG",
                             "08936425000119", "3171234560046", "14012013", "55", "1", "9120", "1245,00"}),
      call(ESC(Registro74), {"31122012", "CHOC001", "1000,000", "150,00", "1", "", "", "SP"}),
      call(ESC(Registro75), {"01012013", "31012013", "CHOC001", "18063110", "CHOCOLATE AO LEITE", "UN",
                             "5,00", "18,00", "0", "0"}),
      call(ESC(Registro76), {"11222333000181", "110042490114", "22", "U", "", "9999999999", "5102", "1",
                             "15012013", "SP", "89,90", "89,90", "22,47", "0", "0", "25", "N"}),
      call(ESC(Registro77), {"11222333000181", "22", "U", "", "9999999999", "5102", "1", "1", "PLANO100",
                             "1,000", "89,90", "0", "89,90", "25", "", "1133334444"}),
      registro85(),
      registro86(),
  };
  // Every accepted line is 126 characters long.
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 126u) << l;
  EXPECT_EQ(lines[8].substr(72, 8), "00000000");  // record 85's reserved field

  Short out;
  ESC(Registro90)(out.ptr(), 0);
  // A single totals line: 2 + 14 + 14 + nine 10-character pairs make 120, and five blanks plus the
  // final "1" bring it to 126; 99 counts 11, the ten lines plus this one.
  EXPECT_EQ(out.str(), "90" "11222333000181" "110042490114  "
                       "7000000001" "7100000001" "7400000001" "7500000001" "7600000001"
                       "7700000001" "8500000001" "8600000001" "9900000011" "     " "1");
  ESC(Registro90)(out.ptr(), 1);
  // Index 1 lies past the only totals line.
  EXPECT_EQ(out.str().substr(0, 5), "-3   ");
}

TEST_F(ServicesAndExportsFile, ExportsNeedASessionButNoRecord10) {
  // Accepted even though no record 10 has been built in this session.
  EXPECT_EQ(registro85().size(), 126u);
  EXPECT_EQ(registro86().size(), 126u);
  ESC(Finaliza_SIntegra)();
  const std::string not_started = "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada";
  // After the session ends, both builders give the not-started message.
  EXPECT_EQ(registro85(), not_started);
  EXPECT_EQ(registro86(), not_started);
}

}  // namespace
}  // namespace boundary_test

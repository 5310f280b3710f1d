// The folder of the reference files, named by ESCRITURADOR_TABELAS for hosts that
// cannot put files beside their executable, through the shared library.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "library.hpp"

namespace {

namespace fs = std::filesystem;
using boundary_test::Short;

class ReferenceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "escriturador-tabelas-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Tables that know a code the ones beside the tests do not, and not theirs.
    std::ofstream(dir_ / "cfop.res") << "CFOP DESCRICAO\r\n5999 Outra saida\r\n";
    std::ofstream(dir_ / "ncm.res") << "NCM DESCRICAO\r\n12345678 Codigo de teste\r\n";
    ESC(Finaliza_SIntegra)();
  }
  void TearDown() override {
    ESC(Finaliza_SIntegra)();
    unsetenv("ESCRITURADOR_TABELAS");
    fs::remove_all(dir_);
  }

  // The answers of Verifica_CFOP for 5999 and 5102 and of Verifica_NCM for 12345678,
  // in a session opened now.
  std::string lookups() {
    ESC(Inicia_SIntegra)();
    Short named("5999"), beside("5102"), ncm("12345678");
    std::string answers = {static_cast<char>('0' + ESC(Verifica_CFOP)(named.ptr())),
                           static_cast<char>('0' + ESC(Verifica_CFOP)(beside.ptr())),
                           static_cast<char>('0' + ESC(Verifica_NCM)(ncm.ptr()))};
    ESC(Finaliza_SIntegra)();
    return answers;
  }

  fs::path dir_;
};

TEST_F(ReferenceFolder, TheVariableNamesTheFolderReadAtTheStartOfASession) {
  EXPECT_EQ(lookups(), "010") << "unset: the tables beside the test program";
  setenv("ESCRITURADOR_TABELAS", dir_.c_str(), 1);
  EXPECT_EQ(lookups(), "101") << "set: the named folder's tables only";
  setenv("ESCRITURADOR_TABELAS", "", 1);
  EXPECT_EQ(lookups(), "010") << "empty: as unset";
  setenv("ESCRITURADOR_TABELAS", (dir_ / "falta").c_str(), 1);
  EXPECT_EQ(lookups(), "000") << "a folder without tables knows no code";
}

TEST_F(ReferenceFolder, AnOpenSessionKeepsItsFolder) {
  setenv("ESCRITURADOR_TABELAS", dir_.c_str(), 1);
  ESC(Inicia_SIntegra)();
  unsetenv("ESCRITURADOR_TABELAS");
  ESC(Inicia_SIntegra)();  // no effect while the session is open
  Short named("5999");
  EXPECT_EQ(ESC(Verifica_CFOP)(named.ptr()), 1);
}

}  // namespace

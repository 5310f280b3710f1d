// The freshness the header promises for the reference files: a change is seen by the
// lookups made 100 ms after it, and by the first one after any Inicia_SIntegra.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "library.hpp"

namespace {

namespace fs = std::filesystem;
using boundary_test::Short;
using namespace std::chrono_literals;

class ReferenceFreshness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "escriturador-frescor-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Write("CFOP DESCRICAO\r\n5999 Outra saida\r\n");
    ESC(Finaliza_SIntegra)();
    setenv("ESCRITURADOR_TABELAS", dir_.c_str(), 1);
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override {
    ESC(Finaliza_SIntegra)();
    unsetenv("ESCRITURADOR_TABELAS");
    fs::remove_all(dir_);
  }

  void Write(std::string_view text) {
    std::ofstream(dir_ / "cfop.res", std::ios::binary | std::ios::trunc) << text;
  }
  // "1" for each of 5999 and 6999 that Verifica_CFOP finds.
  std::string Found() {
    Short a("5999"), b("6999");
    return {static_cast<char>('0' + ESC(Verifica_CFOP)(a.ptr())),
            static_cast<char>('0' + ESC(Verifica_CFOP)(b.ptr()))};
  }

  fs::path dir_;
};

TEST_F(ReferenceFreshness, ARewriteIsSeenAfterTheInterval) {
  EXPECT_EQ(Found(), "10");
  Write("CFOP DESCRICAO\r\n6999 Outra saida nova\r\n");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Found(), "01");

  fs::remove(dir_ / "cfop.res");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Found(), "00");
}

TEST_F(ReferenceFreshness, ARewriteIsSeenAtTheNextStart) {
  EXPECT_EQ(Found(), "10");
  Write("CFOP DESCRICAO\r\n6999 Outra saida nova\r\n");
  ESC(Inicia_SIntegra)();  // open already: the session stays, the files are looked at
  EXPECT_EQ(Found(), "01");

  Write("CFOP DESCRICAO\r\n5999 Outra\r\n6999 Outra\r\n");
  ESC(Finaliza_SIntegra)();
  ESC(Inicia_SIntegra)();
  EXPECT_EQ(Found(), "11");
}

}  // namespace

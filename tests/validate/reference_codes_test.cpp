#include "validate/reference_codes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "format/ansi.hpp"
#include "session/session.hpp"

namespace esc {
namespace {

namespace fs = std::filesystem;

class ReferenceCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("escriturador_" + std::to_string(getpid()) + "_" + info->name());
    fs::create_directories(dir_);
    Inicia_SIntegra(session_, (dir_ / "").string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(std::string_view name, std::string_view text) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
  }
  // Gives the file a modification time of its own, as a later save would.
  void Touch(std::string_view name, int seconds) {
    fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }

  fs::path dir_;
  Session session_;
};

TEST_F(ReferenceCodes, CfopMatchesTheFirstFourCharactersExactly) {
  Write("cfop.res", "CFOP DESCRICAO\r\n5102 Venda de mercadoria\r\n6102\r\n51\r\n");
  for (std::string_view code : {"5102", "6102", "51"})
    EXPECT_TRUE(Verifica_CFOP(session_, code)) << code;
  for (std::string_view code : {"5.102", "5102 ", " 5102", "510", "5", "1234", "CFOP", ""})
    EXPECT_FALSE(Verifica_CFOP(session_, code)) << code;
}

TEST_F(ReferenceCodes, NcmComparesTheDigitsOfTheArgument) {
  Write("ncm.res", "NCM\n84713012 Computadores portateis\n8471.30.19 escrito com pontos\n");
  EXPECT_TRUE(Verifica_NCM(session_, "8471.30.12"));
  EXPECT_TRUE(Verifica_NCM(session_, "84713012"));
  EXPECT_TRUE(Verifica_NCM(session_, " 8471-30-12 "));
  EXPECT_FALSE(Verifica_NCM(session_, "8471.30.19"));
  EXPECT_FALSE(Verifica_NCM(session_, "847130120"));
  EXPECT_FALSE(Verifica_NCM(session_, "8471301"));
  EXPECT_FALSE(Verifica_NCM(session_, "NCM"));
}

TEST_F(ReferenceCodes, LinesEndAtCrLfLfOrCr) {
  Write("cfop.res", "CFOP\r\n1101\n1102\r1103\r\n\r\n1104");
  for (std::string_view code : {"1101", "1102", "1103", "1104"})
    EXPECT_TRUE(Verifica_CFOP(session_, code)) << code;
  EXPECT_FALSE(Verifica_CFOP(session_, "CFOP"));
}

TEST_F(ReferenceCodes, NothingIsFoundWithoutAnOpenSession) {
  Write("cfop.res", "CFOP\r\n5102\r\n");
  Write("ncm.res", "NCM\r\n84713012\r\n");
  Session closed;
  closed.cfop.set_path((dir_ / "cfop.res").string());
  closed.ncm.set_path((dir_ / "ncm.res").string());
  EXPECT_FALSE(Verifica_CFOP(closed, "5102"));
  EXPECT_FALSE(Verifica_NCM(closed, "84713012"));

  EXPECT_TRUE(Verifica_CFOP(session_, "5102"));
  Finaliza_SIntegra(session_);
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));
  EXPECT_FALSE(Verifica_NCM(session_, "84713012"));
}

TEST_F(ReferenceCodes, EmptyMissingOrUnreadableFilesFindNothing) {
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));  // missing
  Write("cfop.res", "");
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));
  EXPECT_FALSE(Verifica_CFOP(session_, ""));
  Write("cfop.res", "5102");  // the heading alone
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));
  fs::create_directory(dir_ / "ncm.res");
  EXPECT_FALSE(Verifica_NCM(session_, "84713012"));
}

TEST_F(ReferenceCodes, AChangedFileIsReadAgain) {
  Write("cfop.res", "CFOP\r\n5102\r\n");
  EXPECT_TRUE(Verifica_CFOP(session_, "5102"));
  EXPECT_FALSE(Verifica_CFOP(session_, "6102"));

  Write("cfop.res", "CFOP\r\n5102\r\n6102\r\n");  // grown
  EXPECT_TRUE(Verifica_CFOP(session_, "6102"));

  Write("cfop.res", "CFOP\r\n5405\r\n6102\r\n");  // the same size, saved later
  Touch("cfop.res", 5);
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));
  EXPECT_TRUE(Verifica_CFOP(session_, "5405"));

  fs::remove(dir_ / "cfop.res");
  EXPECT_FALSE(Verifica_CFOP(session_, "5405"));
  Write("cfop.res", "CFOP\r\n5405\r\n6102\r\n");
  EXPECT_TRUE(Verifica_CFOP(session_, "5405"));

  // Another path is another file.
  Write("outro.res", "CFOP\r\n1101\r\n");
  session_.cfop.set_path((dir_ / "outro.res").string());
  EXPECT_TRUE(Verifica_CFOP(session_, "1101"));
  EXPECT_FALSE(Verifica_CFOP(session_, "5405"));
}

// The published CFOP table: every code is found, in a file in the single-byte code page.
TEST_F(ReferenceCodes, FullCfopTable) {
  const fs::path source = fs::path(__FILE__).parent_path() / "../../../shared/data/cfop.txt";
  std::ifstream in(source, std::ios::binary);
  if (!in) GTEST_SKIP() << "no " << source;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Write("cfop.res", Utf8ToAnsi(text));

  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  int codes = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    ++codes;
    EXPECT_TRUE(Verifica_CFOP(session_, line.substr(0, 4))) << line;
  }
  EXPECT_GT(codes, 600);
  for (std::string_view code : {"0000", "5100", "9999", "CFOP"})
    EXPECT_FALSE(Verifica_CFOP(session_, code)) << code;
}

}  // namespace
}  // namespace esc

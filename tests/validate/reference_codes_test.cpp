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

// The national CFOP table of the project's data: every code is found.
TEST_F(ReferenceCodes, FullCfopTable) {
  const fs::path source = fs::path(__FILE__).parent_path() / "../../data/cfop.res";
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Write("cfop.res", text);

  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  int codes = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line == "\r") continue;
    ++codes;
    EXPECT_TRUE(Verifica_CFOP(session_, line.substr(0, 4))) << line;
  }
  EXPECT_GT(codes, 600);
  for (std::string_view code : {"0000", "5100", "9999", "CFOP"})
    EXPECT_FALSE(Verifica_CFOP(session_, code)) << code;
}

// A table put in place with its old times kept (cp -p, rsync -t, tar) has the size and
// modification time of the one before: its change time and inode still tell it apart.
TEST_F(ReferenceCodes, AReplacementWithTheSameSizeAndTimesIsReadAgain) {
  Write("cfop.res", "CFOP\r\n5102\r\n");
  const auto kept = fs::last_write_time(dir_ / "cfop.res");
  EXPECT_TRUE(Verifica_CFOP(session_, "5102"));

  // Rewritten in place.
  Write("cfop.res", "CFOP\r\n6102\r\n");
  fs::last_write_time(dir_ / "cfop.res", kept);
  EXPECT_TRUE(Verifica_CFOP(session_, "6102"));
  EXPECT_FALSE(Verifica_CFOP(session_, "5102"));

  // Replaced by a rename of a file given the same times.
  std::ofstream(dir_ / "novo.res", std::ios::binary) << "CFOP\r\n5405\r\n";
  fs::last_write_time(dir_ / "novo.res", kept);
  fs::rename(dir_ / "novo.res", dir_ / "cfop.res");
  EXPECT_TRUE(Verifica_CFOP(session_, "5405"));
  EXPECT_FALSE(Verifica_CFOP(session_, "6102"));
}

TEST_F(ReferenceCodes, AFileAboveTheLimitIsRefusedWhole) {
  std::string table = "NCM\n22021000\n";
  std::string big = table;
  big.resize(ReferenceFile::kMaxSize + 1, '\n');
  Write("ncm.res", big);
  EXPECT_FALSE(Verifica_NCM(session_, "22021000"));

  // At the limit it is read, as a stream of lines of which only the codes are kept.
  big.resize(ReferenceFile::kMaxSize);
  Write("ncm.res", big);
  EXPECT_TRUE(Verifica_NCM(session_, "22021000"));
  EXPECT_TRUE(Verifica_NCM(session_, ""));  // its empty lines are empty codes

  Write("ncm.res", table);
  EXPECT_TRUE(Verifica_NCM(session_, "22021000"));
}

// Long lines keep only their code, across the reader's buffer boundaries.
TEST_F(ReferenceCodes, LongLinesKeepOnlyTheirCode) {
  std::string text = "CFOP\r\n";
  for (int i = 0; i < 40; ++i) text += std::to_string(5101 + i) + std::string(9000, 'x') + "\r\n";
  Write("cfop.res", text);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Verifica_CFOP(session_, std::to_string(5101 + i))) << i;
  EXPECT_FALSE(Verifica_CFOP(session_, "xxxx"));
}

// Codes of four digits are looked up by their number, the others by their text: both
// answer alike, at the ends of the range and beside codes of other lengths.
TEST_F(ReferenceCodes, FourDigitCodesAndOthersAnswerAlike) {
  Write("cfop.res", "CFOP\n0000\n9999 fim\n123\n12345\nA1B2\n");
  for (std::string_view code : {"0000", "9999", "123", "1234", "A1B2"})
    EXPECT_TRUE(Verifica_CFOP(session_, code)) << code;
  for (std::string_view code : {"0001", "9998", "12", "1230", "12345", "a1b2", "000"})
    EXPECT_FALSE(Verifica_CFOP(session_, code)) << code;
}

}  // namespace
}  // namespace esc

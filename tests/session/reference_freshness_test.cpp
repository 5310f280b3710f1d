// How fresh the kept codes of a reference file are when its identity is looked at only
// every so often: a rewrite within the interval goes unseen, one older than the
// interval is seen, and a new start of the session or a new path looks at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "session/session.hpp"
#include "validate/reference_codes.hpp"

namespace esc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ReferenceFreshness : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("escriturador_fresh_" + std::to_string(getpid()) + "_" + info->name());
    fs::create_directories(dir_);
    Write("CFOP\r\n5102\r\n");
    Inicia_SIntegra(session_, dir_ / "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(std::string_view text) {
    std::ofstream(dir_ / "cfop.res", std::ios::binary | std::ios::trunc) << text;
  }
  // "1" for each of 5102 and 6102 that the lookup finds.
  std::string Found() {
    return {Verifica_CFOP(session_, "5102") ? '1' : '0', Verifica_CFOP(session_, "6102") ? '1' : '0'};
  }

  fs::path dir_;
  Session session_;
};

TEST_F(ReferenceFreshness, WithinTheIntervalTheKeptCodesAnswer) {
  session_.cfop.set_recheck_interval(1h);
  EXPECT_EQ(Found(), "10");
  Write("CFOP\r\n6102 Venda\r\n");  // rewritten in place
  EXPECT_EQ(Found(), "10");
  fs::remove(dir_ / "cfop.res");
  EXPECT_EQ(Found(), "10");
  Write("CFOP\r\n5102\r\n6102\r\n");
  session_.cfop.invalidate();
  EXPECT_EQ(Found(), "11");
}

TEST_F(ReferenceFreshness, ARewriteIsSeenOnceTheIntervalHasPassed) {
  session_.cfop.set_recheck_interval(100ms);
  EXPECT_EQ(Found(), "10");
  Write("CFOP\r\n6102 Venda\r\n");  // in place
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Found(), "01");

  // Replaced by rename, then deleted.
  std::ofstream(dir_ / "novo.res", std::ios::binary) << "CFOP\r\n5102\r\n6102\r\n";
  fs::rename(dir_ / "novo.res", dir_ / "cfop.res");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Found(), "11");
  fs::remove(dir_ / "cfop.res");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Found(), "00");
}

TEST_F(ReferenceFreshness, EveryStartOfTheSessionLooksAtTheFilesAgain) {
  session_.cfop.set_recheck_interval(1h);
  EXPECT_EQ(Found(), "10");
  Write("CFOP\r\n6102 Venda\r\n");
  Inicia_SIntegra(session_, dir_ / "");  // already open: only the look at the files
  EXPECT_EQ(Found(), "01");

  Write("CFOP\r\n5102\r\n6102\r\n");
  Finaliza_SIntegra(session_);
  Inicia_SIntegra(session_, dir_ / "");
  EXPECT_EQ(Found(), "11");
}

TEST_F(ReferenceFreshness, ANewPathIsReadAtOnce) {
  session_.cfop.set_recheck_interval(1h);
  EXPECT_EQ(Found(), "10");
  std::ofstream(dir_ / "outro.res", std::ios::binary) << "CFOP\r\n6102\r\n";
  session_.cfop.set_path(dir_ / "outro.res");
  EXPECT_EQ(Found(), "01");
}

// The boundary refreshes before it takes its lock and the lookup then answers from what
// that refresh kept, within the interval, without a second look.
TEST_F(ReferenceFreshness, ARefreshServesTheLookupsAfterIt) {
  session_.cfop.set_recheck_interval(1h);
  refresh_reference_files(session_);
  Write("CFOP\r\n6102 Venda\r\n");
  EXPECT_EQ(Found(), "10");
}

}  // namespace
}  // namespace esc

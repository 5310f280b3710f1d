// A session opened in a temporary directory holding small reference files, with helpers
// to run a layout on string arguments.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/ansi.hpp"
#include "records/engine.hpp"
#include "records/layouts.hpp"

namespace esc::testing {

inline std::string ansi(std::string_view utf8) { return Utf8ToAnsi(utf8); }

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("esc-records-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "cfop.res") << "CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n5405 Venda ST\r\n";
    std::ofstream(dir_ / "ncm.res") << "NCM DESCRICAO\r\n22021000 Aguas\r\n";
    Inicia_SIntegra(s, dir_.string() + "/");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Built run(const Layout& l, const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    return build(s, l, views);
  }

  // Record 10 of a January 2013 file of a São Paulo company.
  static std::vector<std::string> registro10() {
    return {"11.222.333/0001-81", "110.042.490.114", "LOJA EXEMPLO LTDA", "SAO PAULO", "SP",
            "(11) 3333-4444", "01012013", "31012013", "3", "3", "1"};
  }
  void open_period() { ASSERT_TRUE(run(layouts::Registro10, registro10()).accepted); }

  Session s;
  std::filesystem::path dir_;
};

// `args` with argument `n` (1-based) replaced.
inline std::vector<std::string> with(std::vector<std::string> args, std::size_t n, std::string v) {
  args.at(n - 1) = std::move(v);
  return args;
}

}  // namespace esc::testing

// Heap allocations per line in the steady state, counted by replacing the global
// operator new of this program, which the shared library loaded into it uses as well.
// The first line of a layout may allocate (the session's buffers grow to its widths);
// the lines after it must not, through the core and through the exported functions.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "escriturador.h"
#include "records/catalog.hpp"
#include "records/layouts.hpp"
#include "records/reader.hpp"
#include "session/session.hpp"

namespace {
std::atomic<long> g_allocations{0};

void* counted(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Allocations made by `f`.
template <class F>
long allocations(F&& f) {
  long before = g_allocations.load();
  f();
  return g_allocations.load() - before;
}

constexpr int kLines = 200;

const std::array<std::string_view, 11> kRegistro10{
    "11.222.333/0001-81", "110.042.490.114", "LOJA EXEMPLO LTDA", "SAO PAULO", "SP",
    "(11) 3333-4444", "01012013", "31012013", "3", "3", "1"};
// Accepted with its checks (N), with them skipped (S), and refused by its CFOP (-10).
std::array<std::string_view, 16> Registro50(std::string_view cfop, std::string_view situation) {
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", cfop,
          "P", "1.234,56", "1.234,56", "222,22", "0", "0", "1800", situation};
}

class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "escriturador-alocacoes-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "cfop.res") << "CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n";
    std::ofstream(dir_ / "ncm.res") << "NCM DESCRICAO\r\n22021000 Aguas\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Tables, NoAllocationPerLineInTheCore) {
  esc::Session s;
  s.cfop.set_recheck_interval(1h);  // the steady state: no look at the file
  esc::Inicia_SIntegra(s, dir_ / "");
  ASSERT_TRUE(esc::build(s, esc::layouts::Registro10, kRegistro10).accepted);

  struct Case {
    const char* name;
    std::array<std::string_view, 16> args;
    std::string_view starts;
  } cases[] = {{"checked", Registro50("5102", "N"), "50"},
               {"situation S", Registro50("5102", "S"), "50"},
               {"refused", Registro50("5999", "N"), "-10  "}};
  for (const Case& c : cases) {
    std::string_view first = esc::build_in_place(s, esc::layouts::Registro50, c.args).text;
    ASSERT_EQ(first.substr(0, c.starts.size()), c.starts) << c.name;
    EXPECT_EQ(allocations([&] {
                for (int i = 0; i < kLines; ++i)
                  esc::build_in_place(s, esc::layouts::Registro50, c.args);
              }),
              0)
        << c.name;
  }
}

class Library : public Tables {
 protected:
  void SetUp() override {
    Tables::SetUp();
    setenv("ESCRITURADOR_TABELAS", dir_.c_str(), 1);
    handle_ = dlopen(ESCRITURADOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
    unsetenv("ESCRITURADOR_TABELAS");
    Tables::TearDown();
  }
  template <class F>
  F* fn(const char* name) {
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }
  void* handle_ = nullptr;
};

struct Short {
  std::array<unsigned char, 256> bytes{};
  Short(std::string_view s = {}) {  // NOLINT: converting on purpose
    bytes[0] = static_cast<unsigned char>(s.size());
    if (!s.empty()) std::memcpy(bytes.data() + 1, s.data(), s.size());
  }
  ShortString* ptr() { return bytes.data(); }
  std::string_view str() const { return {reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]}; }
};

TEST_F(Library, NoAllocationPerLineThroughTheExports) {
  auto* inicia = fn<decltype(::Inicia_SIntegra)>("Inicia_SIntegra");
  auto* finaliza = fn<decltype(::Finaliza_SIntegra)>("Finaliza_SIntegra");
  auto* r10 = fn<decltype(::Registro10)>("Registro10");
  auto* r50 = fn<decltype(::Registro50)>("Registro50");
  auto* cfop = fn<decltype(::Verifica_CFOP)>("Verifica_CFOP");
  ASSERT_TRUE(inicia && finaliza && r10 && r50 && cfop);
  finaliza();
  inicia();
  Short out;
  std::array<Short, 11> a10;
  for (std::size_t i = 0; i < a10.size(); ++i) a10[i] = Short(kRegistro10[i]);
  r10(out.ptr(), a10[0].ptr(), a10[1].ptr(), a10[2].ptr(), a10[3].ptr(), a10[4].ptr(),
      a10[5].ptr(), a10[6].ptr(), a10[7].ptr(), a10[8].ptr(), a10[9].ptr(), a10[10].ptr());
  ASSERT_EQ(out.str().substr(0, 2), "10");

  for (std::string_view situation : {"N", "S"}) {
    std::array<Short, 16> a;
    const auto args = Registro50("5102", situation);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = Short(args[i]);
    auto line = [&] {
      r50(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
          a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr(), a[11].ptr(), a[12].ptr(),
          a[13].ptr(), a[14].ptr(), a[15].ptr());
    };
    // The first record 50 of the session grows its buffers: the count sees the library.
    if (situation == "N") {
      EXPECT_GT(allocations(line), 0);
    }
    line();
    ASSERT_EQ(out.str().size(), 126u) << out.str();
    EXPECT_EQ(allocations([&] {
                for (int i = 0; i < kLines; ++i) line();
              }),
              0)
        << situation;
  }
  Short code("5102");
  EXPECT_EQ(allocations([&] {
              for (int i = 0; i < kLines; ++i) cfop(code.ptr());
            }),
            0);
  finaliza();
}

// The checker, once its buffers have grown: a line that adds nothing to the file's
// indexes allocates nothing, whether the file is another program's (its fields' checks
// run) or the library's own; the indexes grow by blocks of entries, not by lines.
class Checking : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(ESCRITURADOR_SOURCE_DIR "/tests/check/base.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    ASSERT_GT(lines_.size(), 20u);
  }
  // The first line of the file of record `type` (the file's lines are in ascending order).
  std::size_t first(std::string_view type) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].starts_with(type)) return i;
    ADD_FAILURE() << "no record " << type;
    return 0;
  }
  std::vector<std::string> lines_;
};

TEST_F(Checking, NoAllocationPerCheckedLine) {
  const std::size_t r50 = first("50"), r51 = first("51"), r54 = first("54"), r75 = first("75");
  // New invoices: the first record 50 with other numbers.
  const esc::Layout& layout50 = *esc::find_layout("Registro50");
  std::size_t number = 0;
  while (!layout50.fields[number].name.starts_with("Número")) ++number;
  const std::size_t at = esc::field_column(layout50, number) - 1;
  std::vector<std::string> invoices;
  for (int i = 0; i < 20000; ++i) {
    std::string line = lines_[r50];
    const std::string digits = std::to_string(900000 + i);
    line.replace(at, digits.size(), digits);
    invoices.push_back(line);
  }

  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "the library's own lines" : "another program's file");
    esc::Session s;
    s.cfop.set_recheck_interval(1h);
    s.ncm.set_recheck_interval(1h);
    esc::Inicia_SIntegra(s, ESCRITURADOR_SOURCE_DIR "/data/");
    std::size_t findings = 0;
    esc::Checker checker(s, {.library_built = own}, [&](const esc::Finding&) { ++findings; });
    esc::FileLine line;
    line.text.reserve(esc::LineReader::kKeptBytes);
    auto give = [&](const std::string& text) {
      line.text.assign(text);
      line.length = text.size();
      ++line.number;
      checker.line(line);
    };
    for (std::size_t i = 0; i < r51; ++i) give(lines_[i]);
    // Invoices added: a few blocks and a few larger tables, for 20,000 entries.
    EXPECT_LT(allocations([&] {
                for (const std::string& invoice : invoices) give(invoice);
              }),
              60);
    for (std::size_t i = r51; i <= r54; ++i) give(lines_[i]);
    // Items of a known invoice and product, then products described again.
    EXPECT_EQ(allocations([&] {
                for (int i = 0; i < kLines; ++i) give(lines_[r54]);
              }),
              0);
    for (std::size_t i = r54 + 1; i <= r75; ++i) give(lines_[i]);
    EXPECT_EQ(allocations([&] {
                for (int i = 0; i < kLines; ++i) give(lines_[r75]);
              }),
              0);
    EXPECT_EQ(findings, 0u);
  }
}

}  // namespace

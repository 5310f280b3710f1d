// The checking of a whole file through the loaded library (esc_check_*): the findings
// of the core's checker, read by index, and every misuse an answer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "boundary/library.hpp"
#include "escriturador_session.h"

namespace {

// Cut at the last '/' of this file's path and climb two levels, giving the source root whatever
// the working directory; this needs '/' separators in __FILE__.
const std::string kSource = [] {
  std::string here = __FILE__;  // .../tests/boundary/check_interface_test.cpp
  return here.substr(0, here.find_last_of('/')) + "/../..";
}();
const std::string kData = kSource + "/data";

// Binary mode keeps the CR LF line ends that the column and length expectations count; a missing
// file gives an empty string.
std::string small_file() {
  std::ifstream in(kSource + "/tests/data/small-file.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Found {
  int64_t line = 0, column = 0;
  int32_t severity = -1;
  std::string rule, record, field, message;
};

// The first call, with no buffer and size 0, returns the size needed including the terminating
// null; the second must fill exactly that. Building the result from c_str() drops the terminator.
std::string text(const EscCheck* c, int32_t i, int32_t part) {
  const int32_t needed = ESC(esc_check_text)(c, i, part, nullptr, 0);
  std::string out(static_cast<std::size_t>(needed > 0 ? needed : 1), 'x');
  EXPECT_EQ(ESC(esc_check_text)(c, i, part, out.data(), needed), needed);
  return out.c_str();
}

// Every finding of `bytes`, or none with `error` set when the check could not open.
std::vector<Found> check(const std::string& bytes, int32_t flags = 0, const char* tables = kData.c_str(),
                         std::string* error = nullptr, int64_t* lines = nullptr) {
  // Zeroed, so the error text is empty when the open succeeds without writing to it.
  std::array<char, 512> why{};
  EscCheck* c = ESC(esc_check_open)(tables, flags, bytes.data(), static_cast<int64_t>(bytes.size()), why.data(),
                                    static_cast<int32_t>(why.size()));
  if (error != nullptr) *error = why.data();
  std::vector<Found> out;
  // A refused open leaves `lines` untouched, which the test on a missing folder relies on to see
  // -1.
  if (c == nullptr) return out;
  if (lines != nullptr) *lines = ESC(esc_check_lines)(c);
  for (int32_t i = 0; i < ESC(esc_check_count)(c); ++i) {
    Found f;
    EXPECT_EQ(ESC(esc_check_finding)(c, i, &f.line, &f.column, &f.severity), ESC_ACCEPTED);
    f.rule = text(c, i, ESC_FINDING_RULE);
    f.record = text(c, i, ESC_FINDING_RECORD);
    f.field = text(c, i, ESC_FINDING_FIELD);
    f.message = text(c, i, ESC_FINDING_MESSAGE);
    out.push_back(f);
  }
  // Every text has been copied into a Found before the handle is closed.
  ESC(esc_check_close)(c);
  return out;
}

TEST(CheckInterface, FindsWhatTheCheckerFinds) {
  const std::string clean = small_file();
  int64_t lines = -1;
  EXPECT_TRUE(check(clean, 0, kData.c_str(), nullptr, &lines).empty());
  EXPECT_EQ(lines, 6);

  // Line 3's CNPJ made wrong; line 4 cut short by a character.
  std::string broken = clean;
  const std::size_t third = broken.find("\r\n50") + 2;
  broken[third + 15] = '5';
  const std::size_t fourth = broken.find("\r\n50", third) + 2;
  broken.erase(broken.find("\r\n", fourth) - 1, 1);
  const std::vector<Found> found = check(broken);
  ASSERT_GE(found.size(), 2u);
  const Found& cnpj = found[0];
  EXPECT_EQ(cnpj.line, 3);
  EXPECT_EQ(cnpj.column, 3);
  EXPECT_EQ(cnpj.severity, ESC_SEVERITY_ERRO);
  EXPECT_EQ(cnpj.rule, "CAMPO");
  EXPECT_EQ(cnpj.record, "50");
  EXPECT_EQ(cnpj.field, "CNPJ ou CPF");
  EXPECT_NE(cnpj.message.find("CNPJ ou CPF Inv\xC3\xA1lido :: 07351962000135"), std::string::npos) << cnpj.message;
  EXPECT_EQ(found[1].line, 4);
  EXPECT_EQ(found[1].rule, "LINHA");
  EXPECT_EQ(found[1].message, "a linha tem 125 caracteres; a do registro 50 tem 126");

  // A "(" in a text the library would drop: no finding, but an aviso when strict.
  std::string bracket = clean;
  // Twelve characters for twelve, so the line keeps its length and only the "(" differs.
  bracket.replace(bracket.find("AVENIDA FREI"), 12, "AVENIDA(FREI");
  EXPECT_TRUE(check(bracket).empty());
  const std::vector<Found> strict = check(bracket, ESC_CHECK_ESTRITO);
  ASSERT_EQ(strict.size(), 1u);
  EXPECT_EQ(strict[0].rule, "ESCRITA");
  EXPECT_EQ(strict[0].severity, ESC_SEVERITY_AVISO);
  EXPECT_EQ(strict[0].line, 2);

  // Windows-1252 taken for UTF-8 is another file; the same text in UTF-8 is not.
  EXPECT_FALSE(check(clean, ESC_CHECK_UTF8).empty());
  std::string utf8 = clean;
  // Each 0xC3 byte becomes the pair C3 83; stepping two bytes past it keeps the inserted C3 from
  // being found again.
  for (std::size_t at = 0; (at = utf8.find('\xC3', at)) != std::string::npos; at += 2) utf8.replace(at, 1, "\xC3\x83");
  EXPECT_TRUE(check(utf8, ESC_CHECK_UTF8).empty());

  // The empty file is a finding, from null bytes too.
  lines = -1;
  EXPECT_EQ(check(std::string(), 0, kData.c_str(), nullptr, &lines).size(), 1u);
  EXPECT_EQ(lines, 0);
  // A null pointer with length 0 is an empty file, not a misuse, unlike a null pointer with length
  // 10 below; the error buffer may be null too.
  EscCheck* none = ESC(esc_check_open)(kData.c_str(), 0, nullptr, 0, nullptr, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ESC(esc_check_count)(none), 1);
  ESC(esc_check_close)(none);
}

TEST(CheckInterface, TablesThatCannotServeAreRefusedNamingTheFolder) {
  std::string error;
  int64_t lines = -1;
  EXPECT_TRUE(check(small_file(), 0, "/nenhuma/pasta", &error, &lines).empty());
  EXPECT_EQ(error, "a pasta de tabelas \"/nenhuma/pasta\" n\xC3\xA3o tem cfop.res");
  EXPECT_EQ(lines, -1);  // nothing opened
}

TEST(CheckInterface, MisuseIsAnAnswer) {
  const std::string bytes = small_file();
  std::array<char, 256> error{};
  // Each bad argument is refused before any checking: null bytes with a length, a negative length,
  // an unknown flag, and the last with no error buffer at all.
  EXPECT_EQ(ESC(esc_check_open)(kData.c_str(), 0, nullptr, 10, error.data(), 256), nullptr);
  EXPECT_NE(std::string(error.data()).find("bytes do arquivo"), std::string::npos);
  EXPECT_EQ(ESC(esc_check_open)(kData.c_str(), 0, bytes.data(), -1, error.data(), 256), nullptr);
  EXPECT_EQ(ESC(esc_check_open)(kData.c_str(), 8, bytes.data(), 10, error.data(), 256), nullptr);
  EXPECT_EQ(std::string(error.data()), "op\xC3\xA7\xC3\xA3o desconhecida em flags: 8");
  EXPECT_EQ(ESC(esc_check_open)(kData.c_str(), 8, bytes.data(), 10, nullptr, 0), nullptr);

  EXPECT_EQ(ESC(esc_check_count)(nullptr), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_check_lines)(nullptr), ESC_BAD_CALL);
  // Set to -7 so the test can see that a call on a null handle writes nothing.
  int64_t line = -7;
  EXPECT_EQ(ESC(esc_check_finding)(nullptr, 0, &line, nullptr, nullptr), ESC_BAD_CALL);
  EXPECT_EQ(line, -7);
  ESC(esc_check_close)(nullptr);

  std::string broken = bytes;
  // Offset 17 from the CR LF is offset 15 of the line, the same CNPJ character as in the first
  // test.
  broken[broken.find("\r\n50") + 17] = '5';
  EscCheck* c = ESC(esc_check_open)(kData.c_str(), 0, broken.data(), static_cast<int64_t>(broken.size()), nullptr, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(ESC(esc_check_count)(c), 1);
  // An index equal to the count and a negative one are both refused; null out-pointers are
  // accepted.
  EXPECT_EQ(ESC(esc_check_finding)(c, 1, &line, nullptr, nullptr), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_check_finding)(c, -1, &line, nullptr, nullptr), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_check_finding)(c, 0, nullptr, nullptr, nullptr), ESC_ACCEPTED);

  // A buffer too small gets the empty string, never a cut text, and the size it needs.
  std::array<char, 8> small{};
  small.fill('x');
  const int32_t needed = ESC(esc_check_text)(c, 0, ESC_FINDING_MESSAGE, small.data(), 8);
  EXPECT_GT(needed, 8);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[1], 'x');
  std::string exact(static_cast<std::size_t>(needed), 'x');
  EXPECT_EQ(ESC(esc_check_text)(c, 0, ESC_FINDING_MESSAGE, exact.data(), needed), needed);
  EXPECT_EQ(exact.back(), '\0');
  EXPECT_EQ(std::string(exact.c_str()).size(), static_cast<std::size_t>(needed - 1));
  EXPECT_EQ(ESC(esc_check_text)(c, 0, ESC_FINDING_RECORD, small.data(), 8), 3);  // "50"
  EXPECT_EQ(std::string(small.data()), "50");
  small[0] = 'x';
  // An unknown part is refused, yet the buffer still gets the empty string.
  EXPECT_EQ(ESC(esc_check_text)(c, 0, 4, small.data(), 8), ESC_BAD_CALL);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(ESC(esc_check_text)(c, 1, ESC_FINDING_RULE, small.data(), 8), ESC_BAD_CALL);
  EXPECT_EQ(ESC(esc_check_text)(nullptr, 0, ESC_FINDING_RULE, small.data(), 8), ESC_BAD_CALL);
  ESC(esc_check_close)(c);
}

// Even threads check the broken file and odd ones the clean file, 20 times each. Each thread
// writes only its own slot of `found`, and every result must match a check run alone.
TEST(CheckInterface, ChecksOnThreadsShareNothing) {
  std::string broken = small_file();
  broken[broken.find("\r\n50") + 17] = '5';
  const std::vector<Found> alone = check(broken);
  std::vector<std::vector<Found>> found(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) found[i] = check(i % 2 == 0 ? broken : small_file());
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < found.size(); ++i) {
    ASSERT_EQ(found[i].size(), i % 2 == 0 ? alone.size() : 0u);
    if (i % 2 == 0) {
      EXPECT_EQ(found[i][0].message, alone[0].message);
    }
  }
}

}  // namespace

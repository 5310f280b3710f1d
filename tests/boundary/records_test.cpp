// A SINTEGRA file made through the shared library, as a host makes it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

// The fixture puts the reference files beside the executable and opens a fresh session for each
// test, so every count starts at zero.
class SintegraFile : public ::testing::Test {
 protected:
  void SetUp() override {
    install_reference_files();
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  Short out;
};

// The company name carries two non-ASCII bytes, and the test checks how they are padded in the
// line.
std::string registro10() {
  Short a[] = {Short("11.222.333/0001-81"), Short("110.042.490.114"), Short("LOJA S\xC3O JO\xC3O LTDA"),
               Short("SAO PAULO"), Short("SP"), Short("1133334444"), Short("01012013"),
               Short("31012013"), Short("3"), Short("3"), Short("1")};
  Short out;
  ESC(Registro10)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                  a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr());
  return out.str();
}

// The invoice number and the situation vary; the number "0" is refused with "-6".
std::string registro50(const std::string& number, const std::string& situation) {
  Short a[] = {Short("11222333000181"), Short("ISENTO"), Short("15012013"), Short("SP"), Short("01"),
               Short("1"), Short(number), Short("5102"), Short("P"), Short("100,00"), Short("100,00"),
               Short("18,00"), Short("0"), Short("0"), Short("1800"), Short(situation)};
  Short out;
  ESC(Registro50)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                  a[6].ptr(), a[7].ptr(), a[8].ptr(), a[9].ptr(), a[10].ptr(), a[11].ptr(),
                  a[12].ptr(), a[13].ptr(), a[14].ptr(), a[15].ptr());
  return out.str();
}

// Builds a complete file: record 10, record 11, twelve invoices (the last one with situation "S"),
// and then every totals line.
TEST_F(SintegraFile, CompleteFileWithTotals) {
  std::vector<std::string> lines;
  lines.push_back(registro10());
  Short a[] = {Short("RUA DAS FLORES"), Short("12"), Short(""), Short("CENTRO"), Short("01310-100"),
               Short("MARIA"), Short("1133334444")};
  ESC(Registro11)(out.ptr(), a[0].ptr(), a[1].ptr(), a[2].ptr(), a[3].ptr(), a[4].ptr(), a[5].ptr(),
                  a[6].ptr());
  lines.push_back(out.str());
  for (int i = 1; i <= 12; ++i) lines.push_back(registro50(std::to_string(i), i == 12 ? "S" : "N"));
  // The number of totals lines is not given in advance, so the index is raised until Registro90
  // refuses it.
  for (int index = 0;; ++index) {
    ESC(Registro90)(out.ptr(), index);
    // rfind with a start position of 0 tests only whether the text begins with the refusal prefix.
    if (out.str().rfind("-3   ", 0) == 0) {
      EXPECT_EQ(out.str(), "-3   Valor de \xEDndice inv\xE1lido :: 1 (valor m\xE1ximo do \xEDndice = 0)");
      break;
    }
    lines.push_back(out.str());
  }
  // 1 record 10, 1 record 11, 12 invoices and 1 totals line make 15.
  ASSERT_EQ(lines.size(), 15u);
  std::map<std::string, int> seen;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.size(), 126u) << l;
    // Lines are tallied by their first two characters, which are the record type.
    ++seen[l.substr(0, 2)];
  }
  EXPECT_EQ(seen["50"], 12);
  // The name takes 35 columns from column 30. Its 18 bytes, each non-ASCII byte counted as one
  // column, are followed by 17 spaces.
  EXPECT_EQ(lines[0].substr(30, 35), "LOJA S\xC3O JO\xC3O LTDA" + std::string(17, ' '));
  const std::string& totals = lines.back();
  // 12 invoices are counted under "50", and the total is 12 + 3 = 15.
  EXPECT_EQ(totals.substr(30, 20), "50000000129900000015");
  EXPECT_EQ(totals.back(), '1');
}

TEST_F(SintegraFile, RefusedLinesCountNothingAndSessionsStartOver) {
  ASSERT_EQ(registro10().size(), 126u);
  EXPECT_EQ(registro50("0", "N").substr(0, 5), "-6   ");
  EXPECT_EQ(registro50("1", "N").size(), 126u);
  ESC(Inicia_SIntegra)();  // a second start changes nothing
  // A second record 10 in the same session is refused with "-15", and it is not counted.
  EXPECT_EQ(registro10().substr(0, 5), "-15  ");
  ESC(Registro90)(out.ptr(), 0);
  // Only one invoice was accepted, so the total is 1 + 3 = 4.
  EXPECT_EQ(out.str().substr(30, 20), "50000000019900000004");

  ESC(Finaliza_SIntegra)();
  ESC(Inicia_SIntegra)();
  // Before the new record 10 the period is empty, but its text is that of the last one.
  std::string refused = registro50("1", "N");
  EXPECT_NE(refused.find("Per\xEDodo: de 01/01/2013 at\xE9 31/01/2013"), std::string::npos) << refused;
  EXPECT_EQ(registro10().size(), 126u);
  ESC(Registro90)(out.ptr(), 0);
  // The new session took record 10 alone, so the total is 3, and nothing from the previous session
  // remains.
  EXPECT_EQ(out.str().substr(30, 10), "9900000003");
}

TEST_F(SintegraFile, ReferenceFilesAreSoughtBesideTheExecutable) {
  Short cfop("5102");
  Short unknown("5999");
  // The tables beside the executable know 5102 and do not know 5999.
  EXPECT_EQ(ESC(Verifica_CFOP)(cfop.ptr()), 1);
  EXPECT_EQ(ESC(Verifica_CFOP)(unknown.ptr()), 0);
  Short ncm("22021000");
  EXPECT_EQ(ESC(Verifica_NCM)(ncm.ptr()), 1);
  ESC(Finaliza_SIntegra)();
  EXPECT_EQ(ESC(Verifica_CFOP)(cfop.ptr()), 0);  // no session, no lookup
}

TEST_F(SintegraFile, ValidatorsThroughTheLibrary) {
  Short cpf("111.444.777-35"), cnpj("11.222.333/0001-81"), uf("sp"), cep("01000-001"), mail("a@b.c");
  EXPECT_EQ(ESC(Verifica_CPF)(cpf.ptr()), 1);
  EXPECT_EQ(ESC(Verifica_CNPJ)(cnpj.ptr()), 1);
  EXPECT_EQ(ESC(Verifica_UF)(uf.ptr()), 1);
  EXPECT_EQ(ESC(Verifica_CEP)(cep.ptr()), 1);
  EXPECT_EQ(ESC(Verifica_EMail)(mail.ptr()), 1);
  Short sp("SP");
  EXPECT_EQ(ESC(Verifica_CEP_UF)(cep.ptr(), sp.ptr()), 1);
  Short nowhere("78900-000"), mt("MT");
  EXPECT_EQ(ESC(Verifica_CEP_UF)(nowhere.ptr(), mt.ptr()), 0);
  EXPECT_EQ(ESC(Verifica_CPF)(nullptr), 0);
  EXPECT_EQ(ESC(Verifica_CEP_UF)(nullptr, nullptr), 0);

  // The IE validator takes UTF-16 strings, held in Wide, and checks the number against its state:
  // the same IE passes for SP and fails for RJ.
  Wide ie(u"110.042.490.114"), state(u"SP"), other(u"RJ");
  EXPECT_EQ(ESC(Verifica_InscEst)(ie.get(), state.get()), 1);
  EXPECT_EQ(ESC(Verifica_InscEst)(ie.get(), other.get()), 0);
  EXPECT_EQ(ESC(Verifica_InscEst)(nullptr, nullptr), 0);
}

// Hosts that call from several threads: the session's lock keeps every count.
TEST_F(SintegraFile, ThreadsDoNotLoseLines) {
  // The record 10 built here is the only line counted besides the threads' invoices.
  ASSERT_EQ(registro10().size(), 126u);
  constexpr int kPerThread = 500;
  auto work = [] {
    // An ASSERT here leaves only this lambda, so the thread ends and the test goes on to the total
    // check.
    for (int i = 1; i <= kPerThread; ++i) ASSERT_EQ(registro50(std::to_string(i), "N").size(), 126u);
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  ESC(Registro90)(out.ptr(), 0);
  // Three threads each add 500 invoices: 1500 are counted, and the total is 1500 + 3 = 1503, so no
  // line was lost to a race.
  EXPECT_EQ(out.str().substr(30, 20), "50000015009900001503");
}

// Calls a function of ShortString arguments with the first of `f`.
template <class R, class... A, std::size_t... I>
void call_with(R (*fn)(A...), Short* f, std::index_sequence<I...>) {
  // Only the first sizeof...(A) entries of f are passed, so any function of up to 16 parameters
  // can be called with the 16 random fields.
  fn(f[I].ptr()...);
}
template <class R, class... A>
void call_with(R (*fn)(A...), Short* f) {
  call_with(fn, f, std::index_sequence_for<A...>{});
}

// Strings of any bytes and any length reach every builder and validator: each answers
// within the 256-byte buffer, and the session stays usable.
TEST_F(SintegraFile, AnyBytesAnswerWithinTheBuffer) {
  // A fixed seed makes every run feed the same bytes.
  std::mt19937 rng(99);
  auto random_short = [&] {
    Short s;
    // Every byte is random, including those that might hold the string's length, so lengths beyond
    // the text and bytes that are not characters are both tried.
    for (auto& b : s.bytes) b = static_cast<unsigned char>(rng());
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    Short f[16];
    for (auto& s : f) s = random_short();
    // The output buffer is 44 bytes larger than 256, and those bytes are filled with a marker so
    // that a write past 256 is seen.
    std::array<unsigned char, 300> guarded;
    guarded.fill(0x5A);
    ShortString* o = guarded.data();
    ESC(Registro10)(o, f[0].ptr(), f[1].ptr(), f[2].ptr(), f[3].ptr(), f[4].ptr(), f[5].ptr(),
                    f[6].ptr(), f[7].ptr(), f[8].ptr(), f[9].ptr(), f[10].ptr());
    ESC(Registro50)(o, f[0].ptr(), f[1].ptr(), f[2].ptr(), f[3].ptr(), f[4].ptr(), f[5].ptr(),
                    f[6].ptr(), f[7].ptr(), f[8].ptr(), f[9].ptr(), f[10].ptr(), f[11].ptr(),
                    f[12].ptr(), f[13].ptr(), f[14].ptr(), f[15].ptr());
    // The index is any 32-bit value, negative ones included.
    ESC(Registro90)(o, static_cast<int32_t>(rng()));
    // Every marker byte beyond the first 256 must be intact after the three builders have written.
    for (std::size_t i = 256; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], 0x5A);
// The included list expands this macro once per entry, so each function in it is called with the
// random fields.
#define ESC_VALIDATOR(name, n, params) call_with(ESC(name), f);
#include "escriturador_exports.inc"
  }
  // After 300 rounds of random input the session still accepts a valid record 10.
  EXPECT_EQ(registro10().size(), 126u);
}

}  // namespace
}  // namespace boundary_test

// The type-88 invoices, declarations, fiscal-printer, inventory and incentive lines
// through the shared library: each at its own length, all of them one entry "88" of the
// totals record.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

// Expands the index pack so that the builder receives the pointer of each field in order, after
// the output buffer, as its separate arguments.
template <class F, std::size_t... I>
std::string call(F* fn, std::vector<Short>& f, std::index_sequence<I...>) {
  // The builder writes its line, or its refusal message, into this buffer, and the helper returns
  // that text.
  Short out;
  fn(out.ptr(), f[I].ptr()...);
  return out.str();
}

// Calls a builder with its fields, one string each.
template <class R, class... A>
std::string build(R (*fn)(ShortString*, A...), std::vector<std::string_view> fields) {
  // Each string_view becomes a Short, so every field has a buffer of its own that lives until the
  // call returns.
  std::vector<Short> f(fields.begin(), fields.end());
  // The index sequence is made from the builder's parameter count, so a shorter vector would be
  // read past its end; the check stops that before any call.
  if (f.size() != sizeof...(A)) throw std::logic_error("wrong number of fields");
  return call(fn, f, std::index_sequence_for<A...>{});
}

// Each test starts from a fresh session, so the counts in the totals record cover only the lines
// built by that test.
class Type88FirstLines : public ::testing::Test {
 protected:
  void SetUp() override {
    install_reference_files();
    // Closing first matters: a start while a session is already open changes nothing, so a session
    // left open would carry its counts into the next test.
    ESC(Finaliza_SIntegra)();
    ESC(Inicia_SIntegra)();
  }
  void TearDown() override { ESC(Finaliza_SIntegra)(); }

  // Builds the opening record 10 for the period 01012013 to 31012013, which every later line in
  // these tests needs.
  std::string registro10() {
    return build(ESC(Registro10), {"11.222.333/0001-81", "110.042.490.114", "LOJA", "SAO PAULO", "SP", "",
                                   "01012013", "31012013", "3", "3", "1"});
  }
  // Returns the totals line at this index; here one entry fills index 0, and index 1 is refused
  // with "-3".
  std::string totals(int index) {
    Short out;
    ESC(Registro90)(out.ptr(), index);
    return out.str();
  }
};

// Only the invoice number varies: "0" is refused with "-6", and "1", "2" or "123" give a
// 128-character line.
std::string registro88sf(std::string_view number) {
  return build(ESC(Registro88SF), {"110.042.490.114", "15012013", "SP", "01", "1", "A", number, "5102",
                                   "1.234,56", "1.000,00", "180,00", "OBS", "N"});
}

// The builders of one family give lines from 85 to 149 characters long, yet record 90 counts all
// of them under a single "88".
TEST_F(Type88FirstLines, EachAtItsLengthAndAllInOneTotalsEntry) {
  ASSERT_EQ(registro10().size(), 126u);
  // Pairs each built line with the length it must have; a refusal message would fail the length
  // check and be printed.
  const std::pair<std::string, std::size_t> lines[] = {
      {registro88sf("123"), 128},
      {build(ESC(Registro88PN), {"A", "IMPORTA\xC7\xC3O", "15012013", "SP", "01", "1", "123", "1", "2", "3",
                                 "20012013", ""}),
       126},
      {build(ESC(Registro88GT), {"B", "ISENTO", "15012013", "SP", "01", "1", "123", "1", "2", "3", "", ""}),
       126},
      {build(ESC(Registro88SME_MG), {"", "Sem Movimento de Entradas"}), 126},
      {build(ESC(Registro88SME_MS), {"", "", "Sem Movimento de Entradas"}), 126},
      {build(ESC(Registro88SMS_MG), {"", "Sem Movimento de Sa\xED" "das"}), 126},
      {build(ESC(Registro88SMS_MS), {"", "", "Sem Movimento de Sa\xED" "das"}), 126},
      {build(ESC(Registro88M), {"11.222.333/0001-81"}), 126},
      {build(ESC(Registro88ENCERRAMENTO), {"", "", "BAIXA", "1", "31012013", "05022013"}), 126},
      {build(ESC(Registro88ECF), {"11.222.333/0001-81", "02", "1", "123", "5102", "1", "2", "", ""}), 85},
      {build(ESC(Registro88CF), {"15012013", "", "2D", "1", "2", "3", "4", "5", ""}), 126},
      {build(ESC(Registro88IT), {"FAB", "1", "", "1", "1", "15012013", "I", "N", "1", "1", "1"}), 126},
      {build(ESC(Registro88DV), {"15012013", "", "1", "2", "14012013", "3", "", "4", "5", "15012013", "",
                                 "11.222.333/0001-81", "6", "7", "8"}),
       149},
      {build(ESC(Registro88EC), {"JOSE", "111.444.777-35", "", "1", "", "1"}), 126},
      {build(ESC(Registro88SOFTWARE), {"SISTEMAS", "11.222.333/0001-81", "111.444.777-35", "1", "", "0"}), 126},
      {build(ESC(Registro88ST), {"1", "15012013", "2", "ISENTO", "", "", "", "", "", "", "", "", ""}), 118},
      {build(ESC(Registro88STES), {"11.222.333/0001-81", "31122012", "P1", "1", "2", "3", ""}), 126},
      {build(ESC(Registro88STITNF), {"11.222.333/0001-81", "55", "1", "123", "1102", "060", "1", "15012013",
                                     "P1", "1", "2", "3", "4", "5", "6", "7", "8"}),
       144},
      {build(ESC(Registro8801), {"1", "", "5102", "SP", "", "", "1", "2", "3", "4"}), 126},
      {build(ESC(Registro8802), {"1", "", "5102", "SP", "", "", "S", "1", "2", "3", "4"}), 127},
  };
  // Streaming the line prints its text when the length is wrong, which shows whether a refusal
  // message came back instead of a line.
  for (const auto& [line, length] : lines) EXPECT_EQ(line.size(), length) << line;
  EXPECT_EQ(lines[0].first.substr(0, 4), "88SF");
  EXPECT_EQ(lines[14].first.substr(0, 4), "88SF");  // the software company's line type
  // The first 88PN field is padded with spaces to 14 characters: 11 characters of text and then 3
  // spaces.
  EXPECT_EQ(lines[1].first.substr(5, 14), "IMPORTA\xC7\xC3O    ");
  // The first field of 88SME_MG is empty, so column 5 holds record 10's CNPJ with its punctuation
  // removed: "11.222.333/0001-81" gives "11222333000181".
  EXPECT_EQ(lines[3].first.substr(5, 14), "11222333000181");

  // A refused line counts nothing.
  EXPECT_EQ(registro88sf("0"), "-6   N\xFAmero da Nota Fiscal Inv\xE1lido :: 000000");

  // Twenty lines of type 88, one entry; the total adds records 10, 11 and 90.
  std::string first = totals(0);
  // Record 90 has the same 126 characters as record 10.
  ASSERT_EQ(first.size(), 126u) << first;
  // From column 30: "88", an eight-digit count of 20, then "99" and a total of 23, which is the 20
  // accepted lines plus 3. The refused line adds nothing.
  EXPECT_EQ(first.substr(30, 20), "88000000209900000023");
  // A single entry leaves the rest of the line blank up to its last character.
  EXPECT_EQ(first.substr(50), std::string(75, ' ') + "1");
  // The one entry fits at index 0, so asking for index 1 is refused with "-3".
  EXPECT_EQ(totals(1).substr(0, 5), "-3   ");
}

// Outside a session a type-88 builder answers as every builder does, and a session
// started afterwards begins its count of 88 at zero.
TEST_F(Type88FirstLines, CountStartsWithTheSession) {
  // Only the line built in the second session may count, so the first session is given a line as
  // well, to prove that its count is dropped.
  ASSERT_EQ(registro10().size(), 126u);
  ASSERT_EQ(registro88sf("1").size(), 128u);
  ESC(Finaliza_SIntegra)();
  // Once the session is closed, the 88SF builder gives the same not-started message as every other
  // builder, and it counts nothing.
  EXPECT_EQ(registro88sf("1"), "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada");
  ESC(Inicia_SIntegra)();
  ASSERT_EQ(registro10().size(), 126u);
  ASSERT_EQ(registro88sf("2").size(), 128u);
  // The new session holds one 88SF line, and its total is 1 + 3 = 4, so nothing from the closed
  // session carried over.
  EXPECT_EQ(totals(0).substr(30, 20), "88000000019900000004");
}

}  // namespace
}  // namespace boundary_test

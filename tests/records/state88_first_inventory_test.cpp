/*
 * Tests the five inventory and incentive records, 88ST, 88STES, 88STITNF, 8801 and 8802, by
 * running each layout on a list of argument strings and comparing the fixed-width line or the
 * refusal text it returns. Each record has a builder of arguments that the layout accepts, and the
 * refusal rows and focused tests change one or more positions of that list through with().
 * Accepted lines raise the R88 counter of the session s, and refused ones are expected to leave it
 * at zero. Rows that spoil several fields at once fix the order in which a layout runs its checks,
 * since only the first failure is reported.
 */
#include <gtest/gtest.h>

#include "state88_first_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro8801;
using layouts::Registro8802;
using layouts::Registro88ST;
using layouts::Registro88STES;
using layouts::Registro88STITNF;

// Base 88ST arguments; position 2 is a date given as DDMMYYYY and written as YYYYMMDD, so
// "15012013" appears as "20130115" in the line.
std::vector<std::string> registro88st() {
  return {"123", "15012013", "123", "ISENTO", "1", "DESCRICAO", "31012013", "9", "AB", "100,00", "1,00",
          "2,00", "3,00"};
}
std::vector<std::string> registro88stes() {
  return {"11.222.333/0001-81", "31122012", "PROD01", "10,000", "5,00", "0,90", "OBS"};
}
std::vector<std::string> registro88stitnf() {
  return {"11.222.333/0001-81", "55", "1", "123", "1102", "060", "1", "15012013", "PROD01", "10,000",
          "100,00", "0,00", "100,00", "120,00", "18,00", "18,00", "10,00"};
}
// Base 8801 arguments; 8802 takes the same list with the incentive flag "N" inserted as position
// 7, so positions 1 to 6 mean the same in both.
std::vector<std::string> registro8801() {
  return {"1", "DESCRICAO", "5102", "SP", "ABC", "123", "100,00", "200,00", "300,00", "1"};
}
std::vector<std::string> registro8802() {
  return {"1", "DESCRICAO", "5102", "SP", "ABC", "123", "N", "100,00", "200,00", "300,00", "1"};
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// These records do not read record 10: each is built in a session without one.
TEST_F(RecordTest, InventoryAndIncentiveLinesAreBuiltWhole) {
  // Body shared by 8801 and 8802 after their fixed letter: the description padded to 49
  // characters, the CFOP, the state, "ABC" padded to six and "123" zero-filled to eleven.
  const std::string incentive_middle = "DESCRICAO" + spaces(40) + "5102" + "SP" + "ABC   " + "00000000123";
  // Money is written in cents, zero-filled to thirteen, so "100,00" becomes 0000000010000; the
  // last argument "1" becomes the four digits 0001.
  const std::string incentive_values = std::string("0000000010000") + "0000000020000" + "0000000030000" + "0001";
  // One row per layout; the length is checked apart from the text so that a width error shows as a
  // number.
  struct Whole {
    const Layout* layout;
    std::vector<std::string> args;
    std::string line;
    std::size_t length;
  } const cases[] = {
      // Both numbers zero-filled; field 7 keeps its eight digits, no date.
      {&Registro88ST, registro88st(),
       "88ST" + std::string("000123") + "20130115" + "0000123" + "ISENTO   " + "00001" + "DESCRICAO" + spaces(16) +
           "31012013" + "000000009" + "AB" + "0000010000" + "0000100" + "000000200" + "000000300",
       118},
      {&Registro88STES, registro88stes(),
       "88STES" + std::string("11222333000181") + "20121231" + "PROD01" + spaces(8) + "0000000010000" +
           "000000000500" + "000000000090" + "OBS" + spaces(44),
       126},
      {&Registro88STITNF, registro88stitnf(),
       "88STITNF" + std::string("11222333000181") + "55" + "1  " + "000123" + "1102" + "060" + "001" +
           "20130115" + "PROD01" + spaces(8) + "00000010000" + "000000010000" + "000000000000" + "000000010000" +
           "000000012000" + "1800" + "1800" + "000000001000",
       144},
      // The letter after the first field is fixed: E for entries, S for exits.
      {&Registro8801, registro8801(), "8801" + std::string("000001") + "E" + incentive_middle + incentive_values, 126},
      {&Registro8802, registro8802(), "8802" + std::string("000001") + "S" + incentive_middle + "N" + incentive_values,
       127},
  };
  for (const Whole& c : cases) {
    Built b = run(*c.layout, c.args);
    // Stops at the first refusal and prints its message, which says more than a failed comparison
    // with the expected line.
    ASSERT_TRUE(b.accepted) << c.layout->type << ": " << b.text;
    EXPECT_EQ(b.text, c.line);
    EXPECT_EQ(b.text.size(), c.length) << c.layout->type;
  }
  // All five runs share one session, so the counter adds one per accepted line.
  EXPECT_EQ(s.count(Counter::R88), 5);
}

TEST_F(RecordTest, EightyEightSTCleansItsRegistrationWithoutCheckingIt) {
  // The dots of "110.042.4" are dropped and its digits left-aligned in the nine-character field
  // that held ISENTO; offset 25 is the four type characters plus the 6, 8 and 7 characters of the
  // first number, date and second number.
  Built b = run(Registro88ST, with(registro88st(), 4, "110.042.4"));
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text.substr(25, 9), "1100424  ");
}

// A CPF of eleven digits is taken and written zero-filled; the first eleven of a longer
// number are no CPF.
TEST_F(RecordTest, InventoryAndItemsTakeACpfOfElevenDigits) {
  for (const auto& [layout, args] : {std::pair{&Registro88STES, registro88stes()}, {&Registro88STITNF, registro88stitnf()}}) {
    Built b = run(*layout, with(args, 1, "111.444.777-35"));
    ASSERT_TRUE(b.accepted) << layout->type << ": " << b.text;
    // In both layouts the CNPJ field comes straight after the type, so the type's length is its
    // offset.
    EXPECT_EQ(b.text.substr(layout->type.size(), 14), "00011144477735");
    // The twelve digits are zero-filled to the fourteen of a CNPJ in the message.
    EXPECT_EQ(run(*layout, with(args, 1, "111444777350")).text, ansi("-1   CNPJ ou CPF Inválido :: 00111444777350"))
        << layout->type;
  }
}

class InventoryRefusals : public Refusals {};
TEST_P(InventoryRefusals, AreGivenInFull) { expect_refused(); }

// Each helper copies a base list with one position replaced; nesting with() spoils several fields
// in one row.
auto st = [](std::size_t n, std::string v) { return with(registro88st(), n, std::move(v)); };
auto stes = [](std::size_t n, std::string v) { return with(registro88stes(), n, std::move(v)); };
auto item = [](std::size_t n, std::string v) { return with(registro88stitnf(), n, std::move(v)); };
auto r8801 = [](std::size_t n, std::string v) { return with(registro8801(), n, std::move(v)); };
auto r8802 = [](std::size_t n, std::string v) { return with(registro8802(), n, std::move(v)); };

// In these rows a lower message number is the check that runs first, and a date is shown
// reordered, so "32012013" is reported as 20130132. An empty incentive is shown as a single space.
INSTANTIATE_TEST_SUITE_P(
    Each, InventoryRefusals,
    ::testing::Values(
        // Every check failing: the first number is named.
        Refusal{"st_number_first", &Registro88ST, with(with(st(1, "0"), 3, "0"), 2, "32012013"),
                "-1   Número da Nota Fiscal Inválido :: 000000"},
        Refusal{"st_second_number", &Registro88ST, with(st(3, "0"), 2, "32012013"),
                "-2   Número da Nota Fiscal Inválido :: 0000000"},
        Refusal{"st_date", &Registro88ST, st(2, "32012013"), "-3   Data de Entrada Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"stes_cnpj_before_date", &Registro88STES, with(stes(1, "11222333000100"), 2, "32012013"),
                "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        Refusal{"stes_date", &Registro88STES, stes(2, "00002013"),
                "-2   Data do Inventário Inválida (AAAAMMDD) :: 20130000"},
        Refusal{"item_cnpj", &Registro88STITNF, item(1, "11.222.333/0001-00"),
                "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        Refusal{"item_model_02", &Registro88STITNF, item(2, "02"),
                "-2   Código de Modelo de Documento Fiscal Inválido :: 02"},
        Refusal{"item_cfop_before_cst", &Registro88STITNF, with(item(5, "5999"), 6, "099"),
                "-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"item_cst", &Registro88STITNF, item(6, "099"),
                "-4   Código da Situação Tributária (CST) Inválido :: 099"},
        Refusal{"item_date", &Registro88STITNF, item(8, "31042013"),
                "-5   Data da efetiva Entrada Inválida (AAAAMMDD) :: 20130431"},
        Refusal{"r8801_uf_before_cfop", &Registro8801, with(r8801(4, "ZZ"), 3, "5999"),
                "-1   Unidade da Federação Inválida :: ZZ"},
        Refusal{"r8801_cfop", &Registro8801, r8801(3, "5999"),
                "-2  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"r8802_uf", &Registro8802, r8802(4, "XX"), "-1   Unidade da Federação Inválida :: XX"},
        Refusal{"r8802_cfop_before_incentive", &Registro8802, with(r8802(3, "5999"), 7, "n"),
                "-2  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"r8802_incentive", &Registro8802, r8802(7, "n"),
                "-3  Código Situação do Incentivo Fiscal Inválido :: n"},
        Refusal{"r8802_empty_incentive", &Registro8802, r8802(7, ""),
                "-3  Código Situação do Incentivo Fiscal Inválido ::  "}),
    refusal_name);

}  // namespace
}  // namespace esc::testing

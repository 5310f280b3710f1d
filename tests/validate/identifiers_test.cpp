/*
 * Checks the identifier validators: CPF and CNPJ check digits, state codes, postal codes alone and
 * paired with a state, and e-mail addresses. Most tests feed value-and-expected-answer pairs
 * through ExpectEach. The postal-code-to-state test crosses each code with all 28 state codes.
 */
#include "validate/identifiers.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace esc {
namespace {

struct Case {
  std::string_view value;
  bool valid;
};

// Runs check on every case and reports each mismatch with its value; EXPECT keeps going after a
// failure.
void ExpectEach(bool (*check)(std::string_view), std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(check(c.value), c.valid) << "value \"" << c.value << "\"";
}

TEST(Identifiers, Cpf) {
  // Together the cases show that blank input is refused, while any other text is reduced to its
  // digits, so "abc" stands for eleven zeros.
  ExpectEach(Verifica_CPF, {
      {"52998224725", true},
      {"529.982.247-25", true},
      {" 529.982.247-25 ", true},
      {"52998224724", false},   // second check digit
      {"52998224735", false},   // first check digit
      {"62998224725", false},   // a body digit
      {"5299822472599", true},  // only the first eleven digits count
      {"100000046", true},      // completed on the right: 10000004600
      {"00100000046", false},   // not on the left
      {"00000000000", true},    // no rule against repeated digits
      {"11111111111", true},
      {"abc", true},            // no digit: eleven zeros
      {"", false},
      {" \t ", false},
  });
}

TEST(Identifiers, Cnpj) {
  // The same digit handling as the CPF cases, over fourteen digits.
  ExpectEach(Verifica_CNPJ, {
      {"11222333000181", true},
      {"11.222.333/0001-81", true},
      {"11222333000182", false},
      {"11222333000191", false},
      {"21222333000181", false},
      {"1122233300018199", true},  // only the first fourteen digits count
      {"112223330028", true},      // completed on the right: 11222333002800
      {"00112223330028", false},
      {"00000000000000", true},
      {"x", true},
      {"", false},
      {"   ", false},
  });
}

TEST(Identifiers, Uf) {
  for (std::string_view uf : {"MG", "SP", "RJ", "AL", "AM", "BA", "DF", "MS", "MT", "TO",
                              "AC", "MA", "RO", "RR", "PE", "RS", "PA", "PB", "CE", "GO",
                              "SC", "ES", "AP", "PI", "RN", "SE", "PR", "EX"}) {
    EXPECT_TRUE(Verifica_UF(uf)) << uf;
    // Adding 32 turns an uppercase ASCII letter into its lowercase form, 'M' (77) into 'm' (109),
    // so every code must also pass in lower case.
    std::string lower{static_cast<char>(uf[0] + 32), static_cast<char>(uf[1] + 32)};
    EXPECT_TRUE(Verifica_UF(lower)) << lower;
  }
  // The length must be exactly two with no trimming, and BR is refused though EX is accepted.
  ExpectEach(Verifica_UF, {
      {"Sp", true},
      {"", false},
      {" SP", false},
      {"SP ", false},
      {"SPX", false},
      {"S", false},
      {"XX", false},
      {"BR", false},
  });
}

TEST(Identifiers, Cep) {
  // The cases read the digits as one number: "01310-100" gives 1310100, which is above 1000000.
  // 2147483647 is the largest 32-bit signed value, so one more is refused.
  ExpectEach(Verifica_CEP, {
      {"01310-100", true},
      {"01310100", true},
      {"01000-000", false},   // 1000000 is not above 1000000
      {"01000-001", true},
      {"0131010", false},     // seven digits
      {"123456789", true},    // more than eight digits are accepted
      {"001000001", false},   // prefix 001
      {"009999999", false},   // prefix 009, and above 1000000
      {"99999-999", true},
      {"", false},
      {"  ", false},
      // Neither number can be read: no digit, or beyond 32 bits.
      {"ABCDE-FGH", false},
      {"2147483647", true},
      {"2147483648", false},
      {"99999999999", false},
  });
}

TEST(Identifiers, CepUfMatchesExactlyTheStatesOfItsPrefix) {
  const std::string_view kCodes[] = {"MG", "SP", "RJ", "AL", "AM", "BA", "DF", "MS", "MT", "TO",
                                     "AC", "MA", "RO", "RR", "PE", "RS", "PA", "PB", "CE", "GO",
                                     "SC", "ES", "AP", "PI", "RN", "SE", "PR", "EX"};
  struct Row {
    std::string_view cep;
    std::set<std::string_view> states;
  };
  // 70000-000 to 76799-999 belong to both DF and GO, and 78900-000 belongs to no state. The last
  // five rows are not postal codes and so match no state.
  const Row rows[] = {
      {"01000-001", {"SP"}}, {"19999-999", {"SP"}}, {"20040-020", {"RJ"}}, {"28999-999", {"RJ"}},
      {"29000-000", {"ES"}}, {"30000-000", {"MG"}}, {"40000-000", {"BA"}}, {"49000-000", {"SE"}},
      {"50000-000", {"PE"}}, {"57000-000", {"AL"}}, {"58000-000", {"PB"}}, {"59000-000", {"RN"}},
      {"60000-000", {"CE"}}, {"64000-000", {"PI"}}, {"65000-000", {"MA"}}, {"66000-000", {"PA"}},
      {"68899-999", {"PA"}}, {"68900-000", {"AP"}}, {"69000-000", {"AM"}}, {"69299-999", {"AM"}},
      {"69300-000", {"RR"}}, {"69400-000", {"AM"}}, {"69899-999", {"AM"}}, {"69900-000", {"AC"}},
      {"70000-000", {"DF", "GO"}}, {"76799-999", {"DF", "GO"}}, {"76800-000", {"RO"}},
      {"76999-999", {"RO"}}, {"77000-000", {"TO"}}, {"78000-000", {"MT"}}, {"78899-999", {"MT"}},
      {"78900-000", {}}, {"79000-000", {"MS"}}, {"80000-000", {"PR"}}, {"88000-000", {"SC"}},
      {"90000-000", {"RS"}}, {"99999-999", {"RS"}},
      // Not postal codes at all.
      {"01000-000", {}}, {"0131010", {}}, {"ABCDE-FGH", {}}, {"99999999999", {}}, {"", {}},
  };
  // Each pair is checked both ways: the listed states must be accepted and every other one of the
  // 28 codes refused.
  for (const Row& row : rows)
    for (std::string_view uf : kCodes)
      EXPECT_EQ(Verifica_CEP_UF(row.cep, uf), row.states.count(uf) == 1)
          << "CEP " << row.cep << " with " << uf;
}

// Unlike Verifica_UF, the state is compared as given: lower case, a trailing blank or an empty
// state fails.
TEST(Identifiers, CepUfTakesTheStateAsPassed) {
  EXPECT_TRUE(Verifica_CEP_UF("01310-100", "SP"));
  EXPECT_FALSE(Verifica_CEP_UF("01310-100", "sp"));
  EXPECT_FALSE(Verifica_CEP_UF("01310-100", "SP "));
  EXPECT_FALSE(Verifica_CEP_UF("01310-100", ""));
}

TEST(Identifiers, EMail) {
  // The cases show that only an '@' and a '.' are required, in either order, with nothing needed
  // around them.
  ExpectEach(Verifica_EMail, {
      {"fiscal@empresa.com.br", true},
      {"@.", true},
      {".@", true},
      {"fiscal@empresa", false},
      {"fiscal.empresa", false},
      {"", false},
  });
}

}  // namespace
}  // namespace esc

#include "validate/insc_est.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "validate/identifiers.hpp"

namespace esc {
namespace {

using insc_est::Rule;

int NumberAt(std::string_view row, std::size_t at) { return (row[at] - '0') * 10 + row[at + 1] - '0'; }

// Positions (0-based, within the digits) of the check digits of a rule's example.
std::vector<std::size_t> CheckDigitIndexes(const Rule& rule) {
  std::vector<std::size_t> out;
  const std::size_t blanks = insc_est::kMaskSize - rule.example.size();
  for (const auto& f : insc_est::kCheckDigitFields) {
    if (rule.row.substr(f.key, 2) == "  ") break;
    out.push_back(static_cast<std::size_t>(NumberAt(rule.row, f.position)) - 1 - blanks);
  }
  return out;
}

TEST(InscEst, EveryRuleAcceptsItsExampleAndNoChangedCheckDigit) {
  for (const Rule& rule : insc_est::Rules()) {
    SCOPED_TRACE(std::string(rule.uf) + " rule " + rule.row[0] + ": " + std::string(rule.example));
    EXPECT_TRUE(insc_est::Satisfies(rule.row, rule.example));
    EXPECT_TRUE(Verifica_InscEst(rule.example, rule.uf));
    for (std::size_t i : CheckDigitIndexes(rule)) {
      for (char d = '0'; d <= '9'; ++d) {
        std::string changed(rule.example);
        if (changed[i] == d) continue;
        changed[i] = d;
        EXPECT_FALSE(insc_est::Satisfies(rule.row, changed)) << changed;
      }
    }
  }
}

TEST(InscEst, EveryStateHasRules) {
  const std::set<std::string_view> expected = {
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB",
      "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "CNPJ", "CPF"};
  std::set<std::string_view> covered;
  for (const Rule& rule : insc_est::Rules()) covered.insert(rule.uf);
  EXPECT_EQ(covered, expected);
}

struct Case {
  std::string_view ie;
  std::string_view uf;
  bool valid;
};

void ExpectEach(std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Verifica_InscEst(c.ie, c.uf), c.valid) << "\"" << c.ie << "\" for \"" << c.uf << "\"";
}

TEST(InscEst, Interpreter) {
  ExpectEach({
      {"010000003", "AC", true},  // method E: S = 8, v = 3
      {"010000004", "AC", false},
      {"01.000.000-3", "AC", true},
      {"0010000003", "AC", false},  // ten digits fit no rule
      // Method 1 adds 4 D + 5: each AP rule accepts one of these.
      {"030000004", "AP", true},
      {"030000001", "AP", true},
      {"030000009", "AP", true},
      {"030000002", "AP", false},
      // v = 11 is written as the row's special digit.
      {"100000011", "GO", true},
      {"100000010", "GO", true},
      {"100000012", "GO", false},
      // Two check digits tested in the row's order, the second weighing the first.
      {"10000063", "BA", true},
      {"10000064", "BA", true},
      {"10000065", "BA", false},
      {"200000002003", "SP", true},
      {"200000002007", "SP", true},  // the second SP rule tests the ninth digit only
      {"200000003003", "SP", false},
      // Method 2: the sum with products above 9 reduced by 9, modulus 10.
      {"0620000000050", "MG", true},
      {"0620000000051", "MG", false},
      {"0620000000060", "MG", false},
      {"240000001", "RR", true},  // method D, modulus 9
      {"240000002", "RR", false},
      {"240000005", "AL", true},  // method 0
      {"240000006", "AL", false},
      {"18100000000004", "PE", true},
      {"18100000000005", "PE", false},
  });
}

// The numbers refused here have check digits that the weights accept.
TEST(InscEst, MaskAndCount) {
  ExpectEach({
      {"240000048", "AL", true},
      {"241000009", "AL", false},  // B allows 0 3 5 7 8 only
      {"140000003", "AL", false},  // fixed digits 24
      {"2400000481", "AL", false},  // one digit too many
      {"24000048", "AL", false},
      {"29040000009", "TO", false},  // J allows 0 and 9
      {"0200482300003", "AC", false},
      {"0750000100081", "DF", false},  // D allows 3 and 4
      {"290000009", "MS", false},
      {"20000007", "RJ", false},     // G allows 1 7 8 9
      {"5000000001", "RS", false},   // I allows 0 to 4
      {"", "SP", false},
      {"ABC", "SP", false},
      {"123456789012345", "SP", false},
  });
}

TEST(InscEst, ExemptionWord) {
  for (std::string_view uf : {"SP", "EX", "", "sp", "CNPJ"}) {
    EXPECT_TRUE(Verifica_InscEst("ISENTO", uf)) << uf;
    EXPECT_TRUE(Verifica_InscEst("  ISENTO ", uf)) << uf;
    EXPECT_TRUE(Verifica_InscEst("\tISENTO\r\n", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("isento", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("Isento", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("ISENTO.", uf)) << uf;
    EXPECT_FALSE(Verifica_InscEst("I SENTO", uf)) << uf;
  }
}

TEST(InscEst, StateIsTakenAsPassed) {
  ExpectEach({
      {"110042490114", "SP", true},
      {"110042490114", "sp", false},
      {"110042490114", "SP ", false},
      {"110042490114", " SP", false},
      {"110042490114", "EX", false},
      {"110042490114", "", false},
      {"110042490114", "RJ", false},
  });
}

// With "CNPJ" and "CPF" as the state the rows must agree with the identifier checks on
// numbers of their length: every check-digit pair of random bodies, valid or not.
TEST(InscEst, CnpjAndCpfRowsAgreeWithTheIdentifierChecks) {
  std::mt19937 rng(20130101);
  struct Form {
    std::string_view uf;
    std::size_t body;
    bool (*check)(std::string_view);
  };
  for (const Form& form : {Form{"CNPJ", 12, Verifica_CNPJ}, Form{"CPF", 9, Verifica_CPF}}) {
    int accepted = 0;
    for (int n = 0; n < 300; ++n) {
      std::string number(form.body + 2, '0');
      for (std::size_t i = 0; i < form.body; ++i) number[i] = static_cast<char>('0' + rng() % 10);
      for (int dv = 0; dv < 100; ++dv) {
        number[form.body] = static_cast<char>('0' + dv / 10);
        number[form.body + 1] = static_cast<char>('0' + dv % 10);
        const bool expected = form.check(number);
        accepted += expected;
        ASSERT_EQ(Verifica_InscEst(number, form.uf), expected) << form.uf << " " << number;
      }
    }
    EXPECT_EQ(accepted, 300) << form.uf;  // one valid pair per body
  }
}

TEST(InscEst, InterpreterRefusesRowsItCannotRead) {
  EXPECT_FALSE(insc_est::Satisfies("", "1"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.01. .  .  .     01NNNNNNX.14.0", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.99. .  .  .     01NNNNNNX.14.00", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.00.01. .  .  .     01NNNNNNX.14.00", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.09.0.E.11.01. .  .  .     01NNNNNNX.15.00", "010000003"));
  EXPECT_FALSE(insc_est::Satisfies("1.99.0.E.11.01. .  .  .     01NNNNNNX.14.00", std::string(99, '0')));
}

}  // namespace
}  // namespace esc

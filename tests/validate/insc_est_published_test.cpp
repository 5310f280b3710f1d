// The rule rows checked against the check-digit rules each state publishes, written here
// the plain way, one function per state. Where the rows knowingly accept more than a
// state's rule, or differ from it, the difference is named and pinned below.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "validate/insc_est.hpp"

namespace esc {
namespace {

using Weights = std::vector<int>;

int D(std::string_view g, std::size_t i) { return g[i] - '0'; }

// Sum of weights[k] times the digit at first + k.
int Sum(std::string_view g, std::size_t first, const Weights& weights) {
  int s = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) s += weights[k] * D(g, first + k);
  return s;
}

int Number(std::string_view g) {
  int n = 0;
  for (char c : g) n = n * 10 + (c - '0');
  return n;
}

const Weights k9to2 = {9, 8, 7, 6, 5, 4, 3, 2};

// 11 - r, where 10 and 11 are written 0 (the same as "0 when r is 0 or 1").
int Mod11(int s) { return 11 - s % 11 >= 10 ? 0 : 11 - s % 11; }

bool Ac(std::string_view g) {
  if (g.size() == 9) return Mod11(Sum(g, 0, k9to2)) == D(g, 8);
  if (g.size() != 13) return false;
  return Mod11(Sum(g, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 11) &&
         Mod11(Sum(g, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 12);
}

bool Al(std::string_view g) {
  int dv = Sum(g, 0, k9to2) * 10 % 11;
  return g.size() == 9 && (dv == 10 ? 0 : dv) == D(g, 8);
}

bool Ap(std::string_view g) {
  if (g.size() != 9) return false;
  const int n = Number(g.substr(0, 8));
  int p = 0, d = 0;
  if (n >= 3000001 && n <= 3017000) {
    p = 5;
  } else if (n >= 3017001 && n <= 3019022) {
    p = 9;
    d = 1;
  }
  int dv = 11 - (p + Sum(g, 0, k9to2)) % 11;
  if (dv == 10) dv = 0;
  if (dv == 11) dv = d;
  return dv == D(g, 8);
}

bool Am(std::string_view g) {
  if (g.size() != 9) return false;
  const int s = Sum(g, 0, k9to2);
  return (s < 11 ? 11 - s : Mod11(s)) == D(g, 8);
}

// Weights from `top` down to 2 over the digits of `body`.
int Descending(std::string_view body, int top) {
  int s = 0;
  for (std::size_t i = 0; i < body.size(); ++i) s += (top - static_cast<int>(i)) * D(body, i);
  return s;
}

// BA, nine digits: seven digits, then two check digits. The last one is computed first,
// over the seven digits (weights 8..2); the eighth over the seven and the last (9..2).
// The second digit of the number chooses the modulus: 6, 7 and 9 modulus 11, the others
// modulus 10. `modulus` 0 follows that choice; 10 or 11 forces one.
std::string BaNine(std::string_view seven, int modulus = 0) {
  if (modulus == 0) modulus = seven[1] == '6' || seven[1] == '7' || seven[1] == '9' ? 11 : 10;
  auto dv = [&](int s) {
    if (modulus == 10) return s % 10 == 0 ? 0 : 10 - s % 10;
    return Mod11(s);
  };
  const int last = dv(Descending(seven, 8));
  const int eighth = dv(Descending(seven, 9) + 2 * last);
  return std::string(seven) + static_cast<char>('0' + eighth) + static_cast<char>('0' + last);
}

// PE, eFisco: seven digits, then a check digit over them (weights 8..2) and one over the
// eight (9..2); a remainder of 0 or 1 gives 0.
std::string PeEfisco(std::string_view seven) {
  const int first = Mod11(Descending(seven, 8));
  const std::string eight = std::string(seven) + static_cast<char>('0' + first);
  return eight + static_cast<char>('0' + Mod11(Descending(eight, 9)));
}

// GO: eight digits and a check digit, weights 9..2; a remainder of 0 gives 0, of 1 gives
// 1 within 10103105-10119997 and 0 elsewhere, any other r gives 11 - r.
std::string GoNine(std::string_view eight) {
  const int r = Descending(eight, 9) % 11;
  const int n = Number(eight);
  int dv = 11 - r;
  if (r == 0) dv = 0;
  if (r == 1) dv = n >= 10103105 && n <= 10119997 ? 1 : 0;
  return std::string(eight) + static_cast<char>('0' + dv);
}

bool Ba(std::string_view g) {
  if (g.size() == 9) return g == BaNine(g.substr(0, 7));
  if (g.size() != 8) return false;
  const bool mod10 = std::string_view("0123458").find(g[0]) != std::string_view::npos;
  auto dv = [&](int s) {
    if (mod10) return s % 10 == 0 ? 0 : 10 - s % 10;
    return Mod11(s);
  };
  // The last digit first, over the first six; then the seventh over those and the last.
  const int second = dv(Sum(g, 0, {7, 6, 5, 4, 3, 2}));
  const int first = dv(Sum(g, 0, {8, 7, 6, 5, 4, 3}) + 2 * D(g, 7));
  return second == D(g, 7) && first == D(g, 6);
}

bool Mod11Nine(std::string_view g) { return g.size() == 9 && Mod11(Sum(g, 0, k9to2)) == D(g, 8); }

bool Df(std::string_view g) { return g.size() == 13 && Ac(g); }

// GO publishes the first two digits 10, 11 and 20 to 29.
bool Go(std::string_view g) {
  return g.size() == 9 && (g.substr(0, 2) == "10" || g.substr(0, 2) == "11" || g[0] == '2') &&
         g == GoNine(g.substr(0, 8));
}

bool Mt(std::string_view g) {
  return g.size() == 11 && Mod11(Sum(g, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 10);
}

bool Ms(std::string_view g) {
  if (g.size() != 9) return false;
  const int r = Sum(g, 0, k9to2) % 11;
  const int t = r == 0 ? 0 : 11 - r;
  return (t > 9 ? 0 : t) == D(g, 8);
}

bool Mg(std::string_view g) {
  if (g.size() != 13) return false;
  // A zero goes after the municipality code; weights 1 and 2 alternate; the digits of
  // the products are added.
  std::string z = std::string(g.substr(0, 3)) + "0" + std::string(g.substr(3, 8));
  int s = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    int p = D(z, i) * (i % 2 == 0 ? 1 : 2);
    s += p / 10 + p % 10;
  }
  const int first = (10 - s % 10) % 10;
  const int second = Mod11(Sum(g, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return first == D(g, 11) && second == D(g, 12);
}

bool Pr(std::string_view g) {
  return g.size() == 10 && Mod11(Sum(g, 0, {3, 2, 7, 6, 5, 4, 3, 2})) == D(g, 8) &&
         Mod11(Sum(g, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == D(g, 9);
}

// 11 - r, where 10 and 11 are written 0 and 1.
int Mod11Minus10(int s) { return 11 - s % 11 >= 10 ? 11 - s % 11 - 10 : 11 - s % 11; }

bool Pe(std::string_view g) {
  if (g.size() == 9) return g == PeEfisco(g.substr(0, 7));
  return g.size() == 14 && Mod11Minus10(Sum(g, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 13);
}

bool Rj(std::string_view g) {
  return g.size() == 8 && Mod11(Sum(g, 0, {2, 7, 6, 5, 4, 3, 2})) == D(g, 7);
}

bool Rs(std::string_view g) {
  return g.size() == 10 && Mod11(Sum(g, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 9);
}

bool Ro(std::string_view g) {
  if (g.size() == 9) return Mod11Minus10(Sum(g, 3, {6, 5, 4, 3, 2})) == D(g, 8);
  return g.size() == 14 &&
         Mod11Minus10(Sum(g, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(g, 13);
}

bool Rr(std::string_view g) {
  return g.size() == 9 && Sum(g, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == D(g, 8);
}

bool Sp(std::string_view g) {
  return g.size() == 12 && Sum(g, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 == D(g, 8) &&
         Sum(g, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10 == D(g, 11);
}

// The third and fourth digits of a TO number name its kind: 01, 02, 03 or 99.
bool ToOtherKind(std::string_view g) {
  const std::string_view kind = g.substr(2, 2);
  return kind != "01" && kind != "02" && kind != "03" && kind != "99";
}

bool To(std::string_view g) {
  if (g.size() != 11 || ToOtherKind(g)) return false;
  const int s = 9 * D(g, 0) + 8 * D(g, 1) + Sum(g, 4, {7, 6, 5, 4, 3, 2});
  return Mod11(s) == D(g, 10);
}

// The numbers on which the rows and a state's rule may answer differently; see the
// pinned cases below.
bool GoOneInItsRange(std::string_view g) {
  const int n = Number(g.substr(0, 8));
  return Sum(g, 0, k9to2) % 11 == 1 && n >= 10103105 && n <= 10119997;
}
bool RoFourteenWithElevenLeft(std::string_view g) {
  return g.size() == 14 && Sum(g, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 == 0;
}

struct Published {
  bool (*valid)(std::string_view);
  bool rows_accept_more;                      // a published-invalid number may pass the rows
  bool (*differs)(std::string_view) = nullptr;  // numbers excluded from the comparison
};

const std::map<std::string_view, Published>& PublishedRules() {
  static const std::map<std::string_view, Published> rules = {
      {"AC", {Ac, false}},  {"AL", {Al, false}}, {"AP", {Ap, true}},
      {"AM", {Am, false}},  {"BA", {Ba, true}},  {"CE", {Mod11Nine, false}},
      {"DF", {Df, false}},  {"ES", {Mod11Nine, false}},
      {"GO", {Go, true, GoOneInItsRange}},
      {"MA", {Mod11Nine, false}}, {"MT", {Mt, false}}, {"MS", {Ms, false}},
      {"MG", {Mg, false}},  {"PA", {Mod11Nine, false}}, {"PB", {Mod11Nine, false}},
      {"PR", {Pr, false}},  {"PE", {Pe, false}}, {"PI", {Mod11Nine, false}},
      {"RJ", {Rj, false}},  {"RN", {Al, false}}, {"RS", {Rs, false}},
      {"RO", {Ro, false, RoFourteenWithElevenLeft}},
      {"RR", {Rr, false}},  {"SC", {Mod11Nine, false}}, {"SP", {Sp, true}},
      {"SE", {Mod11Nine, false}}, {"TO", {To, false, ToOtherKind}},
  };
  return rules;
}

// Numbers shaped by a row's mask: random digits where the mask allows several, every
// value at the check digit positions.
std::vector<std::string> Candidates(std::string_view row, std::mt19937& rng, int bodies) {
  std::string_view mask = row.substr(insc_est::kMaskAt, insc_est::kMaskSize);
  mask.remove_prefix(mask.find_first_not_of(' '));
  std::vector<std::size_t> checks;
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i] == 'X' || mask[i] == 'Y') checks.push_back(i);
  std::vector<std::string> out;
  for (int b = 0; b < bodies; ++b) {
    std::string body(mask);
    for (char& c : body) {
      std::string_view allowed = "0123456789";
      for (const auto& cls : insc_est::kDigitClasses)
        if (cls.letter == c) allowed = cls.digits;
      if (c >= '0' && c <= '9') allowed = std::string_view(&c, 1);
      c = allowed[rng() % allowed.size()];
    }
    int combinations = checks.size() == 1 ? 10 : 100;
    for (int v = 0; v < combinations; ++v) {
      body[checks[0]] = static_cast<char>('0' + v % 10);
      if (checks.size() == 2) body[checks[1]] = static_cast<char>('0' + v / 10);
      out.push_back(body);
    }
  }
  return out;
}

TEST(InscEstPublished, RowsAgreeWithEachStatesRule) {
  std::mt19937 rng(57);
  std::map<std::string_view, int> published_valid;
  for (const insc_est::Rule& rule : insc_est::Rules()) {
    auto it = PublishedRules().find(rule.uf);
    if (it == PublishedRules().end()) continue;  // CNPJ and CPF are compared elsewhere
    const Published& p = it->second;
    for (const std::string& g : Candidates(rule.row, rng, 200)) {
      if (p.differs && p.differs(g)) continue;
      const bool table = Verifica_InscEst(g, rule.uf);
      if (p.valid(g)) {
        ++published_valid[rule.uf];
        ASSERT_TRUE(table) << rule.uf << " " << g << " is valid by the state's rule";
      } else if (!p.rows_accept_more) {
        ASSERT_FALSE(table) << rule.uf << " " << g << " is invalid by the state's rule";
      }
    }
  }
  EXPECT_EQ(published_valid.size(), 27u);
  for (const auto& [uf, n] : published_valid) EXPECT_GE(n, 100) << uf;
}

// Where the rows depart from the states' rules, the rows hold.
TEST(InscEstPublished, KnownDepartures) {
  struct Case {
    std::string_view ie, uf;
    bool rows, state;
  };
  const Case cases[] = {
      // AP: the constant and the digit for 11 depend on the range of the number; the
      // rows accept all three forms in every range.
      {"030123459", "AP", true, true},
      {"030123453", "AP", true, false},  // a form of another range
      {"030180009", "AP", true, true},
      {"030180002", "AP", true, false},
      // BA, eight digits: modulus 10 for a first digit 0-5 or 8, 11 for 6, 7, 9; the rows
      // take either.
      {"12345663", "BA", true, true},
      {"61234557", "BA", true, true},
      {"61234518", "BA", true, false},
      // GO: the state writes a computed 11 as 0 and a remainder of 1 as 1 within
      // 10103105-10119997; the rows accept 1 or 0 for 11 and only 0 for a remainder of 1.
      {"100000011", "GO", true, false},
      {"101031051", "GO", false, true},
      {"101031050", "GO", true, false},
      // GO: the first two digits 15, which the state no longer lists, are still accepted.
      {"150000006", "GO", true, false},
      // RO, fourteen digits: the state writes 11 as 1, the row as 0.
      {"00000000625000", "RO", true, false},
      {"00000000625001", "RO", false, true},
      // SP: the second row leaves the last digit unchecked.
      {"110042490115", "SP", true, false},
      // TO: the state allows 01, 02, 03 and 99 as third and fourth digits, the mask
      // also 09, 91, 92 and 93.
      {"29091234569", "TO", true, false},
      // ES: the mask fixes the first two digits as 00 or 08; the state's example
      // 99999999-0 has a correct check digit but is refused.
      {"999999990", "ES", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Verifica_InscEst(c.ie, c.uf), c.rows) << c.uf << " " << c.ie;
    const Published& p = PublishedRules().at(c.uf);
    EXPECT_EQ(p.valid(c.ie), c.state) << c.uf << " " << c.ie << " by the state's rule";
  }
}

// The forms PE (eFisco), BA (nine digits) and GO (20 to 29) issue today: the state's
// worked example, checked here by the state's rule, then numbers made by that rule. Each
// is accepted, and refused with any one check digit changed.
struct IssuedForm {
  std::string_view uf;
  std::string_view example;  // as the state publishes it
  std::size_t body;          // digits before the check digits
  std::string_view first, second;  // digits generated in the first two places
  std::string (*complete)(std::string_view body);
  std::string (*other_modulus)(std::string_view body) = nullptr;  // must be refused
};

constexpr std::string_view kAny = "0123456789";

TEST(InscEstPublished, FormsIssuedToday) {
  const IssuedForm forms[] = {
      {"PE", "0321418-40", 7, kAny, kAny, PeEfisco},
      {"BA", "1234567-48", 7, kAny, "0123458", [](std::string_view b) { return BaNine(b); },
       [](std::string_view b) { return BaNine(b, 11); }},
      {"BA", "1623456-51", 7, kAny, "679", [](std::string_view b) { return BaNine(b); },
       [](std::string_view b) { return BaNine(b, 10); }},
      {"GO", "20.123.456-4", 8, "2", kAny, GoNine},
  };
  std::mt19937 rng(1623456);
  for (const IssuedForm& form : forms) {
    SCOPED_TRACE(std::string(form.uf) + " " + std::string(form.example));
    std::string example;
    for (char c : form.example)
      if (c >= '0' && c <= '9') example += c;
    ASSERT_EQ(form.complete(example.substr(0, form.body)), example) << "the state's rule";
    EXPECT_TRUE(Verifica_InscEst(form.example, form.uf));

    std::vector<std::string> numbers = {example};
    for (int n = 0; n < 300; ++n) {
      std::string body(form.body, '0');
      for (char& c : body) c = kAny[rng() % 10];
      body[0] = form.first[rng() % form.first.size()];
      body[1] = form.second[rng() % form.second.size()];
      numbers.push_back(form.complete(body));
      if (form.other_modulus) {
        const std::string other = form.other_modulus(body);
        if (other != numbers.back()) {
          EXPECT_FALSE(Verifica_InscEst(other, form.uf)) << other << " by the other modulus";
        }
      }
    }
    for (const std::string& g : numbers) {
      ASSERT_TRUE(Verifica_InscEst(g, form.uf)) << g;
      for (std::size_t i = form.body; i < g.size(); ++i) {
        for (char d = '0'; d <= '9'; ++d) {
          if (d == g[i]) continue;
          std::string changed = g;
          changed[i] = d;
          ASSERT_FALSE(Verifica_InscEst(changed, form.uf)) << changed;
        }
      }
    }
  }
}

}  // namespace
}  // namespace esc

#include "validate/insc_est.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "format/format.hpp"

namespace esc {

namespace insc_est {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at `at` (the rows and weights hold no other kind).
int number_at(std::string_view row, std::size_t at) {
  return (row[at] - '0') * 10 + (row[at + 1] - '0');
}

bool has(std::string_view s, char c) {
  for (char x : s)
    if (x == c) return true;
  return false;
}

// Two-character keys and state codes are compared character by character: a call to
// memcmp for each row would cost more than the comparison.
bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::string_view weights_of(std::string_view key) {
  for (const WeightRow& w : WeightRows())
    if (same(w.key, key)) return w.weights;
  return {};
}

// The weight of position i (0-based) of the aligned number.
int weight(std::string_view weights, std::size_t i) { return number_at(weights, 3 * i); }

bool mask_allows(char mask, char c) {
  if (mask == ' ') return c == ' ';
  if (mask == 'X' || mask == 'Y') return true;  // the check digits, tested by their sums
  if (mask == 'N') return is_digit(c);
  if (is_digit(mask)) return c == mask;
  for (const DigitClass& cls : kDigitClasses)
    if (cls.letter == mask) return is_digit(c) && has(cls.digits, c);
  return false;
}

using Aligned = std::array<char, kMaskSize>;

Aligned align(std::string_view digits, char fill) {
  Aligned out;
  out.fill(fill);
  std::copy(digits.begin(), digits.end(), out.end() - digits.size());
  return out;
}

}  // namespace

bool Satisfies(std::string_view row, std::string_view digits) {
  if (row.size() != kRowSize || digits.size() > kMaskSize) return false;
  if (digits.size() != static_cast<std::size_t>(number_at(row, kCountAt))) return false;
  const Aligned blank_aligned = align(digits, ' ');
  const Aligned zero_aligned = align(digits, '0');

  std::string_view mask = row.substr(kMaskAt, kMaskSize);
  for (std::size_t i = 0; i < kMaskSize; ++i)
    if (!mask_allows(mask[i], blank_aligned[i])) return false;

  const int special = row[kSpecialAt] - '0';
  int v = 0;  // kept from the first check digit when a method sets none
  for (const CheckDigitFields& f : kCheckDigitFields) {
    std::string_view key = row.substr(f.key, 2);
    if (key[0] == ' ' && key[1] == ' ') break;  // no second check digit
    std::string_view weights = weights_of(key);
    if (weights.empty()) return false;

    int sum = 0, reduced = 0;
    for (std::size_t i = 0; i < kMaskSize; ++i) {
      int p = (zero_aligned[i] - '0') * weight(weights, i);
      sum += p;
      reduced += p > 9 ? p - 9 : p;
    }
    const int m = number_at(row, f.modulus);
    const auto position = static_cast<std::size_t>(number_at(row, f.position));
    if (m < 1 || position < 1 || position > kMaskSize) return false;
    for (const MethodStep& s : kMethodSteps) {
      if (!has(s.methods, row[f.method])) continue;
      switch (s.step) {
        case Step::UseReducedSum: sum = reduced; break;
        case Step::TimesTen: sum *= 10; break;
        case Step::AddSpecial: sum += 4 * special + 5; break;
        case Step::Remainder: v = sum % m; break;
        case Step::Complement: v = m - sum % m; break;
      }
    }
    // 10 is written 0 and 11 the row's special digit; no other value reaches here.
    const char expected = v < 10 ? static_cast<char>('0' + v) : v == 10 ? '0' : row[kSpecialAt];
    if (blank_aligned[position - 1] != expected) return false;
  }
  return true;
}

}  // namespace insc_est

bool Verifica_InscEst(std::string_view ie, std::string_view uf) {
  if (TrimBlanks(ie) == "ISENTO") return true;
  // The digits, of which no row takes more than its mask holds.
  char digits[insc_est::kMaskSize];
  std::size_t n = 0;
  for (char c : ie) {
    if (!insc_est::is_digit(c)) continue;
    if (n == insc_est::kMaskSize) return false;
    digits[n++] = c;
  }
  // A state's rows stand side by side in the table (proved where it is written).
  const auto rules = insc_est::Rules();
  auto r = std::find_if(rules.begin(), rules.end(),
                        [&](const insc_est::Rule& rule) { return insc_est::same(rule.uf, uf); });
  for (; r != rules.end() && insc_est::same(r->uf, uf); ++r)
    if (insc_est::Satisfies(r->row, std::string_view(digits, n))) return true;
  return false;
}

}  // namespace esc

#include "validate/insc_est.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "format/format.hpp"

namespace esc {

namespace insc_est {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int class_of(char c) {
  return is_digit(c) ? c - '0' : c == ' ' ? CompiledRule::kBlank : CompiledRule::kOther;
}

// A compiled row marks the steps by their place in kMethodSteps, which is the order of
// Step: the steps are applied in that order.
constexpr bool steps_in_order() {
  for (std::size_t s = 0; s < std::size(kMethodSteps); ++s)
    if (kMethodSteps[s].step != static_cast<Step>(s)) return false;
  return true;
}
static_assert(steps_in_order());

constexpr unsigned bit(Step s) { return 1u << static_cast<unsigned>(s); }

}  // namespace

namespace {

// A number right-aligned to the mask, '0' before it and in the two spare positions of
// the sums: read as digit values a whole word at a time.
using Aligned = std::array<char, CompiledRule::kSumSize>;

Aligned aligned(const char* digits, std::size_t n) {
  n = std::min(n, kMaskSize);  // as callers ensure; said so the compiler knows it
  Aligned text;
  std::memset(text.data(), '0', text.size());
  CopyFew(text.data() + (kMaskSize - n), digits, n);
  return text;
}

// The number of `n` characters aligned in `text` satisfies the rule. The positions before
// it read as blanks in the mask and as zeros in the sums, where they add nothing.
// `all_digits`: whether every character of the number is a digit, as numbers are.
bool satisfies(const CompiledRule& rule, const Aligned& text, std::size_t n, bool all_digits) {
  if (!rule.readable || static_cast<int>(n) != rule.count) return false;
  const std::size_t first = kMaskSize - n;
  if (all_digits) {  // only the narrow positions can refuse a number of digits
    if (!rule.blanks_before) return false;
    for (std::size_t k = 0; k < rule.narrow_count; ++k) {
      const std::size_t i = rule.narrow[k];
      if ((rule.allowed[i] >> (text[i] - '0') & 1u) == 0) return false;
    }
  } else {
    for (std::size_t i = 0; i < first; ++i)
      if ((rule.allowed[i] >> CompiledRule::kBlank & 1u) == 0) return false;
    for (std::size_t i = first; i < kMaskSize; ++i)
      if ((rule.allowed[i] >> class_of(text[i]) & 1u) == 0) return false;
  }

  std::array<std::int16_t, CompiledRule::kSumSize> value{};
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::int16_t>(text[i] - '0');

  int v = 0;  // kept from the first check digit when a method sets none
  for (std::size_t k = 0; k < rule.check_digit_count; ++k) {
    const CompiledRule::CheckDigit& d = rule.check_digits[k];
    int sum = 0;
    if ((d.steps & bit(Step::UseReducedSum)) == 0) {
      for (std::size_t i = 0; i < value.size(); ++i) sum += value[i] * d.weights[i];
    } else {  // the products above 9 less 9
      for (std::size_t i = 0; i < value.size(); ++i) {
        const int p = value[i] * d.weights[i];
        sum += p > 9 ? p - 9 : p;
      }
    }
    const int m = d.modulus;
    if (d.steps & bit(Step::TimesTen)) sum *= 10;
    if (d.steps & bit(Step::AddSpecial)) sum += 4 * rule.special + 5;
    if (d.steps & bit(Step::Remainder)) v = sum % m;
    if (d.steps & bit(Step::Complement)) v = m - sum % m;
    // 10 is written 0 and 11 the row's special digit; no other value reaches here.
    const char expected = v < 10 ? static_cast<char>('0' + v) : v == 10 ? '0' : rule.special_char;
    const std::size_t at = d.position - 1;
    if ((at < first ? ' ' : text[at]) != expected) return false;
  }
  return true;
}

}  // namespace

bool Satisfies(const CompiledRule& rule, std::string_view digits) {
  if (digits.size() > kMaskSize) return false;
  return satisfies(rule, aligned(digits.data(), digits.size()), digits.size(), AllDigits(digits));
}

bool Satisfies(std::string_view row, std::string_view digits) {
  return Satisfies(Compile(row, WeightRows()), digits);
}

}  // namespace insc_est

bool Verifica_InscEst(std::string_view ie, std::string_view uf) {
  using insc_est::kMaskSize;
  // The digits, of which no row takes more than its mask holds. A value with a digit is
  // not the word "ISENTO".
  std::string_view number = ie;
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  std::size_t n = number.size();
  insc_est::Aligned text;
  bool taken = false;
  // The field as written, digits and blanks after them, is taken as it stands.
  if (n <= kMaskSize) {
    text = insc_est::aligned(number.data(), n);
    TwoWords words;
    taken = DigitWords(text.data(), text.size(), words);
  }
  if (!taken) {
    char digits[kMaskSize] = {};
    n = 0;
    for (char c : ie) {
      if (!insc_est::is_digit(c)) continue;
      if (n == kMaskSize) return false;
      digits[n++] = c;
    }
    text = insc_est::aligned(digits, n);
  }
  if (n == 0 && TrimBlanks(ie) == "ISENTO") return true;
  // The number holds digits only, whichever way it was taken.
  for (const insc_est::CompiledRule& rule : insc_est::CompiledRulesOf(uf))
    if (insc_est::satisfies(rule, text, n, true)) return true;
  return false;
}

}  // namespace esc

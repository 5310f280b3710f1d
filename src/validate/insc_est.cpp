#include "validate/insc_est.hpp"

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

// The number is right-aligned to the mask: the positions before it read as blanks in the
// mask and as zeros in the sums, where they add nothing.
bool Satisfies(const CompiledRule& rule, std::string_view digits) {
  if (!rule.readable || digits.size() > kMaskSize || static_cast<int>(digits.size()) != rule.count)
    return false;
  const std::size_t first = kMaskSize - digits.size();
  if (AllDigits(digits)) {  // as numbers are: only the narrow positions can refuse one
    if (!rule.blanks_before) return false;
    for (std::size_t k = 0; k < rule.narrow_count; ++k) {
      const std::size_t i = rule.narrow[k];
      if ((rule.allowed[i] >> (digits[i - first] - '0') & 1u) == 0) return false;
    }
  } else {
    for (std::size_t i = 0; i < first; ++i)
      if ((rule.allowed[i] >> CompiledRule::kBlank & 1u) == 0) return false;
    for (std::size_t i = first; i < kMaskSize; ++i)
      if ((rule.allowed[i] >> class_of(digits[i - first]) & 1u) == 0) return false;
  }

  int v = 0;  // kept from the first check digit when a method sets none
  for (std::size_t k = 0; k < rule.check_digit_count; ++k) {
    const CompiledRule::CheckDigit& d = rule.check_digits[k];
    int sum = 0, reduced = 0;  // reduced: the products above 9 less 9, where a step uses it
    if ((d.steps & bit(Step::UseReducedSum)) == 0) {
      for (std::size_t i = first; i < kMaskSize; ++i) sum += (digits[i - first] - '0') * d.weights[i];
    } else {
      for (std::size_t i = first; i < kMaskSize; ++i) {
        const int p = (digits[i - first] - '0') * d.weights[i];
        sum += p;
        reduced += p > 9 ? p - 9 : p;
      }
    }
    const int m = d.modulus;
    if (d.steps & bit(Step::UseReducedSum)) sum = reduced;
    if (d.steps & bit(Step::TimesTen)) sum *= 10;
    if (d.steps & bit(Step::AddSpecial)) sum += 4 * rule.special + 5;
    if (d.steps & bit(Step::Remainder)) v = sum % m;
    if (d.steps & bit(Step::Complement)) v = m - sum % m;
    // 10 is written 0 and 11 the row's special digit; no other value reaches here.
    const char expected = v < 10 ? static_cast<char>('0' + v) : v == 10 ? '0' : rule.special_char;
    const std::size_t at = d.position - 1;
    if ((at < first ? ' ' : digits[at - first]) != expected) return false;
  }
  return true;
}

bool Satisfies(std::string_view row, std::string_view digits) {
  return Satisfies(Compile(row, WeightRows()), digits);
}

}  // namespace insc_est

bool Verifica_InscEst(std::string_view ie, std::string_view uf) {
  // The digits, of which no row takes more than its mask holds. A value with a digit is
  // not the word "ISENTO".
  std::string_view number = ie;
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  char digits[insc_est::kMaskSize];
  // The field as written, digits and blanks after them, is taken as it stands.
  if (number.size() > insc_est::kMaskSize || !AllDigits(number)) {
    std::size_t n = 0;
    for (char c : ie) {
      if (!insc_est::is_digit(c)) continue;
      if (n == insc_est::kMaskSize) return false;
      digits[n++] = c;
    }
    number = std::string_view(digits, n);
  }
  if (number.empty() && TrimBlanks(ie) == "ISENTO") return true;
  for (const insc_est::CompiledRule& rule : insc_est::CompiledRulesOf(uf))
    if (insc_est::Satisfies(rule, number)) return true;
  return false;
}

}  // namespace esc

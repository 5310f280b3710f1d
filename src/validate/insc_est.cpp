#include "validate/insc_est.hpp"

#include "format/format.hpp"

namespace esc {

namespace insc_est {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int class_of(char c) {
  return is_digit(c) ? c - '0' : c == ' ' ? CompiledRule::kBlank : CompiledRule::kOther;
}

constexpr std::uint8_t reduced_step() {
  std::uint8_t bits = 0;
  for (std::size_t s = 0; s < std::size(kMethodSteps); ++s)
    if (kMethodSteps[s].step == Step::UseReducedSum) bits = static_cast<std::uint8_t>(bits | 1u << s);
  return bits;
}
constexpr std::uint8_t kReducedStep = reduced_step();

}  // namespace

// The number is right-aligned to the mask: the positions before it read as blanks in the
// mask and as zeros in the sums, where they add nothing.
bool Satisfies(const CompiledRule& rule, std::string_view digits) {
  if (!rule.readable || digits.size() > kMaskSize || static_cast<int>(digits.size()) != rule.count)
    return false;
  const std::size_t first = kMaskSize - digits.size();
  for (std::size_t i = 0; i < first; ++i)
    if ((rule.allowed[i] >> CompiledRule::kBlank & 1u) == 0) return false;
  for (std::size_t i = first; i < kMaskSize; ++i)
    if ((rule.allowed[i] >> class_of(digits[i - first]) & 1u) == 0) return false;

  int v = 0;  // kept from the first check digit when a method sets none
  for (std::size_t k = 0; k < rule.check_digit_count; ++k) {
    const CompiledRule::CheckDigit& d = rule.check_digits[k];
    int sum = 0, reduced = 0;  // reduced: the products above 9 less 9, where a step uses it
    if ((d.steps & kReducedStep) == 0) {
      for (std::size_t i = first; i < kMaskSize; ++i) sum += (digits[i - first] - '0') * d.weights[i];
    } else {
      for (std::size_t i = first; i < kMaskSize; ++i) {
        const int p = (digits[i - first] - '0') * d.weights[i];
        sum += p;
        reduced += p > 9 ? p - 9 : p;
      }
    }
    const int m = d.modulus;
    for (std::size_t s = 0; s < std::size(kMethodSteps); ++s) {
      if ((d.steps >> s & 1u) == 0) continue;
      switch (kMethodSteps[s].step) {
        case Step::UseReducedSum: sum = reduced; break;
        case Step::TimesTen: sum *= 10; break;
        case Step::AddSpecial: sum += 4 * rule.special + 5; break;
        case Step::Remainder: v = sum % m; break;
        case Step::Complement: v = m - sum % m; break;
      }
    }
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
  if (TrimBlanks(ie) == "ISENTO") return true;
  // The digits, of which no row takes more than its mask holds.
  char digits[insc_est::kMaskSize];
  std::size_t n = 0;
  for (char c : ie) {
    if (!insc_est::is_digit(c)) continue;
    if (n == insc_est::kMaskSize) return false;
    digits[n++] = c;
  }
  for (const insc_est::CompiledRule& rule : insc_est::CompiledRulesOf(uf))
    if (insc_est::Satisfies(rule, std::string_view(digits, n))) return true;
  return false;
}

}  // namespace esc

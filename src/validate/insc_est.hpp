// State registration numbers (Inscrição Estadual): the rules of every state are rows of
// text read by one engine, so that a state's rule changes in the data alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace esc {

// Whether `ie` is well formed for the state `uf` ("CNPJ" and "CPF" also serve as
// states). "ISENTO" with blanks around it is accepted for any state; otherwise only the
// digits of `ie` count. A `uf` without rules (small letters, "EX", empty) rejects all.
bool Verifica_InscEst(std::string_view ie, std::string_view uf);

namespace insc_est {

// One accepted form of number, as a 43-character row: slot (1 to 9; a state's rows are
// alternatives), digit count, special digit, then method/modulus/weight key of each
// check digit, the 14-character mask and the positions of the check digits in the
// number right-aligned to 14.
struct Rule {
  std::string_view uf;
  std::string_view row;
  std::string_view example;  // a number this row accepts
};

// Fourteen two-digit weights separated by dots, one per position of the aligned number.
struct WeightRow {
  std::string_view key;
  std::string_view weights;
};

// The digits a class letter of a mask stands for. A class can also select a row's
// modulus: L and M split the digits between Bahia's modulus-10 and modulus-11 forms.
struct DigitClass {
  char letter;
  std::string_view digits;
};
inline constexpr DigitClass kDigitClasses[] = {
    {'A', "123456789"}, {'B', "03578"}, {'C', "47"},   {'D', "34"},
    {'E', "08"},        {'F', "015"},   {'G', "1789"}, {'H', "0123"},
    {'I', "01234"},     {'J', "09"},    {'K', "1239"}, {'L', "0123458"},
    {'M', "679"}};

// A method is one character; each step whose key holds it is applied, in this order,
// to the weighted sum S (T: the sum with products above 9 reduced by 9), giving v.
enum class Step { UseReducedSum, TimesTen, AddSpecial, Remainder, Complement };
struct MethodStep {
  std::string_view methods;
  Step step;
};
inline constexpr MethodStep kMethodSteps[] = {
    {"A2", Step::UseReducedSum},  // S = T
    {"B0", Step::TimesTen},       // S = 10 S
    {"C1", Step::AddSpecial},     // S = S + 4 D + 5
    {"D0", Step::Remainder},      // v = S mod m
    {"E12", Step::Complement}};   // v = m - S mod m

// Where the fields of a rule row begin (0-based).
inline constexpr std::size_t kSlotAt = 0, kCountAt = 2, kSpecialAt = 5, kMaskAt = 23;
inline constexpr std::size_t kRowSize = 43, kMaskSize = 14;
struct CheckDigitFields {
  std::size_t method, modulus, key, position;
};
inline constexpr CheckDigitFields kCheckDigitFields[] = {{7, 9, 12, 38}, {15, 17, 20, 41}};

std::span<const Rule> Rules();
std::span<const WeightRow> WeightRows();

// A rule row as the engine applies it: its text read once into numbers, so that a
// number is checked with a few integer loops. Read from the rows at compile time.
struct CompiledRule {
  // Classes of the characters of an aligned number, as bits of `allowed`.
  static constexpr int kBlank = 10, kOther = 11;
  // The positions of an aligned number, and two that always hold 0: a sum of sixteen
  // short products is a few vector instructions.
  static constexpr std::size_t kSumSize = 16;
  struct CheckDigit {
    std::array<std::int16_t, kSumSize> weights{};
    int modulus = 0;
    std::size_t position = 0;  // 1-based, in the aligned number
    std::uint8_t steps = 0;    // bit i: kMethodSteps[i] applies
  };
  bool readable = false;  // false: a field the engine cannot read; no number satisfies it
  int count = 0;
  // By position of the aligned number: bit d for the digit d, then kBlank and kOther.
  std::array<std::uint16_t, kMaskSize> allowed{};
  std::array<CheckDigit, 2> check_digits{};
  std::size_t check_digit_count = 0;
  int special = 0;
  char special_char = ' ';
  // For a number of `count` digits: whether the mask takes blanks before it, and the
  // positions where it does not take every digit (the only ones a digit can fail).
  bool blanks_before = false;
  std::array<std::uint8_t, kMaskSize> narrow{};
  std::size_t narrow_count = 0;
};

namespace detail {

constexpr int number_at(std::string_view row, std::size_t at) {
  return (row[at] - '0') * 10 + (row[at + 1] - '0');
}

constexpr std::uint16_t mask_bits(char mask) {
  constexpr std::uint16_t kDigitBits = (1u << 10) - 1;
  if (mask == ' ') return 1u << CompiledRule::kBlank;
  if (mask == 'X' || mask == 'Y') return kDigitBits | 1u << CompiledRule::kBlank | 1u << CompiledRule::kOther;
  if (mask == 'N') return kDigitBits;
  if (mask >= '0' && mask <= '9') return static_cast<std::uint16_t>(1u << (mask - '0'));
  for (const DigitClass& cls : kDigitClasses) {
    if (cls.letter != mask) continue;
    std::uint16_t bits = 0;
    for (char d : cls.digits) bits = static_cast<std::uint16_t>(bits | 1u << (d - '0'));
    return bits;
  }
  return 0;
}

}  // namespace detail

// Reads a rule row, looking its weight keys up in `weights`.
constexpr CompiledRule Compile(std::string_view row, std::span<const WeightRow> weights) {
  CompiledRule r;
  if (row.size() != kRowSize) return r;
  r.count = detail::number_at(row, kCountAt);
  for (std::size_t i = 0; i < kMaskSize; ++i) r.allowed[i] = detail::mask_bits(row[kMaskAt + i]);
  r.special = row[kSpecialAt] - '0';
  r.special_char = row[kSpecialAt];
  if (r.count >= 0 && r.count <= static_cast<int>(kMaskSize)) {
    const std::size_t first = kMaskSize - static_cast<std::size_t>(r.count);
    r.blanks_before = true;
    for (std::size_t i = 0; i < kMaskSize; ++i) {
      constexpr std::uint16_t kDigitBits = (1u << 10) - 1;
      if (i < first)
        r.blanks_before = r.blanks_before && (r.allowed[i] >> CompiledRule::kBlank & 1u);
      else if ((r.allowed[i] & kDigitBits) != kDigitBits)
        r.narrow[r.narrow_count++] = static_cast<std::uint8_t>(i);
    }
  }
  for (const CheckDigitFields& f : kCheckDigitFields) {
    std::string_view key = row.substr(f.key, 2);
    if (key[0] == ' ' && key[1] == ' ') break;  // no second check digit
    const WeightRow* w = nullptr;
    for (const WeightRow& candidate : weights)
      if (candidate.key == key) {
        w = &candidate;
        break;
      }
    if (w == nullptr || w->weights.size() < 3 * kMaskSize - 1) return r;
    CompiledRule::CheckDigit& d = r.check_digits[r.check_digit_count++];
    for (std::size_t i = 0; i < kMaskSize; ++i)
      d.weights[i] = static_cast<std::int16_t>(detail::number_at(w->weights, 3 * i));
    d.modulus = detail::number_at(row, f.modulus);
    const int position = detail::number_at(row, f.position);
    if (d.modulus < 1 || position < 1 || position > static_cast<int>(kMaskSize)) return r;
    d.position = static_cast<std::size_t>(position);
    for (std::size_t s = 0; s < std::size(kMethodSteps); ++s)
      if (kMethodSteps[s].methods.find(row[f.method]) != std::string_view::npos)
        d.steps = static_cast<std::uint8_t>(d.steps | 1u << s);
  }
  r.readable = true;
  return r;
}

// The rows read, in the order of Rules(); those of the state `uf` ("CNPJ" and "CPF"
// too), empty for a `uf` without rules.
std::span<const CompiledRule> CompiledRules();
std::span<const CompiledRule> CompiledRulesOf(std::string_view uf);

// Whether a string of digits satisfies one rule row.
bool Satisfies(const CompiledRule& rule, std::string_view digits);
bool Satisfies(std::string_view row, std::string_view digits);

}  // namespace insc_est

}  // namespace esc

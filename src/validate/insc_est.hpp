// State registration numbers (Inscrição Estadual): the rules of every state are rows of
// text read by one interpreter, so that a state's rule changes in the data alone.
#pragma once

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

// The interpreter: whether a string of digits satisfies one rule row.
bool Satisfies(std::string_view row, std::string_view digits);

}  // namespace insc_est

}  // namespace esc

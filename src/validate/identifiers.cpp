#include "validate/identifiers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "format/format.hpp"

namespace esc {

namespace {

// The states and EX, the code of a party abroad.
constexpr std::array<std::string_view, 28> kUFs = {
    "MG", "SP", "RJ", "AL", "AM", "BA", "DF", "MS", "MT", "TO", "AC", "MA", "RO", "RR",
    "PE", "RS", "PA", "PB", "CE", "GO", "SC", "ES", "AP", "PI", "RN", "SE", "PR", "EX"};

// Ranges of the first three digits of the postal codes of each state. DF and GO share
// one range; 789 belongs to none and "EX" has no row.
struct CepRange {
  std::string_view uf;
  int first, last;
};
constexpr CepRange kCepRanges[] = {
    {"SP", 10, 199},  {"RJ", 200, 289}, {"ES", 290, 299}, {"MG", 300, 399},
    {"BA", 400, 489}, {"SE", 490, 499}, {"PE", 500, 569}, {"AL", 570, 579},
    {"PB", 580, 589}, {"RN", 590, 599}, {"CE", 600, 639}, {"PI", 640, 649},
    {"MA", 650, 659}, {"PA", 660, 688}, {"AM", 690, 692}, {"AM", 694, 698},
    {"AP", 689, 689}, {"RR", 693, 693}, {"AC", 699, 699}, {"DF", 700, 767},
    {"GO", 700, 767}, {"TO", 770, 779}, {"MT", 780, 788}, {"MS", 790, 799},
    {"RO", 768, 769}, {"PR", 800, 879}, {"SC", 880, 899}, {"RS", 900, 999}};

// The digits of a non-blank value cut or completed with zeros on the right to N, in
// `out`; false for a blank value.
template <std::size_t N>
bool padded_digits(std::string_view value, std::array<char, N>& out) {
  static_assert(N >= 8 && N <= 16);
  if (TwoWords words; value.size() == N && DigitWords(value.data(), N, words)) {
    PutWords(out.data(), N, words);  // the formatted field, taken as it stands
    return true;
  }
  bool blank = true;  // TrimBlanks(value).empty()
  std::size_t n = 0;
  for (char c : value) {
    blank &= static_cast<unsigned char>(c) <= 32;
    if (c >= '0' && c <= '9' && n < N) out[n++] = c;
  }
  if (blank) return false;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '0');
  return true;
}

// Digits and weights in sixteen short lanes, zero beyond their count: a weighted sum of
// them is a few vector instructions.
using Lanes = std::array<std::int16_t, 16>;

template <std::size_t M>
Lanes digit_lanes(const std::array<char, M>& digits) {
  static_assert(M <= 16);
  char text[16];
  std::memset(text, '0', sizeof text);
  std::memcpy(text, digits.data(), M);
  Lanes v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int16_t>(text[i] - '0');
  return v;
}

template <std::size_t N>
constexpr Lanes weight_lanes(const std::array<int, N>& weights) {
  static_assert(N <= 16);
  Lanes w{};
  for (std::size_t i = 0; i < N; ++i) w[i] = static_cast<std::int16_t>(weights[i]);
  return w;
}

// Modulus-11 check digit over the digits the weights reach: 0 for remainders 0 and 1.
char check_digit(const Lanes& digits, const Lanes& weights) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) sum += digits[i] * weights[i];
  const int r = sum % 11;
  return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}

// The two numbers a postal code is judged by: its three-digit prefix and the whole
// number. False when the value is blank, holds no digit, or leaves the 32-bit range,
// and when it is too short or too small to be a postal code.
bool read_cep(std::string_view cep, int& prefix) {
  if (TrimBlanks(cep).empty()) return false;
  std::string digits = RemoveInvalid(kDigits, cep);
  int whole = 0;
  if (!ReadInt32(std::string_view(digits).substr(0, 3), prefix) || !ReadInt32(digits, whole))
    return false;
  return whole > 1000000 && digits.size() >= 8;
}

}  // namespace

bool Verifica_CPF(std::string_view cpf) {
  std::array<char, 11> d;
  if (!padded_digits(cpf, d)) return false;
  // The second sum weighs the computed first digit, which by then equals d[9].
  static constexpr Lanes kFirst = weight_lanes(std::array{10, 9, 8, 7, 6, 5, 4, 3, 2});
  static constexpr Lanes kSecond = weight_lanes(std::array{11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  const Lanes v = digit_lanes(d);
  return d[9] == check_digit(v, kFirst) && d[10] == check_digit(v, kSecond);
}

bool Verifica_CNPJ(std::string_view cnpj) {
  std::array<char, 14> d;
  if (!padded_digits(cnpj, d)) return false;
  static constexpr Lanes kFirst = weight_lanes(std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  static constexpr Lanes kSecond = weight_lanes(std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  const Lanes v = digit_lanes(d);
  return d[12] == check_digit(v, kFirst) && d[13] == check_digit(v, kSecond);
}

// The codes of kUFs as bits, by their two letters: a code is looked up in one read.
constexpr std::size_t kLetters = 26;
constexpr auto kUFBits = [] {
  std::array<std::uint32_t, kLetters> bits{};  // by first letter, a bit per second letter
  for (std::string_view u : kUFs) bits[static_cast<std::size_t>(u[0] - 'A')] |= 1u << (u[1] - 'A');
  return bits;
}();

bool Verifica_UF(std::string_view uf) {
  if (uf.size() != 2) return false;
  // Either case; an upper-case letter less 'A' is below 26 as an unsigned number.
  auto letter = [](char c) {
    return static_cast<unsigned>((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) - 'A');
  };
  const unsigned a = letter(uf[0]), b = letter(uf[1]);
  return a < kLetters && b < kLetters && (kUFBits[a] >> b & 1u) != 0;
}

bool Verifica_CEP(std::string_view cep) {
  int prefix = 0;
  return read_cep(cep, prefix) && prefix >= 10;
}

bool Verifica_CEP_UF(std::string_view cep, std::string_view uf) {
  int prefix = 0;
  if (!read_cep(cep, prefix)) return false;
  return std::any_of(std::begin(kCepRanges), std::end(kCepRanges), [&](const CepRange& r) {
    return r.uf == uf && prefix >= r.first && prefix <= r.last;
  });
}

bool Verifica_EMail(std::string_view email) {
  return email.find('@') != std::string_view::npos && email.find('.') != std::string_view::npos;
}

}  // namespace esc

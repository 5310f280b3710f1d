// The state registration rules. A state has one or more rows, alternatives tried in
// order; "CNPJ" and "CPF" are served by the same rows. Each row's source is the state's
// published check-digit rule ("roteiro de crítica da inscrição estadual").
#include <algorithm>
#include <array>
#include <cstdint>

#include "validate/insc_est.hpp"

namespace esc::insc_est {

namespace {

constexpr Rule kRules[] = {
    {"AC",   "1.09.0.E.11.01. .  .  .     01NNNNNNX.14.00", "010000003"},
    {"AC",   "2.13.0.E.11.02.E.11.01. 01NNNNNNNNNXY.13.14", "0100482300112"},
    {"AL",   "1.09.0.0.11.01. .  .  .     24BNNNNNX.14.00", "240000048"},
    // AP adds 5 (D 0) or 9 (D 1) by the range of the number, or nothing past 03019022;
    // the three forms are accepted whatever the range.
    {"AP",   "1.09.0.1.11.01. .  .  .     03NNNNNNX.14.00", "030123459"},
    {"AP",   "2.09.1.1.11.01. .  .  .     03NNNNNNX.14.00", "030180009"},
    {"AP",   "3.09.0.E.11.01. .  .  .     03NNNNNNX.14.00", "030500001"},
    {"AM",   "1.09.0.E.11.01. .  .  .     0CNNNNNNX.14.00", "041458710"},
    // BA, eight digits: modulus 10 or 11, accepted whatever the first digit.
    {"BA",   "1.08.0.E.10.02.E.10.03.      NNNNNNYX.14.13", "12345663"},
    {"BA",   "2.08.0.E.11.02.E.11.03.      NNNNNNYX.14.13", "61234557"},
    // BA, nine digits: the last digit first (weights 8..2), then the eighth (9..2 over
    // the seven and the last); modulus 10 when the SECOND digit is 0-5 or 8 (class L),
    // 11 when it is 6, 7 or 9 (class M). The state's examples 1234567-48, 1623456-51.
    {"BA",   "3.09.0.E.10.02.E.10.03.     NLNNNNNYX.14.13", "123456748"},
    {"BA",   "4.09.0.E.11.02.E.11.03.     NMNNNNNYX.14.13", "162345651"},
    {"CE",   "1.09.0.E.11.01. .  .  .     0NNNNNNNX.14.13", "060000015"},
    {"DF",   "1.13.0.E.11.02.E.11.01. 07DNNNNNNNNXY.13.14", "0730000100109"},
    {"ES",   "1.09.0.E.11.01. .  .  .     0ENNNNNNX.14.00", "082560390"},
    // GO: a computed 11 may be written 1 or 0.
    {"GO",   "1.09.1.E.11.01. .  .  .     1FNNNNNNX.14.00", "100000011"},
    {"GO",   "2.09.0.E.11.01. .  .  .     1FNNNNNNX.14.00", "109876547"},
    // GO numbers from 20 to 29: remainder 0 or 1 gives 0 (20.123.456-4).
    {"GO",   "3.09.0.E.11.01. .  .  .     2NNNNNNNX.14.00", "201234564"},
    {"MA",   "1.09.0.E.11.01. .  .  .     12NNNNNNX.14.00", "120000385"},
    {"MT",   "1.11.0.E.11.01. .  .  .   NNNNNNNNNNX.14.00", "00130000019"},
    {"MS",   "1.09.0.E.11.01. .  .  .     28NNNNNNX.14.00", "283124539"},
    {"MG",   "1.13.0.2.10.10.E.11.11. NNNNNNNNNNNXY.13.14", "0623079040081"},
    {"PA",   "1.09.0.E.11.01. .  .  .     15NNNNNNX.14.00", "159999995"},
    {"PB",   "1.09.0.E.11.01. .  .  .     16NNNNNNX.14.00", "160154677"},
    {"PR",   "1.10.0.E.11.09.E.11.08.    NNNNNNNNXY.13.14", "1234567850"},
    {"PE",   "1.14.1.E.11.07. .  .  .18ANNNNNNNNNNX.14.00", "18100100000049"},
    // PE, eFisco: seven digits and two check digits, weights 8..2 then 9..2, remainder
    // 0 or 1 gives 0 (0321418-40).
    {"PE",   "2.09.0.E.11.02.E.11.01.     NNNNNNNXY.13.14", "032141840"},
    {"PI",   "1.09.0.E.11.01. .  .  .     19NNNNNNX.14.00", "193016567"},
    {"RJ",   "1.08.0.E.11.08. .  .  .      GNNNNNNX.14.00", "99999993"},
    {"RN",   "1.09.0.0.11.01. .  .  .     20HNNNNNX.14.00", "200400401"},
    {"RS",   "1.10.0.E.11.01. .  .  .    INNNNNNNNX.14.00", "2243658792"},
    {"RO",   "1.09.1.E.11.04. .  .  .     ANNNNNNNX.14.00", "101625213"},
    {"RO",   "2.14.0.E.11.01. .  .  .NNNNNNNNNNNNNX.14.00", "00000000625213"},
    {"RR",   "1.09.0.D.09.05. .  .  .     24NNNNNNX.14.00", "240066281"},
    {"SC",   "1.09.0.E.11.01. .  .  .     NNNNNNNNX.14.00", "251040852"},
    // SP: the second form leaves the last digit unchecked.
    {"SP",   "1.12.0.D.11.12.D.11.13.  NNNNNNNNXNNY.11.14", "110042490114"},
    {"SP",   "2.12.0.D.11.12. .  .  .  NNNNNNNNXNNN.11.00", "110042490115"},
    {"SE",   "1.09.0.E.11.01. .  .  .     NNNNNNNNX.14.00", "271234563"},
    {"TO",   "1.11.0.E.11.06. .  .  .   29JKNNNNNNX.14.00", "29010227836"},
    {"CNPJ", "1.14.0.E.11.21.E.11.22.NNNNNNNNNNNNXY.13.14", "11222333000181"},
    {"CPF",  "1.11.0.E.11.31.E.11.32.   NNNNNNNNNXY.13.14", "52998224725"},
};

constexpr std::string_view kWeights01 = "06.05.04.03.02.09.08.07.06.05.04.03.02.00";
constexpr std::string_view kWeights02 = "05.04.03.02.09.08.07.06.05.04.03.02.00.00";

constexpr WeightRow kWeightRows[] = {
    {"01", kWeights01},
    {"02", kWeights02},
    {"03", "06.05.04.03.02.09.08.07.06.05.04.03.00.02"},
    {"04", "00.00.00.00.00.00.00.00.06.05.04.03.02.00"},
    {"05", "00.00.00.00.00.01.02.03.04.05.06.07.08.00"},
    {"06", "00.00.00.09.08.00.00.07.06.05.04.03.02.00"},
    {"07", "05.04.03.02.01.09.08.07.06.05.04.03.02.00"},
    {"08", "08.07.06.05.04.03.02.07.06.05.04.03.02.00"},
    {"09", "07.06.05.04.03.02.07.06.05.04.03.02.00.00"},
    {"10", "00.01.02.01.01.02.01.02.01.02.01.02.00.00"},
    {"11", "00.03.02.11.10.09.08.07.06.05.04.03.02.00"},
    {"12", "00.00.01.03.04.05.06.07.08.10.00.00.00.00"},
    {"13", "00.00.03.02.10.09.08.07.06.05.04.03.02.00"},
    {"21", kWeights02},
    {"22", kWeights01},
    {"31", "00.00.00.10.09.08.07.06.05.04.03.02.00.00"},
    {"32", "00.00.00.11.10.09.08.07.06.05.04.03.02.00"},
};

// Compile-time proof that every row reads as the interpreter expects, so that a typing
// slip in the data fails the build instead of a state's numbers.

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_number(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

constexpr int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

constexpr bool weights_well_formed(const WeightRow& w) {
  if (!is_number(w.key) || w.key.size() != 2 || w.weights.size() != kMaskSize * 3 - 1) return false;
  for (std::size_t i = 0; i < kMaskSize; ++i)
    if (!is_number(w.weights.substr(3 * i, 2)) || (i + 1 < kMaskSize && w.weights[3 * i + 2] != '.'))
      return false;
  return true;
}

constexpr bool weight_key_known(std::string_view key) {
  return std::any_of(std::begin(kWeightRows), std::end(kWeightRows),
                     [&](const WeightRow& w) { return w.key == key; });
}

constexpr bool mask_char_known(char m) {
  return m == ' ' || m == 'N' || m == 'X' || m == 'Y' || is_digit(m) ||
         std::any_of(std::begin(kDigitClasses), std::end(kDigitClasses),
                     [&](const DigitClass& c) { return c.letter == m; });
}

constexpr bool method_known(char m) {
  return std::any_of(std::begin(kMethodSteps), std::end(kMethodSteps),
                     [&](const MethodStep& s) { return s.methods.find(m) != std::string_view::npos; });
}

constexpr bool rule_well_formed(const Rule& r) {
  std::string_view row = r.row;
  if (row.size() != kRowSize) return false;
  for (std::size_t dot : {1, 4, 6, 8, 11, 14, 16, 19, 22, 37, 40})
    if (row[dot] != '.') return false;
  if (row[kSlotAt] < '1' || row[kSlotAt] > '9' || !is_digit(row[kSpecialAt])) return false;
  const int count = number(row.substr(kCountAt, 2));
  if (!is_number(row.substr(kCountAt, 2)) || count < 1 || count > static_cast<int>(kMaskSize))
    return false;

  // The mask: right-aligned, as long as the number, check digits where the row says.
  std::string_view mask = row.substr(kMaskAt, kMaskSize);
  if (!std::all_of(mask.begin(), mask.end(), mask_char_known)) return false;
  const std::size_t first_used = kMaskSize - static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < kMaskSize; ++i)
    if ((mask[i] == ' ') != (i < first_used)) return false;

  const bool has_second = row.substr(kCheckDigitFields[1].key, 2) != "  ";
  for (std::size_t k = 0; k < (has_second ? 2u : 1u); ++k) {
    const CheckDigitFields& f = kCheckDigitFields[k];
    std::string_view modulus = row.substr(f.modulus, 2), position = row.substr(f.position, 2);
    if (!method_known(row[f.method]) || !weight_key_known(row.substr(f.key, 2))) return false;
    if (!is_number(modulus) || number(modulus) < 9 || number(modulus) > 11) return false;
    if (!is_number(position) || number(position) < 1 || number(position) > 14) return false;
    if (mask[static_cast<std::size_t>(number(position)) - 1] != (k == 0 ? 'X' : 'Y')) return false;
  }
  return r.example.size() == static_cast<std::size_t>(count);
}

// Slots run 1, 2, 3... within a state, its rows side by side.
constexpr bool slots_in_order() {
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    const bool continues = i > 0 && kRules[i - 1].uf == kRules[i].uf;
    const char expected = continues ? static_cast<char>(kRules[i - 1].row[kSlotAt] + 1) : '1';
    if (kRules[i].row[kSlotAt] != expected) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (!continues && kRules[j].uf == kRules[i].uf) return false;
  }
  return true;
}

static_assert(std::all_of(std::begin(kRules), std::end(kRules), rule_well_formed));
static_assert(std::all_of(std::begin(kWeightRows), std::end(kWeightRows), weights_well_formed));
static_assert(slots_in_order());

// The rows read once, at compile time.
constexpr auto kCompiled = [] {
  std::array<CompiledRule, std::size(kRules)> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Compile(kRules[i].row, kWeightRows);
  return out;
}();
static_assert(std::all_of(kCompiled.begin(), kCompiled.end(), [](const CompiledRule& r) { return r.readable; }));

// Where each two-letter state's rows stand in the table, by its letters; the other names
// ("CNPJ", "CPF") are looked for row by row.
struct Span {
  std::uint8_t first = 0, size = 0;
};
constexpr std::size_t kLetters = 26;
constexpr bool two_capitals(std::string_view uf) {
  return uf.size() == 2 && uf[0] >= 'A' && uf[0] <= 'Z' && uf[1] >= 'A' && uf[1] <= 'Z';
}
constexpr std::size_t letters_index(std::string_view uf) {
  return static_cast<std::size_t>(uf[0] - 'A') * kLetters + static_cast<std::size_t>(uf[1] - 'A');
}
constexpr auto kStateSpans = [] {
  std::array<Span, kLetters * kLetters> out{};
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    if (!two_capitals(kRules[i].uf)) continue;
    Span& s = out[letters_index(kRules[i].uf)];
    if (s.size == 0) s.first = static_cast<std::uint8_t>(i);
    ++s.size;
  }
  return out;
}();
static_assert(std::size(kRules) < 256);

// The rows of a name other than two capitals ("CNPJ", "CPF"), looked for row by row: out
// of line, so that a state's lookup stays light.
[[gnu::noinline]] std::span<const CompiledRule> rules_named(std::string_view uf) {
  const std::span<const CompiledRule> all = kCompiled;
  // A state's rows stand side by side in the table (proved above).
  std::size_t first = 0;
  while (first < std::size(kRules) && kRules[first].uf != uf) ++first;
  std::size_t last = first;
  while (last < std::size(kRules) && kRules[last].uf == uf) ++last;
  return all.subspan(first, last - first);
}

}  // namespace

std::span<const Rule> Rules() { return kRules; }
std::span<const WeightRow> WeightRows() { return kWeightRows; }
std::span<const CompiledRule> CompiledRules() { return kCompiled; }

std::span<const CompiledRule> CompiledRulesOf(std::string_view uf) {
  if (two_capitals(uf)) {
    const Span s = kStateSpans[letters_index(uf)];
    return std::span<const CompiledRule>(kCompiled).subspan(s.first, s.size);
  }
  return rules_named(uf);
}

}  // namespace esc::insc_est

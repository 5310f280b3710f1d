// Field formatting and SINTEGRA dates over Windows-1252 byte strings.
// Every function here is pure: no session, no locale, no clock.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace esc {

// The characters FormatoAlfa keeps (compared in their ASCII upper-case form, so a-z
// are kept too, in their own case).
extern const std::string_view kFieldCharset;
// Whether FormatoAlfa keeps the byte `c` (one of kFieldCharset, in either case).
bool InFieldCharset(char c);
inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kLettersAndDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Characters of `s` whose ASCII upper-case form occurs in `valid`, in their own case.
std::string RemoveInvalid(std::string_view valid, std::string_view s);

// `s` filled with spaces on the right (zeros on the left) up to `width`; never cut.
std::string AlfaStuff(std::string_view s, int width);
std::string NumStuff(std::string_view s, int width);

// The text field and the numeric field of exactly `width` characters (width 0: empty).
std::string FormatoAlfa(std::string_view s, int width);
std::string FormatoNum(std::string_view s, int width);
// The same fields appended to `out`, which allocates nothing once it has room for them.
void AppendFormatoAlfa(std::string& out, std::string_view s, int width);
void AppendFormatoNum(std::string& out, std::string_view s, int width);
// FormatoAlfa of RemoveInvalid(kLettersAndDigits, s), the state registration field.
void AppendLettersAndDigits(std::string& out, std::string_view s, int width);
// The same three fields written over the `width` characters at `out`, in place (a
// line's fields at their columns).
void WriteFormatoAlfa(char* out, std::string_view s, int width);
void WriteFormatoNum(char* out, std::string_view s, int width);
void WriteLettersAndDigits(char* out, std::string_view s, int width);

// ddmmaaaa -> AAAAMMDD by moving characters; blank values are returned unchanged.
std::string ddmmaaaaToSintegraDate(std::string_view s);

bool IsSintegraDate(std::string_view s);      // AAAAMMDD
bool IsSintegraMesAno(std::string_view s);    // MMAAAA
// Days since 1899-12-30; 0 for a blank or invalid date.
double SintegraDatetoDateTime(std::string_view s);
// IsSintegraDate and SintegraDatetoDateTime in one reading: whether `s` is a valid
// AAAAMMDD date, with its value in `value` (0 when it is not).
bool ReadSintegraDate(std::string_view s, double& value);

// Text of a date value in a short date pattern made of d, dd, M, MM, yy, yyyy and
// literal separators ("dd/MM/yyyy" gives 01/01/2013).
std::string FormatShortDate(double date_value, std::string_view pattern);

// Copies a few bytes (a field, a short line) in fixed-size pieces, the last overlapping the
// one before: an inlined memcpy of a variable size is a `rep movs`, whose start costs
// more than a field's bytes. Reads and writes only the `n` bytes.
inline void CopyFew(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Whether each byte of a word is an ASCII digit: its high half 3 and its low half below
// 10 (adding 6 carries no low half from 0-9 into the high half, and none beyond the byte).
template <class Word>
constexpr bool DigitWord(Word x) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x0101...
  constexpr Word kHigh = kOnes * 0xF0, kThrees = kOnes * 0x30, kSixes = kOnes * 0x06;
  return (x & kHigh) == kThrees && static_cast<Word>((x + kSixes) & kHigh) == kThrees;
}
static_assert(DigitWord<std::uint32_t>(0x39303139u) && !DigitWord<std::uint32_t>(0x3930313Au) &&
              !DigitWord<std::uint32_t>(0x392F3139u) && !DigitWord<std::uint32_t>(0x39303100u));

// Whether every character of `s` is an ASCII digit (an empty `s` is); a word at a time,
// the last words overlapping the ones before.
inline bool AllDigits(std::string_view s) {
  const auto words = [&](auto word) {
    constexpr std::size_t k = sizeof word;
    bool digits = true;
    for (std::size_t i = 0;; i += k) {
      const std::size_t at = i + k < s.size() ? i : s.size() - k;
      std::memcpy(&word, s.data() + at, k);
      digits &= DigitWord(word);
      if (at == s.size() - k) return digits;
    }
  };
  if (s.size() >= 8) return words(std::uint64_t{});
  if (s.size() >= 4) return words(std::uint32_t{});
  if (s.size() >= 2) return words(std::uint16_t{});
  return s.empty() || (s[0] >= '0' && s[0] <= '9');
}

// A value of 8 to 16 bytes as two words, its first eight bytes and its last eight (which
// overlap when it is shorter than 16), and whether every byte of both is a digit: such a
// value is checked in one test and copied in two stores (PutWords).
struct TwoWords {
  std::uint64_t first, last;
};
inline bool DigitWords(const char* p, std::size_t n, TwoWords& w) {
  std::memcpy(&w.first, p, 8);
  std::memcpy(&w.last, p + n - 8, 8);
  return DigitWord(w.first) & DigitWord(w.last);
}
inline void PutWords(char* to, std::size_t n, const TwoWords& w) {
  std::memcpy(to, &w.first, 8);
  std::memcpy(to + n - 8, &w.last, 8);
}

// Whether two short texts (record names, codes) are one, compared inline rather than
// through a call to memcmp.
constexpr bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Trimming of every character with a code of 32 or below.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeftBlanks(std::string_view s);

// Strict reading of a signed decimal integer (leading blanks, one sign); false when
// the text is empty, holds anything else, or leaves the 32-bit range.
bool ReadInt32(std::string_view s, int& out);

}  // namespace esc

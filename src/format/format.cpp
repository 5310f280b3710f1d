#include "format/format.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "format/ansi.hpp"

namespace esc {

namespace {

constexpr std::string_view kFieldChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "àâêôûãõáéíóúçü"
    "ÀÂÊÔÛÃÕÁÉÍÓÚÇÜ"
    " 0123456789"
    ".;,<>?/[]{}*&^%$#@!_+-=\"`~|\\"_ansi;

constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The bytes a filter keeps, judged by their ASCII upper-case form as RemoveInvalid does.
using CharTable = std::array<bool, 256>;

constexpr CharTable keep_table(std::string_view valid) {
  CharTable listed{};
  for (char c : valid) listed[static_cast<unsigned char>(c)] = true;
  CharTable keep{};
  for (int b = 0; b < 256; ++b)
    keep[b] = listed[static_cast<unsigned char>(ascii_upper(static_cast<char>(b)))];
  return keep;
}

// Built at compile time: a field is formatted without a look at a guard variable.
constexpr CharTable kFieldTable = keep_table(kFieldChars);
constexpr CharTable kLettersAndDigitsTable = keep_table(kLettersAndDigits);
constexpr CharTable kDigitTable = keep_table(kDigits);

// memset, without the call: fields are a few characters wide.
template <char Fill>
inline void fill(char* p, std::size_t n) {
  constexpr std::uint64_t k8 = 0x0101010101010101ull * static_cast<unsigned char>(Fill);
  constexpr std::uint32_t k4 = 0x01010101u * static_cast<unsigned char>(Fill);
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, &k8, 8);
    std::memcpy(p + n - 8, &k8, 8);
  } else if (n >= 4) {
    std::memcpy(p, &k4, 4);
    std::memcpy(p + n - 4, &k4, 4);
  } else {
    if (n > 0) p[0] = Fill;
    if (n > 1) p[1] = Fill;
    if (n > 2) p[2] = Fill;
  }
}

// Writes the kept characters of `s`, cut at `width`, over the `width` characters at `p`;
// the rest is `fill`, after them (left-aligned) or before them. A character is written
// where the next kept one goes and only a kept one moves on: one pass, without a branch
// per character.
template <char Fill, bool RightAligned>
void write_kept(char* p, const CharTable& keep, std::string_view s, int width) {
  if (width <= 0) return;
  const std::size_t w = static_cast<std::size_t>(width);
  const char* in = s.data();
  const char* const end = in + s.size();
  auto kept = [&](char c) { return keep[static_cast<unsigned char>(c)]; };
  if constexpr (!RightAligned) {
    std::size_t n = 0;
    for (; in != end && n < w; ++in) {
      p[n] = *in;
      n += kept(*in);
    }
    fill<Fill>(p + n, w - n);
  } else {
    // Most values fit and keep every character: copied to their place as they are seen.
    if (s.size() <= w) {
      char* const at = p + (w - s.size());
      bool all = true;
      for (std::size_t i = 0; i < s.size(); ++i) {
        at[i] = in[i];
        all &= kept(in[i]);
      }
      if (all) {
        fill<Fill>(p, w - s.size());
        return;
      }
    }
    // Counted first, up to the last kept character taken, so that the writes that follow
    // stay within the field.
    std::size_t n = 0;
    const char* stop = in;
    for (; stop != end && n < w; ++stop) n += kept(*stop);
    while (stop != in && !kept(stop[-1])) --stop;
    fill<Fill>(p, w - n);
    char* at = p + (w - n);
    for (; in != stop; ++in) {
      *at = *in;
      at += kept(*in);
    }
  }
}

// The field written by `write` at the end of `out`.
template <class Write>
void append_width(std::string& out, int width, Write write) {
  if (width <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  write(out.data() + start);
}

}  // namespace

const std::string_view kFieldCharset = kFieldChars;

bool InFieldCharset(char c) { return kFieldTable[static_cast<unsigned char>(c)]; }

std::string_view TrimLeftBlanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimBlanks(std::string_view s) {
  s = TrimLeftBlanks(s);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string RemoveInvalid(std::string_view valid, std::string_view s) {
  std::string out;  // not reserved: short results stay in the string itself
  if (valid == kDigits) {  // the check digits' case, on every identifier: no table
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    out.resize(static_cast<std::size_t>(std::count_if(s.begin(), s.end(), digit)));
    std::copy_if(s.begin(), s.end(), out.begin(), digit);
    return out;
  }
  std::array<bool, 256> keep{};
  for (char c : valid) keep[static_cast<unsigned char>(c)] = true;
  for (char c : s)
    if (keep[static_cast<unsigned char>(ascii_upper(c))]) out.push_back(c);
  return out;
}

std::string AlfaStuff(std::string_view s, int width) {
  if (width <= 0) return {};
  std::string out(s);
  if (out.size() < static_cast<std::size_t>(width)) out.resize(width, ' ');
  return out;
}

std::string NumStuff(std::string_view s, int width) {
  if (width <= 0) return {};
  if (s.size() >= static_cast<std::size_t>(width)) return std::string(s);
  return std::string(width - s.size(), '0').append(s);
}

std::string FormatoAlfa(std::string_view s, int width) {
  std::string out;
  AppendFormatoAlfa(out, s, width);
  return out;
}

std::string FormatoNum(std::string_view s, int width) {
  std::string out;
  AppendFormatoNum(out, s, width);
  return out;
}

// Leading blanks go, the characters outside the field set go, the rest is cut at the
// width and filled with spaces.
void WriteFormatoAlfa(char* out, std::string_view s, int width) {
  write_kept<' ', false>(out, kFieldTable, TrimLeftBlanks(s), width);
}

// Copies `s` (of at least sizeof(Word) characters) to `out` a word at a time, the last
// word overlapping the one before; false, with `out` partly written, unless every
// character is a digit.
template <class Word>
bool copy_digits(char* out, std::string_view s) {
  constexpr std::size_t k = sizeof(Word);
  const std::size_t n = s.size();
  bool digits = true;
  for (std::size_t i = 0;; i += k) {
    const std::size_t from = i + k < n ? i : n - k;
    Word x;
    std::memcpy(&x, s.data() + from, k);
    digits &= DigitWord(x);
    std::memcpy(out + from, &x, k);
    if (from == n - k) return digits;
  }
}

namespace {

// Any other value, out of line so that the common case stays light.
[[gnu::noinline]] void write_num_kept(char* out, std::string_view s, int width) {
  write_kept<'0', true>(out, kDigitTable, s, width);
}

// A value of digits that fits a field wider than 16, checked and copied a word at a time.
[[gnu::noinline]] void write_num_wide(char* out, std::string_view s, int width) {
  const std::size_t n = s.size();
  const std::size_t w = static_cast<std::size_t>(width);
  if (n >= 8 && copy_digits<std::uint64_t>(out + (w - n), s)) {
    fill<'0'>(out, w - n);
    return;
  }
  write_num_kept(out, s, width);
}

// Zeros over the `w` (1 to 16) characters at `out`, in two stores that may overlap.
inline void zeros(char* out, std::size_t w) {
  constexpr std::uint64_t k8 = 0x3030303030303030ull;
  constexpr std::uint32_t k4 = 0x30303030u;
  if (w >= 8) {
    std::memcpy(out, &k8, 8);
    std::memcpy(out + w - 8, &k8, 8);
  } else if (w >= 4) {
    std::memcpy(out, &k4, 4);
    std::memcpy(out + w - 4, &k4, 4);
  } else {
    out[0] = out[w / 2] = out[w - 1] = '0';
  }
}

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace

// The digits, the first `width` of them, filled with zeros on the left. A value of
// digits that fits a field of up to 16, as the fields mostly are, is written over zeros
// in two words, the second overlapping the first, without a loop.
void WriteFormatoNum(char* out, std::string_view s, int width) {
  const std::size_t n = s.size();
  if (width > 0 && width <= 16 && n <= static_cast<std::size_t>(width)) {
    const std::size_t w = static_cast<std::size_t>(width);
    char* const at = out + (w - n);
    const char* const in = s.data();
    zeros(out, w);  // a value that is not all digits is written again below
    if (n >= 8) {
      if (TwoWords words; DigitWords(in, n, words)) {
        PutWords(at, n, words);
        return;
      }
    } else if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, in, 4);
      std::memcpy(&b, in + n - 4, 4);
      if (DigitWord(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b) << 32)) {
        std::memcpy(at, &a, 4);
        std::memcpy(at + n - 4, &b, 4);
        return;
      }
    } else if (n == 0) {
      return;
    } else if (is_digit(in[0]) & is_digit(in[n / 2]) & is_digit(in[n - 1])) {
      at[0] = in[0];
      at[n / 2] = in[n / 2];
      at[n - 1] = in[n - 1];
      return;
    }
    write_num_kept(out, s, width);
    return;
  }
  if (width > 16 && n <= static_cast<std::size_t>(width)) {
    write_num_wide(out, s, width);
    return;
  }
  write_num_kept(out, s, width);
}

// Letters and digits are all in the field set and none is blank, so FormatoAlfa keeps
// every one of them: the two filters are the one.
// A value of digits only that fits (a state registration, mostly) is copied in two words.
void WriteLettersAndDigits(char* out, std::string_view s, int width) {
  const std::size_t n = s.size();
  if (n >= 8 && width <= 16 && n <= static_cast<std::size_t>(width)) {
    if (TwoWords words; DigitWords(s.data(), n, words)) {
      PutWords(out, n, words);
      fill<' '>(out + n, static_cast<std::size_t>(width) - n);
      return;
    }
  }
  write_kept<' ', false>(out, kLettersAndDigitsTable, s, width);
}

void AppendFormatoAlfa(std::string& out, std::string_view s, int width) {
  append_width(out, width, [&](char* p) { WriteFormatoAlfa(p, s, width); });
}

void AppendFormatoNum(std::string& out, std::string_view s, int width) {
  append_width(out, width, [&](char* p) { WriteFormatoNum(p, s, width); });
}

void AppendLettersAndDigits(std::string& out, std::string_view s, int width) {
  append_width(out, width, [&](char* p) { WriteLettersAndDigits(p, s, width); });
}

std::string ddmmaaaaToSintegraDate(std::string_view s) {
  if (TrimBlanks(s).empty()) return std::string(s);
  // Short values are moved the same way, each piece cut to what there is.
  auto piece = [&](std::size_t pos, std::size_t n) {
    return pos < s.size() ? s.substr(pos, n) : std::string_view{};
  };
  std::string out;
  out.reserve(s.size());
  out.append(piece(4, std::string_view::npos)).append(piece(2, 2)).append(piece(0, 2));
  return out;
}

bool ReadInt32(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return false;
  out = static_cast<int>(value);
  return true;
}

namespace {

constexpr bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// A number of the date text taken as an unsigned 16-bit value, as the date readers do.
bool read_part(std::string_view s, int& out) {
  int v = 0;
  if (!ReadInt32(s, v)) return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

struct Ymd {
  int year = 0, month = 0, day = 0;
};

// Every month has 28 days: the length of the month is needed past them only.
inline bool valid_ymd(const Ymd& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         (d.day <= 28 || d.day <= days_in_month(d.year, d.month));
}

bool read_sintegra_date(std::string_view s, Ymd& d) {
  // The date as the fields hold it, eight digits: read as the parts below would read it.
  if (s.size() == 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data(), 8);
    if (DigitWord(word)) {
      auto v = [&](std::size_t i) { return s[i] - '0'; };
      d.year = v(0) * 1000 + v(1) * 100 + v(2) * 10 + v(3);
      d.month = v(4) * 10 + v(5);
      d.day = v(6) * 10 + v(7);
      return valid_ymd(d);
    }
  }
  if (TrimBlanks(s).empty() || s.size() < 7) return false;
  return read_part(s.substr(6, 8), d.day) && read_part(s.substr(4, 2), d.month) &&
         read_part(s.substr(0, 4), d.year) && valid_ymd(d);
}

// Days from 1899-12-30 (the date value's day 0) to a valid calendar date.
double date_value(const Ymd& d) {
  // Days from civil, after H. Hinnant's algorithm. A valid date's year is 1 or more, so
  // every quotient is of numbers that are not negative: unsigned, they are cheaper.
  const unsigned y = static_cast<unsigned>(d.year - (d.month <= 2));
  const unsigned m = static_cast<unsigned>(d.month), day = static_cast<unsigned>(d.day);
  const unsigned era = y / 400;
  const unsigned yoe = y - era * 400;
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days_since_1970 = static_cast<long long>(era) * 146097 + doe - 719468;
  return static_cast<double>(days_since_1970 + 25569);
}

Ymd ymd_of(double value) {
  long long z = static_cast<long long>(std::floor(value)) - 25569 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  Ymd d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
  return d;
}

}  // namespace

bool IsSintegraDate(std::string_view s) {
  Ymd d;
  return read_sintegra_date(s, d);
}

double SintegraDatetoDateTime(std::string_view s) {
  Ymd d;
  return read_sintegra_date(s, d) ? date_value(d) : 0.0;
}

bool ReadSintegraDate(std::string_view s, double& value) {
  Ymd d;
  const bool valid = read_sintegra_date(s, d);
  value = valid ? date_value(d) : 0.0;
  return valid;
}

bool IsSintegraMesAno(std::string_view s) {
  if (TrimBlanks(s).empty() || s.size() < 3) return false;
  int month = 0, year = 0;
  return read_part(s.substr(0, 2), month) && read_part(s.substr(2, 4), year) &&
         year >= 1 && year <= 9999 && month >= 1 && month <= 12;
}

std::string FormatShortDate(double value, std::string_view pattern) {
  Ymd d = ymd_of(value);
  std::string out;
  auto two = [&](int v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
  };
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == 'd' || c == 'M') {
      int v = c == 'd' ? d.day : d.month;
      if (run >= 2) two(v); else out += std::to_string(v);
    } else if (c == 'y') {
      if (run <= 2) {
        two(d.year % 100);
      } else {
        std::string y = std::to_string(d.year);
        out += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y;
      }
    } else if (c == '\'') {
      // A quoted literal, as in the Windows short date pictures.
      std::size_t end = pattern.find('\'', i + 1);
      if (end == std::string_view::npos) end = pattern.size();
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

}  // namespace esc

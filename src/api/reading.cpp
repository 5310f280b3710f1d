// The one reading of typed values: the command-line program, the C handle interface and
// the bindings all bring a field to what the record builders take through here.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "api/reading.hpp"
#include "escriturador.hpp"
#include "format/ansi.hpp"
#include "format/format.hpp"
#include "records/engine.hpp"

namespace escriturador {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), digit); }

// The readers below fill a Reading that comes in empty, and whose strings keep their
// storage from field to field.

void taken(std::string_view typed, Reading& r) { r.value = typed; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "campo 10 (Valor Total)", the way every remark about a field begins.
std::string named(const esc::Field& f) {
  return "campo " + std::to_string(f.arg) + " (" + std::string(f.name) + ")";
}

std::string quoted(std::string_view typed) {
  std::string text(1, '"');
  text += esc::AnsiToUtf8(typed);
  text += '"';
  return text;
}

std::string digits_word(std::size_t n) { return std::to_string(n) + (n == 1 ? " algarismo" : " algarismos"); }

// The digits without leading zeros: what a number needs of its field's width.
std::size_t significant(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? 0 : digits.size() - first;
}

int number_of(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The digits of a code, count or identifier, its punctuation dropped.
void read_integer(const esc::Field& f, std::string_view typed, Reading& r) {
  constexpr std::string_view kKind = "um código ou número";
  std::string_view s = trim(typed);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    r.problem = named(f) + ": " + quoted(typed) + " tem sinal; " + std::string(kKind) + " não tem sinal";
    return;
  }
  for (char c : s) {
    if (digit(c)) {
      r.value.push_back(c);
    } else if (std::string_view(" ./-():").find(c) == std::string_view::npos) {
      r.problem = named(f) + ": " + quoted(typed) + " tem " + (c == ',' ? "vírgula" : "\"" + esc::AnsiToUtf8(std::string(1, c)) + "\"") +
                  "; " + std::string(kKind) + " se escreve só com algarismos (pontuação . / - ( ) : é aceita)";
      r.value.clear();
      return;
    }
  }
  if (r.value.size() > f.width && significant(r.value) > f.width) {
    r.problem = named(f) + ": " + quoted(typed) + " tem " + digits_word(r.value.size()) + "; o campo tem " +
                std::to_string(f.width);
    r.value.clear();
  } else if (r.value.size() > f.width) {
    r.value.erase(0, r.value.size() - f.width);  // zeros on the left only
  }
}

// A date in one of three forms, nothing else: dd/mm/aaaa, ddmmaaaa or ISO aaaa-mm-dd.
// Dropping the punctuation of any other form would misread it (2012-12-01 would become
// 20/12/1201), so it is refused, as is a day the calendar does not have and a year
// outside kFirstYear..kLastYear. The value goes on as ddmmaaaa.
void read_date(const esc::Field& f, std::string_view typed, Reading& r) {
  const auto refuse = [&](const std::string& why) {
    r.problem = named(f) + ": " + quoted(typed) + " " + why;
    r.value.clear();
  };
  constexpr std::string_view kForms = "dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd";
  std::string_view s = trim(typed);
  if (s.empty()) return;
  std::string_view day, month, year;
  if (s.size() == 8 && all_digits(s)) {
    day = s.substr(0, 2), month = s.substr(2, 2), year = s.substr(4, 4);
  } else if (s.size() == 10 && s[2] == '/' && s[5] == '/') {
    day = s.substr(0, 2), month = s.substr(3, 2), year = s.substr(6, 4);
  } else if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    year = s.substr(0, 4), month = s.substr(5, 2), day = s.substr(8, 2);
  }
  if (day.empty() || !all_digits(day) || !all_digits(month) || !all_digits(year)) {
    // 5/2/2013 is plain enough to say how it is written.
    const std::size_t slash = s.find('/'), second = s.find('/', slash + 1);
    if (slash != std::string_view::npos && second != std::string_view::npos && slash >= 1 && slash <= 2 &&
        second - slash - 1 >= 1 && second - slash - 1 <= 2 && s.size() - second - 1 == 4 &&
        all_digits(s.substr(0, slash)) && all_digits(s.substr(slash + 1, second - slash - 1)) &&
        all_digits(s.substr(second + 1))) {
      std::string padded = std::string(2 - slash, '0') + std::string(s.substr(0, slash)) + "/" +
                           std::string(3 - (second - slash), '0') + std::string(s.substr(slash + 1, second - slash - 1)) +
                           "/" + std::string(s.substr(second + 1));
      return refuse("não é uma data na forma " + std::string(kForms) + " (seria " + padded + "?)");
    }
    return refuse("não é uma data na forma " + std::string(kForms));
  }
  if (significant(day) == 0 && significant(month) == 0 && significant(year) == 0) {
    r.value = "00000000";  // an unfilled date, for the record's own rule on it
    return;
  }
  const int d = number_of(day), m = number_of(month), y = number_of(year);
  if (y < kFirstYear || y > kLastYear)
    return refuse("tem o ano " + std::string(year) + "; as datas vão de " + std::to_string(kFirstYear) + " a " +
                  std::to_string(kLastYear) + " (" + std::string(kForms) + ")");
  if (m < 1 || m > 12) return refuse("não é uma data: não há mês " + std::string(month) + " (" + std::string(kForms) + ")");
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int last = kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
  if (d < 1 || d > last)
    return refuse("não é uma data: o mês " + std::string(month) + "/" + std::string(year) + " tem " +
                  std::to_string(last) + " dias");
  r.value.assign(day).append(month).append(year);
}

// An amount with `decimals` implied places, written as in Brazilian documents.
void read_amount(const esc::Field& f, std::string_view typed, Reading& r) {
  const auto refuse = [&](const std::string& why) {
    r.problem = named(f) + ": " + quoted(typed) + " " + why;
    r.value.clear();
  };
  const std::size_t places = static_cast<std::size_t>(f.decimals);
  // Made only for a message: an amount is read for every line of a file.
  const auto example = [&] {
    return "ex.: 8.460," + std::string(places, '0') + " ou 0," + std::string(places - 1, '0') + "5";
  };
  std::string_view s = trim(typed);
  if (s.empty()) return;
  // One look at each character: that it may be there, and where the commas and dots are.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t comma = kNone, commas = 0, first_dot = kNone, last_dot = kNone;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '-' || c == '+') return refuse("tem sinal; o valor se escreve sem sinal");
    if (c == ',') {
      if (commas++ == 0) comma = i;
    } else if (c == '.') {
      if (first_dot == kNone) first_dot = i;
      last_dot = i;
    } else if (!digit(c)) {
      return refuse("tem \"" + esc::AnsiToUtf8(std::string(1, c)) + "\"; um valor se escreve só com algarismos, " +
                    "ponto dos milhares e vírgula decimal (" + example() + ")");
    }
  }
  if (commas > 1) return refuse("tem mais de uma vírgula");
  std::string_view whole = s.substr(0, comma);
  std::string_view fraction = comma == kNone ? std::string_view() : s.substr(comma + 1);
  if (comma != kNone && last_dot != kNone && last_dot > comma)
    return refuse("tem ponto depois da vírgula; o ponto separa só os milhares (" + example() + ")");
  // Thousands: groups of three digits after the first, each after a dot.
  if (first_dot < whole.size()) {
    const std::size_t first = first_dot;
    bool grouped = first >= 1 && first <= 3;
    for (std::size_t at = first; grouped && at < whole.size(); at += 4)
      grouped = whole[at] == '.' && at + 4 <= whole.size() &&
                std::all_of(whole.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                            whole.begin() + static_cast<std::ptrdiff_t>(at) + 4, digit);
    if (!grouped) return refuse("tem ponto fora do lugar; o ponto separa os milhares e a vírgula, os decimais (" + example() + ")");
  }
  std::string& digits = r.value;
  for (char c : whole)
    if (digit(c)) digits.push_back(c);
  if (comma == std::string_view::npos) {
    if (significant(digits) != 0)
      return refuse("não tem vírgula decimal; o campo tem " + std::to_string(places) + " casas decimais (" + example() + ")");
    r.value = "0";
    return;
  }
  if (fraction.empty()) return refuse("não tem algarismos depois da vírgula");
  if (fraction.size() > places)
    return refuse("tem " + std::to_string(fraction.size()) + " casas decimais; o campo tem " + std::to_string(places));
  digits.append(fraction);
  digits.append(places - fraction.size(), '0');
  if (significant(digits) > f.width) {
    std::string most = std::string(f.width - places, '9') + "," + std::string(places, '9');
    return refuse("não cabe no campo, de " + std::to_string(f.width) + " algarismos (até " + most + ")");
  }
  if (digits.size() > f.width) digits.erase(0, digits.size() - f.width);  // zeros on the left only
}

// A number whose decimals the layout leaves to the file: its digits as they go in.
void read_plain_digits(const esc::Field& f, std::string_view typed, Reading& r) {
  std::string_view s = trim(typed);
  if (!all_digits(s)) {
    r.problem = named(f) + ": " + quoted(typed) +
                " deve ter só algarismos: o leiaute não fixa as casas decimais deste campo, que vão como estão";
    return;
  }
  if (significant(s) > f.width) {
    r.problem = named(f) + ": " + quoted(typed) + " tem " + digits_word(s.size()) + "; o campo tem " + std::to_string(f.width);
    return;
  }
  r.value = s.size() > f.width ? s.substr(s.size() - f.width) : s;
}

// What of a state registration is written: its punctuation is expected and dropped by
// the library without loss.
std::size_t letters_and_digits(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }));
}

// Text goes to the library as typed; the warning says what the library will not write:
// each character outside its field set, and what passes the field's width. Blanks at
// either end are no loss (the library drops those on the left and fills on the right).
void read_text(const esc::Field& f, std::string_view typed, Reading& r) {
  taken(typed, r);
  const std::string_view s = esc::TrimBlanks(typed);
  std::size_t length = 0;
  std::string dropped;  // each character once, in the order met
  if (f.form == esc::Form::InscEst) {
    length = letters_and_digits(s);
  } else if (f.form == esc::Form::Text) {
    for (char c : s) {
      if (esc::InFieldCharset(c))
        ++length;
      else if (dropped.find(c) == std::string::npos)
        dropped.push_back(c);
    }
  } else {
    length = s.size();  // text or digits, as another field decides
  }
  if (!dropped.empty()) {
    std::string list;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
      if (i > 0) list += i + 1 == dropped.size() ? " e " : ", ";
      const unsigned char c = static_cast<unsigned char>(dropped[i]);
      if (c < 32 || c == 127) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        list += std::string("U+00") + kHex[c >> 4] + kHex[c & 15];
      } else {
        list += quoted(std::string_view(&dropped[i], 1));
      }
    }
    r.warning = named(f) + ": " + quoted(typed) + (dropped.size() == 1 ? " perde o caractere " : " perde os caracteres ") +
                list + ", que o campo não aceita";
  }
  if (length > f.width) {
    r.warning += r.warning.empty() ? named(f) + ": " + quoted(typed) : std::string(";");
    r.warning += " tem " + std::to_string(length) + " caracteres; cabem " + std::to_string(f.width) + ", o resto fica de fora";
  }
}

// The quick readers: each answers no, having written nothing, at the first thing that
// is not plainly the common form, and leaves that value to the careful reader.
// They are read for every field of every line, hence the plain loops.

// Whether each byte is one the library writes in a text field, looked up once.
const std::array<bool, 256> kWritten = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = esc::InFieldCharset(static_cast<char>(c));
  return table;
}();

// Room for any value a quick reader writes: the longest amount and all its places.
constexpr std::size_t kLongest = 48;
constexpr std::size_t kRoom = 2 * kLongest;

// The start of `value`, `n` bytes long, to write a value into. A Reading serves one
// field line after line: its string is sized once and its start holds each value, with
// no resizing (and filling) at each length.
[[gnu::always_inline]] inline char* room(std::string& value) {
  if (value.size() < kRoom) value.resize(kRoom);
  return value.data();
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = kOnes * 0x80, kLow7 = kOnes * 0x7F;

// A value of at most eight bytes as one word, its first byte lowest (on a little-endian
// machine), the bytes after it `fill`: two loads that may overlap, none past the value.
[[gnu::always_inline]] inline std::uint64_t short_word(std::string_view s, char fill) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t word = 0;
  if (n >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    word = low | std::uint64_t{high} << 8 * (n - 4);
  } else if (n >= 2) {
    std::uint16_t low, high;
    std::memcpy(&low, p, 2);
    std::memcpy(&high, p + n - 2, 2);
    word = low | std::uint64_t{high} << 8 * (n - 2);
  } else if (n == 1) {
    word = static_cast<unsigned char>(p[0]);
  }
  return n < 8 ? word | (kOnes * static_cast<unsigned char>(fill)) << 8 * n : word;
}

// The high bit of each byte of `word` that is no ASCII digit, and of no other.
constexpr std::uint64_t non_digits(std::uint64_t word) {
  const std::uint64_t x = word ^ (kOnes * '0');  // a digit's byte is then below 10
  return (((x & kLow7) + kOnes * (0x80 - 10)) | x) & kHigh;
}

// Digits alone: a word at once for the codes and counts of a few bytes most are, two
// (the first eight bytes and the last eight) for those up to sixteen (a CNPJ).
[[gnu::always_inline]] inline bool all_digits_quick(std::string_view s) {
  if constexpr (std::endian::native == std::endian::little) {
    if (s.size() <= 8) return non_digits(short_word(s, '0')) == 0;
    if (esc::TwoWords words; s.size() <= 16) return esc::DigitWords(s.data(), s.size(), words);
  }
  return esc::AllDigits(s);
}

// The amounts most are, read a word at a time: up to sixteen bytes, a whole part of
// digits alone or of one to three digits, a thousands dot and three more ("79.052"),
// then one decimal comma and one to `decimals` digits. Their digits: the dot and the
// comma taken out, the places the fraction leaves filled with zeros, no wider than the
// field; nothing for any other value, which the byte at a time reading below looks at.
[[gnu::always_inline]] inline std::optional<std::string_view> quick_short_amount(const esc::Field& f, std::string_view s,
                                                                                std::string& value) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t n = s.size(), places = static_cast<std::size_t>(f.decimals);
    if (n < 2 || n > 16 || places > 8) return std::nullopt;
    // The last eight bytes (all of a shorter value, then zeros), and digits alone before them.
    std::size_t lead = 0;
    std::uint64_t first = 0, word;
    if (n <= 8) {
      word = short_word(s, '0');
    } else {
      lead = n - 8;
      first = short_word(s.substr(0, lead), '0');
      if (non_digits(first) != 0) return std::nullopt;
      std::memcpy(&word, s.data() + lead, sizeof word);
    }
    const std::uint64_t others = non_digits(word);
    if (others == 0) return std::nullopt;
    // The last byte that is no digit: the comma, one to `places` bytes from the end.
    const std::size_t comma = static_cast<std::size_t>(63 - std::countl_zero(others)) / 8;
    const std::size_t fraction = n - 1 - lead - comma;
    if (s[lead + comma] != ',' || fraction == 0 || fraction > places) return std::nullopt;
    std::size_t size = comma;  // the whole part's digits in `word`
    const std::uint64_t dots = others ^ std::uint64_t{0x80} << 8 * comma;
    if (dots != 0) {
      // One, before the last three digits of the whole part, after one to three.
      if (comma < 4 || dots != std::uint64_t{0x80} << 8 * (comma - 4) || s[lead + comma - 4] != '.' ||
          lead + comma - 4 == 0 || lead + comma - 4 > 3)
        return std::nullopt;
      --size;
    }
    if (lead + size + places > f.width) return std::nullopt;
    // The pieces one after the other, each over the end of the one before: the digits
    // before the last eight bytes, those up to the dot, those after it, the fraction
    // and then zeros.
    char* to = room(value);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + lead, &word, sizeof word);
    if (dots != 0) {
      const std::uint64_t thousands = word >> 8 * (comma - 3);
      std::memcpy(to + lead + comma - 4, &thousands, sizeof thousands);
    }
    const std::uint64_t tail = word >> 8 * (comma + 1) | (kOnes * '0') << 8 * (7 - comma);
    std::memcpy(to + lead + size, &tail, sizeof tail);
    return std::string_view(to, lead + size + places);
  }
  return std::nullopt;
}

// An amount as most are typed: digits, thousands dots in their places or none, one
// decimal comma and at most the field's decimals after it, no wider than the field.
std::optional<std::string_view> quick_amount(const esc::Field& f, std::string_view s, std::string& value) {
  const std::size_t places = static_cast<std::size_t>(f.decimals);
  if (s.size() > kLongest || places > kLongest) return std::nullopt;
  char digits[kRoom];
  std::size_t n = 0, i = 0, dots = 0, dot_place = 0;
  // The whole part, up to the comma; a dot's place is checked against the others'.
  for (;; ++i) {
    if (i == s.size()) return std::nullopt;  // no decimal comma
    const char c = s[i];
    if (digit(c)) {
      digits[n++] = c;
    } else if (c == ',') {
      break;
    } else if (c == '.') {
      if (dots++ == 0) dot_place = i % 4;
      else if (i % 4 != dot_place) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  const std::size_t comma = i;
  // Dots before each group of three that ends the whole part, all of them, and a first
  // group of one to three digits: "1.234.567", not "1234.567" nor "12.34.567".
  if (dots > 0 && (comma % 4 == 0 || comma % 4 != dot_place || dots != comma / 4)) return std::nullopt;
  const std::size_t fraction = s.size() - comma - 1;
  if (fraction == 0 || fraction > places) return std::nullopt;
  for (++i; i < s.size(); ++i) {
    if (!digit(s[i])) return std::nullopt;
    digits[n++] = s[i];
  }
  for (std::size_t k = fraction; k < places; ++k) digits[n++] = '0';
  if (n > f.width) return std::nullopt;
  char* to = room(value);
  esc::CopyFew(to, digits, n);
  return std::string_view(to, n);
}

// A date of a plausible year, a day the calendar has, as ddmmaaaa or dd/mm/aaaa: the
// first is its own value, the second goes to `value` as ddmmaaaa.
std::optional<std::string_view> quick_date(std::string_view s, std::string& value) {
  char dmy[8];
  if (s.size() == 8) {
    std::copy(s.begin(), s.end(), dmy);
  } else if (s.size() == 10 && s[2] == '/' && s[5] == '/') {
    const char* from = s.data();
    dmy[0] = from[0], dmy[1] = from[1], dmy[2] = from[3], dmy[3] = from[4];
    std::copy(from + 6, from + 10, dmy + 4);
  } else {
    return std::nullopt;
  }
  // The eight digits, a word at once.
  const std::string_view all(dmy, 8);
  if (!esc::AllDigits(all)) return std::nullopt;
  const auto two = [&](std::size_t at) { return (dmy[at] - '0') * 10 + (dmy[at + 1] - '0'); };
  const int d = two(0), m = two(2), y = two(4) * 100 + two(6);
  if (y < kFirstYear || y > kLastYear || m < 1 || m > 12 || d < 1) return std::nullopt;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
  if (s.size() == 8) return s;
  char* to = room(value);
  std::memcpy(to, dmy, 8);
  return std::string_view(to, 8);
}

// The way a field is read quickly, from its row.
constexpr reading::Way way_for(const Field* f) {
  using reading::Way;
  if (f == nullptr) return Way::None;
  if (f->source != esc::Source::Argument) return Way::Careful;
  switch (f->form) {
    case esc::Form::Number:
      if (f->decimals == esc::kUnsettled) return Way::Careful;
      return f->decimals > 0 ? Way::Amount : Way::Digits;
    case esc::Form::Date: return Way::Date;
    case esc::Form::Text: return Way::Text;
    case esc::Form::InscEst: return Way::InscEst;
    case esc::Form::TextOrNumber: return Way::AsTyped;
    case esc::Form::Filler:
    case esc::Form::Literal: break;
  }
  return Way::Careful;
}

// Inline where it is used: it is passed through for every field of every line.
[[gnu::always_inline]] inline std::optional<std::string_view> quick_way(reading::Way way, const Field& f,
                                                                        std::string_view typed, std::string& value) {
  using reading::Way;
  switch (way) {
    case Way::Amount:
      if (auto amount = quick_short_amount(f, typed, value)) return amount;
      return quick_amount(f, typed, value);
    case Way::Digits:
      // A code or count of digits alone that fits.
      if (typed.size() > f.width || !all_digits_quick(typed)) return std::nullopt;
      return typed;
    case Way::Date: return quick_date(typed, value);
    case Way::Text:
      // Every character one the library writes, and no more of them than fit.
      if (typed.size() > f.width) return std::nullopt;
      for (char c : typed)
        if (!kWritten[static_cast<unsigned char>(c)]) return std::nullopt;
      return typed;
    case Way::InscEst:
      // Its letters and digits are what must fit ("337.205.610.106" in 14).
      if (typed.size() > f.width && letters_and_digits(typed) > f.width) return std::nullopt;
      return typed;
    case Way::AsTyped:
      if (typed.size() > f.width) return std::nullopt;
      return typed;
    case Way::None:
    case Way::Careful: break;
  }
  return std::nullopt;
}

[[gnu::always_inline]] inline std::optional<std::string_view> quick_value(const Field& f, std::string_view typed,
                                                                          std::string& value) {
  return quick_way(way_for(&f), f, typed, value);
}

void careful_reading(const Field& f, std::string_view typed, Reading& r) {
  if (f.source != esc::Source::Argument) return taken(typed, r);
  switch (f.form) {
    case esc::Form::Number:
      if (f.decimals == esc::kUnsettled) return read_plain_digits(f, typed, r);
      if (f.decimals > 0) return read_amount(f, typed, r);
      return read_integer(f, typed, r);
    case esc::Form::Date: return read_date(f, typed, r);
    case esc::Form::Text:
    case esc::Form::InscEst:
    case esc::Form::TextOrNumber: return read_text(f, typed, r);
    case esc::Form::Filler:
    case esc::Form::Literal: break;
  }
  taken(typed, r);
}

[[gnu::always_inline]] inline std::string_view read_one(const Field& f, std::string_view typed, Reading& r) {
  // Looked at rather than cleared: mostly empty already, and a store to each costs more.
  if (!r.problem.empty()) r.problem.clear();
  if (!r.warning.empty()) r.warning.clear();
  if (auto value = quick_value(f, typed, r.value)) return *value;
  r.value.clear();
  careful_reading(f, typed, r);
  return r.value;
}

}  // namespace

namespace reading {

std::optional<std::string_view> quick(const Field& f, std::string_view typed, std::string& value) {
  return quick_value(f, typed, value);
}

void careful(const Field& f, std::string_view typed, Reading& r) { careful_reading(f, typed, r); }

std::string_view read(const Field& f, std::string_view typed, Reading& r) { return read_one(f, typed, r); }

Way way_of(const Field* f) { return way_for(f); }

std::size_t read_fields(std::span<const Field* const> fields, std::span<const Way> ways,
                        std::span<std::string_view> values, std::span<Reading> readings, std::size_t from) {
  for (std::size_t i = from; i < fields.size(); ++i) {
    const Way way = ways[i];
    if (way == Way::None) continue;
    const Field& f = *fields[i];
    Reading& r = readings[i];
    // A quick reading has nothing to say, and the reading came in with nothing said.
    if (auto value = quick_way(way, f, values[i], r.value)) {
      values[i] = *value;
      continue;
    }
    r.value.clear();
    careful_reading(f, values[i], r);
    values[i] = r.value;
    if (!r.problem.empty() || !r.warning.empty()) return i;
  }
  return fields.size();
}

}  // namespace reading

Reading read_field(const Field& f, std::string_view typed) {
  Reading r;
  read_field(f, typed, r);
  return r;
}

void read_field(const Field& f, std::string_view typed, Reading& r) {
  const std::string_view value = reading::read(f, typed, r);
  if (value.data() != r.value.data()) r.value.assign(value);
  else r.value.resize(value.size());  // a quick reading leaves it at the start of its room
}

const Field* field_of(const Builder& builder, std::size_t arg) {
  for (const esc::Field& f : builder.fields)
    if (f.arg == arg) return &f;
  return nullptr;
}

FieldInfo field_info(const Field& f) {
  FieldInfo info;
  info.arg = f.arg;
  info.name = f.name;
  info.width = f.width;
  info.decimals = f.decimals;
  info.from_session = f.source != esc::Source::Argument;
  switch (f.form) {
    case esc::Form::Number:
      info.kind = f.decimals == esc::kUnsettled ? FieldKind::Digits
                  : f.decimals > 0               ? FieldKind::Amount
                                                 : FieldKind::Integer;
      break;
    case esc::Form::Date: info.kind = FieldKind::Date; break;
    default: info.kind = FieldKind::Text; break;
  }
  return info;
}

}  // namespace escriturador

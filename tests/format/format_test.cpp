#include "format/format.hpp"

#include <gtest/gtest.h>

#include "format/ansi.hpp"

namespace esc {
namespace {

struct FormatCase {
  const char* name;
  std::string (*format)(std::string_view, int);
  std::string in;
  int width;
  std::string out;
};

// Parameterised tests show the case by its name.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, GivesTheField) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(c.format(c.in, c.width), c.out) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Formatting,
    ::testing::Values(
        FormatCase{"num amount", FormatoNum, "12.345,67", 13, "0000001234567"},
        FormatCase{"num keeps the left digits", FormatoNum, "12.345,67", 5, "12345"},
        FormatCase{"num empty", FormatoNum, "", 8, "00000000"},
        FormatCase{"num letters", FormatoNum, "ABC", 8, "00000000"},
        FormatCase{"num width 0", FormatoNum, "123", 0, ""},
        FormatCase{"num sign dropped", FormatoNum, "-15", 4, "0015"},
        FormatCase{"alfa closes up then cuts", FormatoAlfa,
                   std::string("  Rua São João, 12 (fundos)"_ansi), 20,
                   std::string("Rua São João, 12 fun"_ansi)},
        FormatCase{"alfa drops colon and degree", FormatoAlfa, std::string("Água: 5°"_ansi), 6,
                   std::string("Água 5"_ansi)},
        FormatCase{"alfa tab in front", FormatoAlfa, "\tABC", 5, "ABC  "},
        FormatCase{"alfa keeps trailing then pads", FormatoAlfa, "ab ", 4, "ab  "},
        FormatCase{"alfa drops apostrophe and control", FormatoAlfa, "D'Avila\x01", 8, "DAvila  "},
        FormatCase{"alfa width 0", FormatoAlfa, "abc", 0, ""},
        FormatCase{"alfa unlisted accents", FormatoAlfa, std::string("èñöªºx"_ansi), 3, "x  "},
        FormatCase{"alfastuff never cuts", AlfaStuff, "ABCDEF", 4, "ABCDEF"},
        FormatCase{"alfastuff pads", AlfaStuff, "AB", 4, "AB  "},
        FormatCase{"numstuff pads", NumStuff, "7", 3, "007"},
        FormatCase{"numstuff width 0", NumStuff, "7", 0, ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A line's fields are written side by side in one buffer: a writer that covered less or
// more than its width would leave stale bytes or spoil its neighbour.
TEST(WriteInPlace, CoversExactlyItsWidth) {
  using Write = void (*)(char*, std::string_view, int);
  const std::pair<const char*, Write> writers[] = {
      {"alfa", WriteFormatoAlfa}, {"num", WriteFormatoNum}, {"letters", WriteLettersAndDigits}};
  const std::string values[] = {"", "   ", "12.345,67", std::string("  Rua São João, 12"_ansi),
                                std::string(40, '9'), "a1b2c3d4e5f6g7h8i9j0"};
  constexpr char kUntouched = '\x7f';  // kept by none of the filters
  for (const auto& [name, write] : writers)
    for (const std::string& v : values)
      for (int width = 0; width <= 24; ++width) {
        std::string buffer(static_cast<std::size_t>(width) + 2, kUntouched);
        write(buffer.data() + 1, v, width);
        EXPECT_EQ(buffer.find(kUntouched, 1), static_cast<std::size_t>(width) + 1)
            << name << " of \"" << v << "\" in " << width;
        EXPECT_EQ(buffer.front(), kUntouched) << name << " of \"" << v << "\" in " << width;
      }
}

TEST(FieldCharset, HoldsTheNinetyThreeCharactersOnce) {
  EXPECT_EQ(kFieldCharset.size(), 93u);
  for (std::size_t i = 0; i < kFieldCharset.size(); ++i)
    EXPECT_EQ(kFieldCharset.find(kFieldCharset[i]), i) << "repeated at " << i;
}

TEST(RemoveInvalid, ComparesUpperCaseAndKeepsOwnCase) {
  EXPECT_EQ(RemoveInvalid(kLettersAndDigits, "110.042.490-ab"), "110042490ab");
  EXPECT_EQ(RemoveInvalid(kLettersAndDigits, std::string("Ação"_ansi)), "Ao");
  EXPECT_EQ(RemoveInvalid("", "abc"), "");
  EXPECT_EQ(RemoveInvalid("AAB", "abcab"), "abab");
}

TEST(SintegraDate, Rearranges) {
  EXPECT_EQ(ddmmaaaaToSintegraDate("01022013"), "20130201");
  EXPECT_EQ(ddmmaaaaToSintegraDate("31022013"), "20130231");
  EXPECT_EQ(ddmmaaaaToSintegraDate("        "), "        ");
  EXPECT_EQ(ddmmaaaaToSintegraDate("00000000"), "00000000");
  EXPECT_EQ(ddmmaaaaToSintegraDate(""), "");
  EXPECT_EQ(ddmmaaaaToSintegraDate("123"), "312");
}

TEST(SintegraDate, ReadsValidDates) {
  struct {
    std::string_view s;
    bool valid;
  } cases[] = {{"20120229", true},  {"20130229", false}, {"19001300", false},
               {"00000000", false}, {"2013013 ", false}, {"2013011", true},
               {"201301", false},   {"", false},         {"        ", false},
               {"99991231", true},  {"20000229", true},  {"19000229", false},
               {"2013-1-1", false}, {"20131131", false}, {"2013 101", true}};
  for (const auto& c : cases) EXPECT_EQ(IsSintegraDate(c.s), c.valid) << "'" << c.s << "'";
}

TEST(SintegraDate, ConvertsToDateValue) {
  EXPECT_EQ(SintegraDatetoDateTime("20130101"), 41275);
  EXPECT_EQ(SintegraDatetoDateTime("18991230"), 0);
  EXPECT_EQ(SintegraDatetoDateTime("18991231"), 1);
  EXPECT_EQ(SintegraDatetoDateTime("20130230"), 0);
  EXPECT_EQ(SintegraDatetoDateTime("00010101"), -693593);
  EXPECT_EQ(SintegraDatetoDateTime("20130131") - SintegraDatetoDateTime("20130101"), 30);
}

TEST(SintegraDate, MonthYear) {
  EXPECT_TRUE(IsSintegraMesAno("012013"));
  EXPECT_TRUE(IsSintegraMesAno("122013"));
  EXPECT_TRUE(IsSintegraMesAno("122013xyz"));  // characters after the sixth are ignored
  EXPECT_FALSE(IsSintegraMesAno("132013"));
  EXPECT_FALSE(IsSintegraMesAno("002013"));
  EXPECT_FALSE(IsSintegraMesAno("      "));
  EXPECT_FALSE(IsSintegraMesAno("01"));
}

TEST(ShortDate, FollowsThePattern) {
  double jan1 = SintegraDatetoDateTime("20130101");
  EXPECT_EQ(FormatShortDate(jan1, "dd/MM/yyyy"), "01/01/2013");
  EXPECT_EQ(FormatShortDate(jan1, "M/d/yy"), "1/1/13");
  EXPECT_EQ(FormatShortDate(SintegraDatetoDateTime("20131231"), "yyyy-MM-dd"), "2013-12-31");
  EXPECT_EQ(FormatShortDate(jan1, "dd'de'MM"), "01de01");
}

TEST(ReadInt32, AcceptsOnlyPlainNumbers) {
  int v = 0;
  EXPECT_TRUE(ReadInt32("  -12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(ReadInt32("+7", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(ReadInt32("-2147483648", v));
  EXPECT_FALSE(ReadInt32("2147483648", v));
  EXPECT_FALSE(ReadInt32("12 ", v));
  EXPECT_FALSE(ReadInt32("", v));
  EXPECT_FALSE(ReadInt32("-", v));
  EXPECT_FALSE(ReadInt32("0x10", v));
}

TEST(Ansi, RoundTripsEveryByteThroughUtf16) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(AnsiToUtf16("\x80"), u"\u20AC");
  EXPECT_EQ(Utf16ToAnsi(u"\u4E2D"), "?");
  EXPECT_EQ(Utf8ToAnsi("\xC3\xA7\xFF"), "\xE7?");
  EXPECT_EQ("Função"_ansi, "Fun\xE7\xE3o");
}

// Runs of digits of every length up to `longest`, each with one of `odds` at every place,
// and once with none (`digits_only`).
template <class F>
void each_run_with_one_odd(std::initializer_list<char> odds, std::size_t longest, F&& f) {
  for (char odd : odds)
    for (std::size_t length = 0; length <= longest; ++length)
      for (std::size_t at = 0; at <= length; ++at) {  // at == length: digits only
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += static_cast<char>('1' + i % 9);
        if (at < length) s[at] = odd;
        f(s, at == length);
      }
}

// `write` of `s` into fields of every width up to `widest`, against the plain rule's field.
template <class Write, class Expected>
void expect_every_width(Write write, Expected expected, const std::string& s, int widest) {
  for (int width = 1; width <= widest; ++width) {
    std::string out(static_cast<std::size_t>(width), '?');
    write(out.data(), s, width);
    EXPECT_EQ(out, expected(s, width)) << "\"" << s << "\" in " << width;
  }
}

// Numbers are checked and copied a word at a time where they are digits that fit: every
// length, with one character that is no digit at every place, gives the field the
// plain rule gives (the digits, the first `width` of them, zeros on the left).
TEST(WriteFormatoNum, EveryLengthAndPlaceOfANonDigit) {
  auto expected = [](const std::string& s, int width) {
    std::string digits = RemoveInvalid(kDigits, s).substr(0, static_cast<std::size_t>(width));
    return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
  };
  each_run_with_one_odd({'/', ':', ' ', '\0', '\xB0', '\xB9'}, 22, [&](const std::string& s, bool digits_only) {
    expect_every_width(WriteFormatoNum, expected, s, 20);
    EXPECT_EQ(AllDigits(s), digits_only) << "\"" << s << "\"";
  });
}

// The state registration field: digits that fit are copied a word at a time; any value
// gives the plain rule's field (its letters and digits, the first `width`, blanks after).
TEST(WriteLettersAndDigits, EveryLengthAndPlaceOfAnotherCharacter) {
  auto expected = [](const std::string& s, int width) {
    std::string kept = RemoveInvalid(kLettersAndDigits, s).substr(0, static_cast<std::size_t>(width));
    return kept + std::string(static_cast<std::size_t>(width) - kept.size(), ' ');
  };
  each_run_with_one_odd({'/', ' ', 'a', 'Z', '\0', '\xB9'}, 20, [&](const std::string& s, bool) {
    expect_every_width(WriteLettersAndDigits, expected, s, 18);
  });
}

}  // namespace
}  // namespace esc

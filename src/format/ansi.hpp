// Windows-1252, the single-byte code page of every line and message, and its
// conversion to and from UTF-16 and UTF-8.
//
// Source files are UTF-8; the message texts and literals of the tables are turned into
// Windows-1252 bytes at compile time with the _ansi literal, so "Função"_ansi is the
// six bytes the fiscal files expect. A character outside the code page is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace esc {

namespace ansi_detail {

// Code points of the bytes 0x80-0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte for a code point, or -1 when the code page has none.
constexpr int byte_of(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// Decodes one UTF-8 sequence at text[i]; advances i.
constexpr char32_t decode(const char* text, std::size_t& i) {
  auto b = static_cast<unsigned char>(text[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> extra);
  while (extra-- > 0) cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return cp;
}

template <Utf8Literal S>
struct Encoded {
  static constexpr std::size_t size = [] {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.text);) {
      decode(S.text, i);
      ++n;
    }
    return n;
  }();
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.text);) {
      int b = byte_of(decode(S.text, i));
      if (b < 0) throw "character outside Windows-1252";
      out[n++] = static_cast<char>(b);
    }
    return out;
  }();
};

}  // namespace ansi_detail

// "Função"_ansi: the Windows-1252 bytes of a UTF-8 literal, computed at compile time.
template <ansi_detail::Utf8Literal S>
constexpr std::string_view operator""_ansi() {
  using E = ansi_detail::Encoded<S>;
  return {E::bytes.data(), E::size};
}

// UTF-16 code unit of a Windows-1252 byte (the five undefined bytes map to themselves,
// as the Windows conversion does).
constexpr char16_t ansi_to_utf16(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F && ansi_detail::kHigh[b - 0x80] != 0)
    return ansi_detail::kHigh[b - 0x80];
  return b;
}

// Windows-1252 byte of a UTF-16 code unit; '?' where the code page has none.
constexpr char utf16_to_ansi(char16_t u) {
  if (u >= 0x80 && u <= 0x9F) {
    // Undefined bytes round-trip; the defined ones do not stand for themselves.
    unsigned idx = u - 0x80;
    if (ansi_detail::kHigh[idx] == 0) return static_cast<char>(u);
    return '?';
  }
  int b = ansi_detail::byte_of(u);
  return b < 0 ? '?' : static_cast<char>(b);
}

std::u16string AnsiToUtf16(std::string_view s);
std::string Utf16ToAnsi(std::u16string_view s);
// UTF-8 <-> Windows-1252 for the command-line program's input; characters outside
// the code page become '?'.
std::string Utf8ToAnsi(std::string_view s);
std::string AnsiToUtf8(std::string_view s);

// Whether `s` is well-formed UTF-8.
bool is_utf8(std::string_view s);

}  // namespace esc

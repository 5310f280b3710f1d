/*
 * Converts between Windows-1252 bytes and UTF-16 or UTF-8 one character at a time, using the
 * header's per-character mappings. Characters outside the code page, and malformed or truncated
 * sequences, come out as '?'. `is_utf8` applies the strict Unicode definition: no overlong forms,
 * surrogates or code points past U+10FFFF.
 */
#include "format/ansi.hpp"

namespace esc {

std::u16string AnsiToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(ansi_to_utf16(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToAnsi(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t u = s[i];
    // A surrogate pair is one character, and one '?'.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF)
      ++i;
    // A high surrogate has no byte, so `utf16_to_ansi` gives '?'; the pair's low half was skipped
    // above.
    out.push_back(utf16_to_ansi(u));
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // A continuation byte or a lead of 0xF8 or more has no sequence length, so it gets -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back('?');  // a stray or truncated byte
      ++i;
      continue;
    }
    // The lead byte keeps its low 5, 4 or 3 bits. For example, "ç" is C3 A7: 0x03 shifted left 6,
    // or 0x27, gives 0xE7.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Only the lead byte becomes '?'; scanning resumes at the next byte.
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += extra + 1;
    // Code points past U+FFFF have no byte in the code page.
    out.push_back(cp <= 0xFFFF ? utf16_to_ansi(static_cast<char16_t>(cp)) : '?');
  }
  return out;
}

std::string AnsiToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    char32_t cp = ansi_to_utf16(static_cast<unsigned char>(c));
    // Every mapped unit is at most U+FFFF, so three bytes suffice; for example, 0x80 maps to
    // U+20AC, written E2 82 AC.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing
// past U+10FFFF (what a JSON reader or a browser takes as text).
bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // Continuation bytes, the overlong leads C0 and C1, and leads of F5 or more get 4, which fails
    // below.
    std::size_t extra = b < 0x80 ? 0 : b < 0xC2 ? 4 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : 4;
    if (extra > 3 || s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (extra >= 2) {
      auto second = static_cast<unsigned char>(s[i + 1]);
      // These lead and second-byte pairs are, in order, overlong three-byte forms, surrogates,
      // overlong four-byte forms and code points past U+10FFFF.
      if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
          (b == 0xF4 && second > 0x8F))
        return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace esc

// The string forms of the exports: ShortString, modifiable ShortString and the counted
// UTF-16 wide string, turned into and out of the core's Windows-1252 byte strings.
// Nothing outside src/boundary sees a length byte or a string header.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "escriturador.h"
#include "format/format.hpp"

namespace esc::boundary {

inline constexpr std::size_t kShortMax = 255;

// The text of a ShortString argument; null reads as empty. Inline: every record
// argument passes here.
inline std::string_view read_short(const ShortString* s) {
  if (s == nullptr) return {};
  return {reinterpret_cast<const char*>(s + 1), s[0]};
}
// Writes a result into a 256-byte buffer, cut at 255 characters; null `out` is ignored.
void write_short(ShortString* out, std::string_view text);

// A modifiable ShortString: at most `capacity` (clamped to 0..255) characters are read
// and written.
std::size_t clamp_capacity(std::int32_t capacity);
std::string_view read_modifiable(const ShortString* s, std::size_t capacity);
void write_modifiable(ShortString* s, std::size_t capacity, std::string_view text);

// Wide strings: the layout shared with the host.
WideString alloc_wide(const WideChar* units, std::int32_t length);
void release_wide(WideString s);
std::u16string_view read_wide(const WideChar* s);
// Releases the string `*out` holds and stores a new one; null `out` is ignored.
void write_wide(WideString* out, std::u16string_view text);

// Widths: only the low byte counts.
inline int width_of(std::int32_t w) { return static_cast<int>(static_cast<std::uint32_t>(w) & 0xFF); }

}  // namespace esc::boundary

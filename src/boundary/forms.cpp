/*
 * Converts between the host's string forms and byte or UTF-16 views. A ShortString keeps its
 * length in byte 0 and up to 255 bytes after it. A wide string is one malloc block, a 12-byte
 * header followed by UTF-16 units and a zero, and its handle points past the header. alloc_wide
 * and release_wide manage the header's reference count, and write_wide allocates the new string
 * before releasing the old one.
 */
#include "boundary/forms.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace esc::boundary {

namespace {

// The header that precedes the text of every wide string.
struct WideHeader {
  std::uint16_t code_page;
  std::uint16_t element_size;
  // -1 (kConstant) marks a string never freed.
  std::int32_t ref_count;
  std::int32_t length;
};
static_assert(sizeof(WideHeader) == 12);

constexpr std::int32_t kConstant = -1;
constexpr std::int32_t kMaxWideLength = (1 << 30) - 16;

WideHeader* header_of(const WideChar* s) {
  return reinterpret_cast<WideHeader*>(
      reinterpret_cast<unsigned char*>(const_cast<WideChar*>(s)) - sizeof(WideHeader));
}

}  // namespace

void write_short(ShortString* out, std::string_view text) {
  if (out == nullptr) return;
  // Text past 255 bytes is dropped.
  std::size_t n = std::min(text.size(), kShortMax);
  out[0] = static_cast<ShortString>(n);
  CopyFew(reinterpret_cast<char*>(out + 1), text.data(), n);
}

std::size_t clamp_capacity(std::int32_t capacity) {
  return static_cast<std::size_t>(std::clamp<std::int32_t>(capacity, 0, kShortMax));
}

std::string_view read_modifiable(const ShortString* s, std::size_t capacity) {
  if (s == nullptr) return {};
  // Reads at most `capacity` bytes, even when the length byte claims more.
  return {reinterpret_cast<const char*>(s + 1), std::min<std::size_t>(s[0], capacity)};
}

void write_modifiable(ShortString* s, std::size_t capacity, std::string_view text) {
  if (s == nullptr) return;
  std::size_t n = std::min(text.size(), capacity);
  // memmove, because `text` may be a view into `s` itself.
  std::memmove(s + 1, text.data(), n);
  s[0] = static_cast<ShortString>(n);
}

WideString alloc_wide(const WideChar* units, std::int32_t length) {
  // Zero or negative lengths give null, so the empty wide string is a null handle.
  if (length <= 0 || length > kMaxWideLength) return nullptr;
  // For example, length 3 takes 12 + 4 × 2 = 20 bytes, terminator included.
  std::size_t bytes = sizeof(WideHeader) + (static_cast<std::size_t>(length) + 1) * sizeof(WideChar);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (block == nullptr) return nullptr;
  WideHeader h{1200, 2, 1, length};
  std::memcpy(block, &h, sizeof h);
  auto* text = reinterpret_cast<WideChar*>(block + sizeof(WideHeader));
  if (units != nullptr)
    std::memcpy(text, units, static_cast<std::size_t>(length) * sizeof(WideChar));
  else
    std::memset(text, 0, static_cast<std::size_t>(length) * sizeof(WideChar));
  text[length] = 0;
  return text;
}

void release_wide(WideString s) {
  if (s == nullptr) return;
  WideHeader* h = header_of(s);
  // Constants and counts already at zero or below are left untouched.
  if (h->ref_count == kConstant || h->ref_count <= 0) return;
  if (--h->ref_count == 0) std::free(h);
}

std::u16string_view read_wide(const WideChar* s) {
  if (s == nullptr) return {};
  std::int32_t length = header_of(s)->length;
  if (length <= 0) return {};
  // The length comes from the header; no terminator is searched for.
  return {reinterpret_cast<const char16_t*>(s), static_cast<std::size_t>(length)};
}

void write_wide(WideString* out, std::u16string_view text) {
  if (out == nullptr) return;
  WideString fresh = alloc_wide(reinterpret_cast<const WideChar*>(text.data()),
                                static_cast<std::int32_t>(std::min<std::size_t>(text.size(), kMaxWideLength)));
  release_wide(*out);
  *out = fresh;
}

}  // namespace esc::boundary

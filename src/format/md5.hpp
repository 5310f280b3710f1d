// MD5 (RFC 1321) over bytes, and the trimmed UTF-16 text digest of Calcula_Hash_MD5.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace esc {

class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  void update(const void* data, std::size_t size);
  // Every character as two bytes, low byte first.
  void update_utf16le(std::u16string_view text);

  // Pads a copy of the state, so more data may follow and be digested again.
  Digest finish() const;
  // The digest as 32 upper-case hexadecimal digits.
  std::string finish_hex() const;

 private:
  // Digests `blocks` blocks of 64 bytes.
  void transform(const std::uint8_t* p, std::size_t blocks);

  std::array<std::uint32_t, 4> state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::uint64_t length_ = 0;  // bytes fed so far
  std::array<std::uint8_t, 64> block_{};
};

// 32 upper-case hexadecimal digits of the MD5 of `text` trimmed of every character
// with a code of 32 or below at both ends, taken as UTF-16LE.
std::string Md5Hex(std::u16string_view text);
std::u16string Calcula_Hash_MD5(std::u16string_view text);

}  // namespace esc

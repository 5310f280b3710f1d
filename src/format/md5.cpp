#include "format/md5.hpp"

#include <algorithm>
#include <cstring>

namespace esc {

namespace {

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// Left rotations: four per round, used in turn.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr bool is_blank(char16_t c) { return c <= 32; }

std::u16string_view trim_blanks(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void Md5::transform(const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<std::uint32_t>(block[4 * i]) |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 3]) << 24;

  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // a = b + ((a + F(b, c, d) + X[k] + T[i]) <<< s); the words then turn, so that the
  // next step works on d, c, b as RFC 1321 writes them.
  auto step = [&](int i, std::uint32_t f, int k) {
    std::uint32_t next = b + rotl(a + f + x[k] + kSine[i], kShift[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  };
  for (int i = 0; i < 16; ++i) step(i, (b & c) | (~b & d), i);
  for (int i = 16; i < 32; ++i) step(i, (b & d) | (c & ~d), (5 * i + 1) % 16);
  for (int i = 32; i < 48; ++i) step(i, b ^ c ^ d, (3 * i + 5) % 16);
  for (int i = 48; i < 64; ++i) step(i, c ^ (b | ~d), (7 * i) % 16);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(const void* data, std::size_t size) {
  if (size == 0) return;  // data may be null
  auto p = static_cast<const std::uint8_t*>(data);
  std::size_t used = length_ % 64;
  length_ += size;
  if (used != 0) {
    std::size_t take = std::min(size, 64 - used);
    std::memcpy(block_.data() + used, p, take);
    p += take;
    size -= take;
    if (used + take < 64) return;
    transform(block_.data());
  }
  for (; size >= 64; p += 64, size -= 64) transform(p);
  if (size != 0) std::memcpy(block_.data(), p, size);
}

void Md5::update_utf16le(std::u16string_view text) {
  std::uint8_t bytes[256];
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), sizeof bytes / 2);
    for (std::size_t i = 0; i < n; ++i) {
      bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    update(bytes, 2 * n);
    text.remove_prefix(n);
  }
}

Md5::Digest Md5::finish() const {
  Md5 last = *this;
  std::uint64_t bits = length_ * 8;
  std::uint8_t tail[72] = {0x80};
  // Pad to 56 bytes modulo 64, then the bit length, low byte first.
  std::size_t pad = (length_ % 64 < 56 ? 56 : 120) - length_ % 64;
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  last.update(tail, pad + 8);

  Digest out;
  for (int i = 0; i < 16; ++i)
    out[i] = static_cast<std::uint8_t>(last.state_[i / 4] >> (8 * (i % 4)));
  return out;
}

std::string Md5::finish_hex() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(32);
  for (std::uint8_t b : finish()) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

std::string Md5Hex(std::u16string_view text) {
  Md5 md5;
  md5.update_utf16le(trim_blanks(text));
  return md5.finish_hex();
}

std::u16string Calcula_Hash_MD5(std::u16string_view text) {
  std::string hex = Md5Hex(text);
  return {hex.begin(), hex.end()};
}

}  // namespace esc

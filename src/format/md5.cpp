/*
 * Computes MD5 digests incrementally. `update` copies bytes into the 64-byte `block_` until it is
 * full and hands each whole block to `transform`, which mixes it into the four words of `state_`.
 * `length_` counts every byte fed, so `length_ % 64` is always how many bytes wait in `block_`.
 * `finish` pads a copy of the object, so the running hash is left untouched. `Md5Hex` trims the
 * UTF-16 text, feeds each unit low byte first and returns hexadecimal digits, which
 * `Calcula_Hash_MD5` widens to UTF-16.
 */
#include "format/md5.hpp"

#include <algorithm>
#include <bit>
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

// Every step below rotates by 4 to 23 bits, so neither shift is by 0 or 32, and a shift by 32
// would be undefined.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four auxiliary functions of RFC 1321 section 3.4, F and G written with one fewer
// operation: F = (b & c) | (~b & d), G = (b & d) | (c & ~d).
constexpr std::uint32_t F(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return d ^ (b & (c ^ d)); }
constexpr std::uint32_t G(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return c ^ (d & (b ^ c)); }
constexpr std::uint32_t H(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
constexpr std::uint32_t I(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return c ^ (b | ~d); }

// One step: a = b + ((a + fn(b, c, d) + X[k] + T[i]) <<< s).
template <std::uint32_t (*Fn)(std::uint32_t, std::uint32_t, std::uint32_t), int S>
inline void step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x, std::uint32_t t) {
  // All additions wrap modulo 2^32, as unsigned 32-bit arithmetic, which is the modular sum the
  // algorithm needs.
  a = b + rotl(a + Fn(b, c, d) + x + t, S);
}

// MD5 reads its message words as little-endian. On a little-endian host a memcpy reads them as
// they lie, with no alignment needed; otherwise the word is assembled byte by byte.
std::uint32_t load_le32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

constexpr bool is_blank(char16_t c) { return c <= 32; }

// A text made only of blanks trims to empty, and its digest is then that of zero bytes.
std::u16string_view trim_blanks(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The rounds written out step by step, with the state kept in registers from one block
// to the next.
void Md5::transform(const std::uint8_t* p, std::size_t blocks) {
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (; blocks != 0; --blocks, p += 64) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = load_le32(p + 4 * i);
    // Kept so the block's result is the state after the 64 steps plus the state it started from.
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;

    // The destination rotates a, d, c, b, so each step's output becomes the next step's b. Round
    // one takes the words in order 0 to 15.
    step<F, 7>(a, b, c, d, x[0], kSine[0]);
    step<F, 12>(d, a, b, c, x[1], kSine[1]);
    step<F, 17>(c, d, a, b, x[2], kSine[2]);
    step<F, 22>(b, c, d, a, x[3], kSine[3]);
    step<F, 7>(a, b, c, d, x[4], kSine[4]);
    step<F, 12>(d, a, b, c, x[5], kSine[5]);
    step<F, 17>(c, d, a, b, x[6], kSine[6]);
    step<F, 22>(b, c, d, a, x[7], kSine[7]);
    step<F, 7>(a, b, c, d, x[8], kSine[8]);
    step<F, 12>(d, a, b, c, x[9], kSine[9]);
    step<F, 17>(c, d, a, b, x[10], kSine[10]);
    step<F, 22>(b, c, d, a, x[11], kSine[11]);
    step<F, 7>(a, b, c, d, x[12], kSine[12]);
    step<F, 12>(d, a, b, c, x[13], kSine[13]);
    step<F, 17>(c, d, a, b, x[14], kSine[14]);
    step<F, 22>(b, c, d, a, x[15], kSine[15]);

    // Round two takes word (1 + 5k) mod 16 at step k: 1, 6, 11, 0, and so on.
    step<G, 5>(a, b, c, d, x[1], kSine[16]);
    step<G, 9>(d, a, b, c, x[6], kSine[17]);
    step<G, 14>(c, d, a, b, x[11], kSine[18]);
    step<G, 20>(b, c, d, a, x[0], kSine[19]);
    step<G, 5>(a, b, c, d, x[5], kSine[20]);
    step<G, 9>(d, a, b, c, x[10], kSine[21]);
    step<G, 14>(c, d, a, b, x[15], kSine[22]);
    step<G, 20>(b, c, d, a, x[4], kSine[23]);
    step<G, 5>(a, b, c, d, x[9], kSine[24]);
    step<G, 9>(d, a, b, c, x[14], kSine[25]);
    step<G, 14>(c, d, a, b, x[3], kSine[26]);
    step<G, 20>(b, c, d, a, x[8], kSine[27]);
    step<G, 5>(a, b, c, d, x[13], kSine[28]);
    step<G, 9>(d, a, b, c, x[2], kSine[29]);
    step<G, 14>(c, d, a, b, x[7], kSine[30]);
    step<G, 20>(b, c, d, a, x[12], kSine[31]);

    // Round three takes word (5 + 3k) mod 16: 5, 8, 11, 14, and so on.
    step<H, 4>(a, b, c, d, x[5], kSine[32]);
    step<H, 11>(d, a, b, c, x[8], kSine[33]);
    step<H, 16>(c, d, a, b, x[11], kSine[34]);
    step<H, 23>(b, c, d, a, x[14], kSine[35]);
    step<H, 4>(a, b, c, d, x[1], kSine[36]);
    step<H, 11>(d, a, b, c, x[4], kSine[37]);
    step<H, 16>(c, d, a, b, x[7], kSine[38]);
    step<H, 23>(b, c, d, a, x[10], kSine[39]);
    step<H, 4>(a, b, c, d, x[13], kSine[40]);
    step<H, 11>(d, a, b, c, x[0], kSine[41]);
    step<H, 16>(c, d, a, b, x[3], kSine[42]);
    step<H, 23>(b, c, d, a, x[6], kSine[43]);
    step<H, 4>(a, b, c, d, x[9], kSine[44]);
    step<H, 11>(d, a, b, c, x[12], kSine[45]);
    step<H, 16>(c, d, a, b, x[15], kSine[46]);
    step<H, 23>(b, c, d, a, x[2], kSine[47]);

    // Round four takes word 7k mod 16: 0, 7, 14, 5, and so on.
    step<I, 6>(a, b, c, d, x[0], kSine[48]);
    step<I, 10>(d, a, b, c, x[7], kSine[49]);
    step<I, 15>(c, d, a, b, x[14], kSine[50]);
    step<I, 21>(b, c, d, a, x[5], kSine[51]);
    step<I, 6>(a, b, c, d, x[12], kSine[52]);
    step<I, 10>(d, a, b, c, x[3], kSine[53]);
    step<I, 15>(c, d, a, b, x[10], kSine[54]);
    step<I, 21>(b, c, d, a, x[1], kSine[55]);
    step<I, 6>(a, b, c, d, x[8], kSine[56]);
    step<I, 10>(d, a, b, c, x[15], kSine[57]);
    step<I, 15>(c, d, a, b, x[6], kSine[58]);
    step<I, 21>(b, c, d, a, x[13], kSine[59]);
    step<I, 6>(a, b, c, d, x[4], kSine[60]);
    step<I, 10>(d, a, b, c, x[11], kSine[61]);
    step<I, 15>(c, d, a, b, x[2], kSine[62]);
    step<I, 21>(b, c, d, a, x[9], kSine[63]);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state_ = {a, b, c, d};
}

void Md5::update(const void* data, std::size_t size) {
  if (size == 0) return;  // data may be null
  auto p = static_cast<const std::uint8_t*>(data);
  // Must be read before `length_` grows. For example, with 70 bytes fed and 100 more, `used` is 6.
  // Then 58 bytes complete the block, the other 42 stay buffered, and `length_` becomes 170, with
  // 170 % 64 = 42.
  std::size_t used = length_ % 64;
  length_ += size;
  if (used != 0) {
    std::size_t take = std::min(size, 64 - used);
    std::memcpy(block_.data() + used, p, take);
    p += take;
    size -= take;
    // The waiting block is still not full, so everything given is buffered and no transform runs.
    if (used + take < 64) return;
    transform(block_.data(), 1);
  }
  // With fewer than 64 bytes left, `blocks` is 0 and `transform` only reloads and stores the
  // state.
  transform(p, size / 64);
  p += size / 64 * 64;
  size %= 64;
  if (size != 0) std::memcpy(block_.data(), p, size);
}

void Md5::update_utf16le(std::u16string_view text) {
  std::uint8_t bytes[256];
  while (!text.empty()) {
    // At most 128 units per pass, which fills the 256-byte buffer at two bytes each.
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
  // The 0x80 marker at index 0 is followed by zeros.
  std::uint8_t tail[72] = {0x80};
  // Pad to 56 bytes modulo 64, then the bit length, low byte first.
  std::size_t pad = (length_ % 64 < 56 ? 56 : 120) - length_ % 64;
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  // `last.update` also raises `last.length_`, which is why `bits` is taken first.
  last.update(tail, pad + 8);

  Digest out;
  // Each state word is written low byte first: output byte `i` is byte `i % 4` of word `i / 4`.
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
  // Each hexadecimal digit is ASCII, so widening it char by char gives the same characters in
  // UTF-16.
  return {hex.begin(), hex.end()};
}

}  // namespace esc

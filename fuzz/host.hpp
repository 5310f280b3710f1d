// What the fuzz targets share: the string forms laid out as a host lays them out, result
// buffers fenced by canary bytes, and the one way a target reports a finding.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "escriturador.h"

namespace fuzz {

// A finding: what broke, then a trap, so libFuzzer saves the input that led here.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "FINDING: %s", what);
  if (!detail.empty()) {
    std::fprintf(stderr, " [");
    for (unsigned char c : detail) {
      if (c >= 32 && c < 127 && c != '\\')
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02X", c);
    }
    std::fprintf(stderr, "]");
  }
  std::fprintf(stderr, "\n");
  __builtin_trap();
}

#define FUZZ_CHECK(cond, detail)                                         \
  do {                                                                   \
    if (!(cond)) ::fuzz::fail(__FILE__ ":" FUZZ_LINE ": " #cond, detail); \
  } while (0)
#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_LINE FUZZ_STR(__LINE__)

// A ShortString variable of the host: always its full 256 bytes, so that the length
// byte is the only thing that may lie about it.
struct Short {
  std::array<unsigned char, 256> bytes{};
  Short() = default;
  explicit Short(std::string_view s) { set(s); }
  void set(std::string_view s) {
    std::size_t n = s.size() > 255 ? 255 : s.size();
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes.data() + 1, s.data(), n);
  }
  ShortString* ptr() { return bytes.data(); }
  std::string str() const { return std::string(reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]); }
};

// A result buffer of `size` bytes (256 for a ShortString result) with canary bytes after
// it, on the heap so that AddressSanitizer fences it too.
class Fenced {
 public:
  static constexpr std::size_t kCanaries = 32;
  static constexpr unsigned char kCanary = 0xA5;

  explicit Fenced(std::size_t size, unsigned char fill = 0x5A)
      : size_(size), block_(static_cast<unsigned char*>(std::malloc(size + kCanaries))) {
    std::memset(block_, fill, size);
    std::memset(block_ + size, kCanary, kCanaries);
  }
  Fenced(const Fenced&) = delete;
  Fenced& operator=(const Fenced&) = delete;
  ~Fenced() { std::free(block_); }

  ShortString* ptr() { return block_; }
  std::size_t size() const { return size_; }
  std::string str() const { return std::string(reinterpret_cast<const char*>(block_ + 1), block_[0]); }
  // Traps when anything was written past the buffer.
  void check(const char* what) const {
    for (std::size_t i = 0; i < kCanaries; ++i)
      if (block_[size_ + i] != kCanary) fail("write past the result buffer", what);
  }

 private:
  std::size_t size_;
  unsigned char* block_;
};

// The header in front of a wide string's text.
struct WideHeader {
  std::uint16_t code_page;
  std::uint16_t element_size;
  std::int32_t ref_count;
  std::int32_t length;
};
static_assert(sizeof(WideHeader) == 12);

inline WideHeader wide_header(const WideChar* s) {
  WideHeader h;
  std::memcpy(&h, reinterpret_cast<const unsigned char*>(s) - sizeof h, sizeof h);
  return h;
}

inline std::u16string wide_text(const WideChar* s) {
  if (s == nullptr) return {};
  WideHeader h = wide_header(s);
  if (h.length <= 0) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(s), static_cast<std::size_t>(h.length));
}

// A wide string the library handed back: sound header, terminated, owned by us.
inline void check_wide_result(const WideChar* s, const char* what) {
  if (s == nullptr) return;
  WideHeader h = wide_header(s);
  if (h.ref_count != 1 || h.length <= 0 || h.element_size != 2 || h.code_page != 1200)
    fail("wide result with an unsound header", what);
  if (s[h.length] != 0) fail("wide result not terminated", what);
}

}  // namespace fuzz

#include "check/lines.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "format/ansi.hpp"

namespace esc {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

// The five bytes Windows-1252 leaves unassigned.
constexpr bool unassigned(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }
constexpr bool control(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The bytes that are not text in a Windows-1252 file.
constexpr std::array<bool, 256> kNotText = [] {
  std::array<bool, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = control(static_cast<unsigned char>(b)) || unassigned(static_cast<unsigned char>(b));
  return t;
}();

std::string hex_byte(unsigned char b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("\\x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

// Every byte is text. Eight bytes at a time, all of the line first: a line of plain
// ASCII letters, digits and signs passes with a few operations a word; a line with a
// control byte, a DEL or a byte past 0x7F is then looked at byte by byte.
bool all_text(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  // With x each byte's low seven bits, no sum below carries out of its byte: the high bit
  // of a byte of w | (x + 1) is set for a byte past 0x7F and for DEL, and that of x + 0x60
  // is clear for a byte below 0x20.
  const auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, sizeof w);
    return w;
  };
  const auto odd = [&](std::uint64_t w) { return ((w | ((w & ~kHigh) + kOnes)) | ~((w & ~kHigh) + kOnes * 0x60)) & kHigh; };
  std::uint64_t high = 0;      // any byte past 0x7E
  std::uint64_t low = kHigh;   // every byte from 0x20 on
  if (n >= 8) {
    const auto take = [&](std::uint64_t w) {
      const std::uint64_t x = w & ~kHigh;
      high |= w | (x + kOnes);
      low &= x + kOnes * 0x60;
    };
    for (std::size_t at = 0; at + 8 <= n; at += 8) take(word(at));
    if (n % 8 != 0) take(word(n - 8));
  } else {
    high = kHigh;
  }
  if ((high & kHigh) == 0 && (low & kHigh) == kHigh) return true;
  // Only the words with such a byte are looked at byte by byte (a letter with an accent
  // is text).
  const auto in_table = [&](std::size_t at, std::size_t size) {
    bool bad = false;
    for (std::size_t i = at; i < at + size; ++i) bad |= kNotText[static_cast<unsigned char>(p[i])];
    return !bad;
  };
  if (n < 8) return in_table(0, n);
  for (std::size_t at = 0; at + 8 <= n; at += 8)
    if (odd(word(at)) != 0 && !in_table(at, 8)) return false;
  return n % 8 == 0 || odd(word(n - 8)) == 0 || in_table(n - 8, 8);
}

std::size_t utf8_extra(unsigned char b) {
  return b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
}

}  // namespace

LineReader::LineReader(Source source) : source_(std::move(source)), buffer_(new char[kBufferBytes]) {}

LineReader LineReader::of_memory(std::string_view bytes) {
  return LineReader([bytes](char* buffer, std::size_t size) mutable -> long {
    std::size_t n = std::min(size, bytes.size());
    if (n > 0) std::memcpy(buffer, bytes.data(), n);
    bytes.remove_prefix(n);
    return static_cast<long>(n);
  });
}

bool LineReader::fill() {
  at_ = 0;
  size_ = 0;
  if (!source_) return false;
  long n = source_(buffer_.get(), kBufferBytes);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  size_ = static_cast<std::size_t>(n);
  return size_ > 0;
}

bool LineReader::next(FileLine& line) {
  line.text.clear();
  line.length = 0;
  line.nul = false;
  line.ended = false;
  line.crlf = false;
  line.cut = false;
  line.endless = false;
  if (stopped_ || failed_) return false;
  bool any = false;
  bool last_cr = false;  // the last byte taken was a CR (seen even past kKeptBytes)
  for (;;) {
    if (at_ == size_ && !fill()) break;
    any = true;
    const char* start = buffer_.get() + at_;
    const char* end = buffer_.get() + size_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
    const char* stop = newline != nullptr ? newline : end;
    std::size_t n = static_cast<std::size_t>(stop - start);
    if (line.text.size() < kKeptBytes) line.text.append(start, std::min(n, kKeptBytes - line.text.size()));
    if (!line.nul && std::memchr(start, '\0', n) != nullptr) line.nul = true;
    if (n > 0) last_cr = start[n - 1] == '\r';
    line.length += n;
    at_ += n;
    offset_ += n;
    if (newline != nullptr) {
      ++at_;
      ++offset_;
      line.ended = true;
      break;
    }
    if (line.length > kMostSkipped) {
      // A device or a binary that never ends a line: what was read is the last line.
      line.endless = true;
      stopped_ = true;
      break;
    }
  }
  if (!any) return false;
  // CR LF: the CR belongs to the line break.
  if (line.ended && last_cr) {
    line.crlf = true;
    --line.length;
    if (line.text.size() > line.length) line.text.pop_back();
  }
  line.cut = line.length > kKeptBytes;
  if (line.cut && ++long_lines_ >= kMostLongLines) stopped_ = true;
  line.number = ++number_;
  return true;
}


Decoded decode_line(std::string_view bytes, bool utf8) {
  Decoded d;
  decode_line(bytes, utf8, d);
  return d;
}

void decode_line(std::string_view bytes, bool utf8, Decoded& d) {
  d.text.clear();
  d.problem.clear();
  d.column = 0;
  if (utf8) {
    // Column by character, as an editor counts it.
    std::size_t column = 1;
    for (std::size_t i = 0; i < bytes.size(); ++column) {
      auto b = static_cast<unsigned char>(bytes[i]);
      std::size_t extra = utf8_extra(b);
      std::string_view one = bytes.substr(i, extra + 1);
      std::string ansi;
      if (extra > 3 || !is_utf8(one)) {
        d.problem = "o byte " + hex_byte(b) + " não é UTF-8 válido (um arquivo em Windows-1252 se lê sem --utf8)";
      } else if (ansi = extra == 0 ? std::string(one) : Utf8ToAnsi(one); ansi == "?" && one != "?") {
        d.problem = "o caractere \"" + std::string(one) + "\" não existe em Windows-1252";
      } else if (control(static_cast<unsigned char>(ansi[0]))) {
        d.problem = "o byte " + hex_byte(static_cast<unsigned char>(ansi[0])) + " é um caractere de controle, não texto";
      }
      if (!d.problem.empty()) {
        d.column = column;
        d.text = Utf8ToAnsi(bytes);
        return;
      }
      d.text += ansi;
      i += extra + 1;
    }
    return;
  }
  d.text.assign(bytes);
  text_fault(bytes, d);
}

void text_fault(std::string_view bytes, Decoded& d) {
  d.problem.clear();
  d.column = 0;
  if (all_text(bytes)) return;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (kNotText[b]) {
      d.problem = "o byte " + hex_byte(b) +
                  (control(b) ? " é um caractere de controle, não texto" : " não é um caractere de Windows-1252");
      d.column = i + 1;
      return;
    }
  }
}

std::string visible(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) {
    auto b = static_cast<unsigned char>(c);
    if (control(b) || unassigned(b)) out += hex_byte(b);
    else if (c == '"' || c == '\\') out.append(1, '\\').push_back(c);
    else out += b < 0x80 ? std::string(1, c) : AnsiToUtf8(std::string_view(&c, 1));
  }
  return out;
}

std::string as_utf8(std::string_view text) { return is_utf8(text) ? std::string(text) : AnsiToUtf8(text); }

}  // namespace esc

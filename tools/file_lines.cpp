#include "file_lines.hpp"

#include <algorithm>
#include <cstring>

#include "format/ansi.hpp"

namespace escriturador {

namespace {

// The five bytes Windows-1252 leaves unassigned.
bool unassigned(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }
bool control(unsigned char b) { return b < 0x20 || b == 0x7F; }

std::string hex_byte(unsigned char b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("\\x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

}  // namespace

FileLines::~FileLines() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileLines::fill() {
  if (file_ == nullptr) return false;
  size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  at_ = 0;
  if (size_ == 0 && std::ferror(file_)) failed_ = true;
  return size_ > 0;
}

bool FileLines::next(FileLine& line) {
  line.text.clear();
  line.length = 0;
  line.nul = false;
  line.ended = false;
  bool any = false;
  for (;;) {
    if (at_ == size_ && !fill()) break;
    any = true;
    const char* start = buffer_ + at_;
    const char* end = buffer_ + size_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
    const char* stop = newline != nullptr ? newline : end;
    std::size_t n = static_cast<std::size_t>(stop - start);
    if (line.text.size() < kKeptBytes) line.text.append(start, std::min(n, kKeptBytes - line.text.size()));
    if (!line.nul && std::memchr(start, '\0', n) != nullptr) line.nul = true;
    line.length += n;
    at_ += n;
    offset_ += n;
    if (newline != nullptr) {
      ++at_;
      ++offset_;
      line.ended = true;
      break;
    }
  }
  if (!any) return false;
  // CR LF: the CR belongs to the line break.
  if (line.ended && line.length > 0 && line.length <= kKeptBytes && line.text.back() == '\r') {
    line.text.pop_back();
    --line.length;
  } else if (line.ended && line.length > kKeptBytes) {
    --line.length;  // counted as the line's, but it cannot be seen any more: assume CR LF
  }
  line.number = ++number_;
  return true;
}

Decoded decode_line(std::string_view bytes, bool utf8) {
  Decoded d;
  if (utf8) {
    // Column by character, as an editor counts it.
    std::size_t column = 1;
    for (std::size_t i = 0; i < bytes.size(); ++column) {
      auto b = static_cast<unsigned char>(bytes[i]);
      std::size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
      std::string_view one = bytes.substr(i, extra + 1);
      if (extra > 3 || !is_utf8(one)) {
        d.problem = "o byte " + hex_byte(b) + " não é UTF-8 válido (um arquivo em Windows-1252 se lê sem --utf8)";
        d.column = column;
        d.text = esc::Utf8ToAnsi(bytes);
        return d;
      }
      std::string ansi = esc::Utf8ToAnsi(one);
      if (ansi == "?" && one != "?") {
        d.problem = "o caractere \"" + std::string(one) + "\" não existe em Windows-1252";
        d.column = column;
        d.text = esc::Utf8ToAnsi(bytes);
        return d;
      }
      if (control(static_cast<unsigned char>(ansi[0]))) {
        d.problem = "o byte " + hex_byte(static_cast<unsigned char>(ansi[0])) + " é um caractere de controle, não texto";
        d.column = column;
        d.text = esc::Utf8ToAnsi(bytes);
        return d;
      }
      d.text += ansi;
      i += extra + 1;
    }
    return d;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (control(b) || unassigned(b)) {
      d.problem = "o byte " + hex_byte(b) +
                  (control(b) ? " é um caractere de controle, não texto" : " não é um caractere de Windows-1252");
      d.column = i + 1;
      d.text = std::string(bytes);
      return d;
    }
  }
  d.text = std::string(bytes);
  return d;
}

std::string visible(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) {
    auto b = static_cast<unsigned char>(c);
    if (control(b) || unassigned(b)) out += hex_byte(b);
    else if (c == '"' || c == '\\') out.append(1, '\\').push_back(c);
    else out += b < 0x80 ? std::string(1, c) : esc::AnsiToUtf8(std::string_view(&c, 1));
  }
  return out;
}

std::string as_utf8(std::string_view text) { return is_utf8(text) ? std::string(text) : esc::AnsiToUtf8(text); }

}  // namespace escriturador

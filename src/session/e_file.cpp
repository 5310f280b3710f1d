#include "session/e_file.hpp"

#include <algorithm>
#include <cstdint>

#include "format/ansi.hpp"

namespace esc {

namespace {

// Windows-1252 maps the bytes 0-32 to themselves and nothing else below 33, so a
// byte is a blank exactly when its UTF-16 character is.
constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

void update_ansi(Md5& md5, std::string_view s) {
  std::uint8_t bytes[512];
  while (!s.empty()) {
    std::size_t n = std::min(s.size(), sizeof bytes / 2);
    for (std::size_t i = 0; i < n; ++i) {
      char16_t u = ansi_to_utf16(static_cast<unsigned char>(s[i]));
      bytes[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    md5.update(bytes, 2 * n);
    s.remove_prefix(n);
  }
}

constexpr std::uint8_t kLineBreak[] = {'\r', 0, '\n', 0};

}  // namespace

// Trailing blanks go into running_ only; they reach committed_ when something other
// than a blank follows them, which is when running_ is copied over it.
void EFile::append(std::string_view line) {
  ++lines_;
  auto first = std::find_if_not(line.begin(), line.end(), is_blank);
  if (first == line.end()) {
    if (started_) {
      running_.update(kLineBreak, sizeof kLineBreak);
      update_ansi(running_, line);
    }
    return;
  }
  // Offsets rather than iterators: a string_view made from an iterator pair is not in
  // every standard library yet (Emscripten's libc++).
  const auto begin = static_cast<std::size_t>(first - line.begin());
  const auto end =
      static_cast<std::size_t>(std::find_if_not(line.rbegin(), line.rend(), is_blank).base() - line.begin());
  if (started_) {
    running_.update(kLineBreak, sizeof kLineBreak);
    update_ansi(running_, line.substr(0, end));
  } else {
    update_ansi(running_, line.substr(begin, end - begin));
    started_ = true;
  }
  committed_ = running_;
  update_ansi(running_, line.substr(end));
}

std::string EFile::digest_hex() const { return committed_.finish_hex(); }

}  // namespace esc

// The lines of a SINTEGRA or fiscal-printer electronic file, read in constant memory
// whatever the file holds: a line longer than any record keeps only its beginning, and
// its whole length is told; CR LF and LF both end a line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "input/input.hpp"

namespace escriturador {

struct FileLine {
  std::string text;          // without its line break; at most kKeptBytes bytes
  std::size_t length = 0;    // of the whole line, line break not counted
  std::size_t number = 0;    // 1-based
  bool ended = true;         // false: the file ends without a line break
  bool nul = false;          // a NUL byte somewhere in the line
};

class FileLines {
 public:
  // Longer than any record line by far.
  static constexpr std::size_t kKeptBytes = 4096;

  // Takes ownership of `file` (closed at the end).
  explicit FileLines(std::FILE* file) : file_(file) {}
  ~FileLines();
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  // The next line, or nothing at the end of the file (or on a read error: see failed()).
  bool next(FileLine& line);
  bool failed() const { return failed_; }
  // Bytes read so far.
  std::size_t offset() const { return offset_; }

 private:
  bool fill();

  std::FILE* file_;
  char buffer_[1 << 16];
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::size_t number_ = 0;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

// Windows-1252 bytes of a line given in UTF-8, or the reason it cannot be; for a
// Windows-1252 line, why it is not text (a control character, an unassigned byte),
// with the 1-based column of the first fault.
struct Decoded {
  std::string text;
  std::string problem;  // UTF-8; empty when the line is text
  std::size_t column = 0;
};
Decoded decode_line(std::string_view bytes, bool utf8);

// A value from the file shown in UTF-8, control and unassigned bytes as \xNN.
std::string visible(std::string_view ansi);

// Text in UTF-8 as it is when valid, else read as Windows-1252.
std::string as_utf8(std::string_view text);

// is_utf8 comes with the input's reading (input/input.hpp).

}  // namespace escriturador

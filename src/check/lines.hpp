// The lines of a SINTEGRA or fiscal-printer electronic file, read in bounded memory and
// time whatever the bytes are: a line longer than any record keeps only its beginning,
// and a source that is not a file of lines (a device that never ends a line, a binary)
// stops the reading after a few such lines. CR LF and LF both end a line; which one did
// is told, as the Convênio asks for CR LF.
//
// The reader pulls bytes from a function, so the same code reads a file, a pipe or a
// buffer already in memory (the browser build has no file system).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "format/ansi.hpp"

namespace esc {

struct FileLine {
  std::string text;          // without its line break; at most LineReader::kKeptBytes bytes
  std::size_t length = 0;    // of the whole line as far as it was read, line break not counted
  std::size_t number = 0;    // 1-based
  bool ended = true;         // false: the file ends without a line break
  bool crlf = true;          // ended by CR LF (false: by LF alone, or not ended)
  bool nul = false;          // a NUL byte somewhere in the line
  bool cut = false;          // longer than kKeptBytes: text holds its beginning only
  bool endless = false;      // read past kMostSkipped without an end: the reading stops here
};

class LineReader {
 public:
  // Fills `buffer` with up to `size` bytes; returns how many, 0 at the end, -1 on error.
  using Source = std::function<long(char* buffer, std::size_t size)>;

  // The longest record line is the fiscal printers' EAD with its signature (259
  // characters); anything past this is not a record of either file.
  static constexpr std::size_t kKeptBytes = 4096;
  // Over-long lines read before the reading stops: a file of records has none.
  static constexpr std::size_t kMostLongLines = 3;
  // Bytes of one line read to find its end before the reading gives up on it.
  static constexpr std::size_t kMostSkipped = std::size_t{16} << 20;

  explicit LineReader(Source source);
  // Reads `bytes`, which must outlive the reader.
  static LineReader of_memory(std::string_view bytes);

  // The next line, or false at the end (of the bytes, or of the reading: see failed()
  // and stopped()).
  bool next(FileLine& line);
  bool failed() const { return failed_; }
  // The reading stopped before the end: too many over-long lines, or one without end.
  bool stopped() const { return stopped_; }
  // Bytes read so far.
  std::size_t offset() const { return offset_; }

 private:
  bool fill();

  Source source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::size_t number_ = 0;
  std::size_t offset_ = 0;
  std::size_t long_lines_ = 0;
  bool failed_ = false;
  bool stopped_ = false;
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
// The same into `out`, whose storage serves again line after line.
void decode_line(std::string_view bytes, bool utf8, Decoded& out);
// Only why a Windows-1252 line is not text, into `out.problem` and `out.column`: its
// bytes are the text as they stand, so `out.text` is not touched.
void text_fault(std::string_view ansi, Decoded& out);

// A value from the file shown in UTF-8, control and unassigned bytes as \xNN.
std::string visible(std::string_view ansi);

// Text in UTF-8 as it is when valid, else read as Windows-1252.
std::string as_utf8(std::string_view text);


}  // namespace esc

// The program's reading of a file's lines: the core's line reader over a stdio file.
#pragma once

#include <cstdio>

#include "check/lines.hpp"

namespace escriturador {

using esc::as_utf8;
using esc::Decoded;
using esc::decode_line;
using esc::FileLine;
using esc::is_utf8;
using esc::visible;

class FileLines : public esc::LineReader {
 public:
  // Takes ownership of `file` (closed at the end).
  explicit FileLines(std::FILE* file);
  ~FileLines();
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

 private:
  std::FILE* file_;
};

}  // namespace escriturador

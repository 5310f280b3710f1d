// The E-record line list of the fiscal-printer file, kept as a running MD5 digest of
// its digest text so that a file of millions of lines closes in constant memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/md5.hpp"

namespace esc {

class EFile {
 public:
  // Appends one accepted E line (Windows-1252 bytes).
  void append(std::string_view line);
  // Upper-case hexadecimal MD5 (32 digits) of the lines joined by CR LF, trimmed of
  // blanks at both ends and taken as UTF-16LE; the list itself is not changed.
  std::string digest_hex() const;
  std::size_t lines() const { return lines_; }

 private:
  std::size_t lines_ = 0;
  // Set by the first character above 32; what came before it is trimmed away.
  bool started_ = false;
  // Everything from the first such character on, trailing blanks included.
  Md5 running_;
  // The same up to the last character above 32: the trimmed text so far.
  Md5 committed_;
};

}  // namespace esc

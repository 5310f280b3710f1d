/*
 * Reads lines from an owned stdio file through the core's line reader, closing the file when
 * destroyed.
 */
#include "file_lines.hpp"

namespace escriturador {

FileLines::FileLines(std::FILE* file)
    : esc::LineReader([file](char* buffer, std::size_t size) -> long {
        std::size_t n = std::fread(buffer, 1, size, file);
        // An empty read with the error flag set gives -1; otherwise the byte count, which is 0 at
        // end of file.
        return n == 0 && std::ferror(file) ? -1 : static_cast<long>(n);
      }),
      file_(file) {}

FileLines::~FileLines() {
  if (file_ != nullptr) std::fclose(file_);
}

}  // namespace escriturador

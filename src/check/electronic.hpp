// The fiscal printers' electronic file: E00 opens it, the EAD line closes it with the
// digest of the lines before; a file of Ato COTEPE/ICMS 17/04 is recognised and said to
// be checked in part.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/file.hpp"
#include "session/e_file.hpp"

namespace esc::checking {

class Electronic {
 public:
  explicit Electronic(FileState& file);
  // Each E record line of an electronic file, in the order of the file.
  void opening(std::size_t n, std::string_view type, std::string_view record);
  // An E line placed by its layout, of any length: part of the digest.
  void append(std::string_view text) { e_file_.append(text); }
  // A record of the Ato COTEPE/ICMS 17/04 file the library has no layout of, by its type
  // as it stands; the name it is tallied under (printable UTF-8).
  const std::string& unchecked(std::size_t n, std::string_view type);
  // Record E01 of an Ato COTEPE/ICMS 17/04 file.
  void command(const Placed& line);
  // The EAD line.
  void digest(std::size_t n, std::string_view text);
  // A line after the closing EAD.
  void after_closing(std::size_t n);
  void finish();

 private:
  FileState& file_;
  std::size_t head_line_ = 0;  // E00
  EFile e_file_;
  // Ato COTEPE/ICMS 17/04 records not checked: the type as it stands, as shown, and count.
  struct Unchecked {
    std::string type;
    std::string name;
    std::size_t count;
  };
  std::vector<Unchecked> unchecked_;
  std::size_t first_unchecked_ = 0;
};

}  // namespace esc::checking

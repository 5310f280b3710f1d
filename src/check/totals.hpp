// Record 90: it closes the SINTEGRA file and gives, for each record type, the number of
// lines the file has of it, and the total of lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Totals {
 public:
  explicit Totals(FileState& file);
  // A placed SINTEGRA record line, counted by its type.
  void count(const Layout& layout, bool head);
  // A line 90 (read as it stands: its entries are the rule's to read).
  void line(std::size_t n, std::string_view text);
  // A line after the closing line 90.
  void after_closing(std::size_t n);
  void finish();

 private:
  FileState& file_;
  std::array<std::size_t, 100> by_type_{};  // lines by their two-digit type
  // What count() read of the layout of the line before.
  const Layout* last_layout_ = nullptr;
  std::size_t last_type_ = 0;
  bool last_counted_ = false;
  std::array<std::int32_t, static_cast<std::size_t>(Counter::kCount)> counters_{};
  std::vector<std::pair<std::size_t, std::string>> lines_;
};

}  // namespace esc::checking

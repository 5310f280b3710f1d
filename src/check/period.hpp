// Record 10 and the period: records 10 and 11 open the file, record 10 gives the
// declarant and a whole month, and a state's own records belong to a file of that state.
#pragma once

#include <string_view>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Period {
 public:
  explicit Period(FileState& file);

  // Each SINTEGRA record line, in the order of the file: records 10 and 11 first, once each.
  void opening(std::size_t n, std::string_view type, std::string_view record);
  // Record 10 of the right length: its UF and taxpayer, which the other rules compare with.
  void declarant(const Placed& line);
  // Record 10's own rules; `explained` marks the fields already out of their form.
  void head(const Placed& line, std::span<const char> explained);
  // A SINTEGRA record line of the right length.
  void state(const Placed& line);
  void finish();

 private:
  FileState& file_;
  std::size_t head_line_ = 0;    // record 10
  std::size_t second_line_ = 0;  // record 11
  std::vector<std::string_view> states_;  // the state each layout is of, by layout index
};

}  // namespace esc::checking

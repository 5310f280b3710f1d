// Pieces of expected Paraíba lines, written as the formats write them.
#pragma once

#include <string>

#include "fixture.hpp"

namespace esc::testing::paraiba {

// Text: left-aligned, filled with spaces.
inline std::string text(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}
// Number: the digits right-aligned, filled with zeros.
inline std::string digits(const std::string& s, std::size_t width) {
  return std::string(width - s.size(), '0') + s;
}
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct LineCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string expected;  // the line, or a message in UTF-8
};
inline void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
inline std::string case_name(const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; }

}  // namespace esc::testing::paraiba

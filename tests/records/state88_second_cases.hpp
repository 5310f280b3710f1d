// Tables of refused type-88 lines: each row names its layout, its arguments and the whole
// message it must answer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fixture.hpp"

namespace esc::testing {

struct Refusal {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string message;  // UTF-8
};

// Parameterised tests show the row by its name.
inline void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedLine : public RecordTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  // The message in full, and nothing counted.
  void expect_refused() {
    const Refusal& r = GetParam();
    Built b = run(*r.layout, r.args);
    EXPECT_FALSE(b.accepted);
    EXPECT_EQ(b.text, ansi(r.message));
    EXPECT_EQ(s.count(Counter::R88), 0);
  }
};

inline std::string spaces(std::size_t n) { return std::string(n, ' '); }
inline std::string zeros(std::size_t n) { return std::string(n, '0'); }

}  // namespace esc::testing

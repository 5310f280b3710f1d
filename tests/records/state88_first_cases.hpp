// Message cases of the type-88 records: a layout, its arguments and the whole message
// expected, run after a record 10 of January 2013. A refused line counts nothing.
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

// Parameterised tests show the case by its name.
inline void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refusals : public RecordTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  void expect_refused() {
    open_period();
    const Refusal& c = GetParam();
    Built b = run(*c.layout, c.args);
    EXPECT_FALSE(b.accepted);
    EXPECT_EQ(b.text, ansi(c.message));
    EXPECT_EQ(s.count(Counter::R88), 0);
  }
};

inline std::string refusal_name(const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; }

}  // namespace esc::testing

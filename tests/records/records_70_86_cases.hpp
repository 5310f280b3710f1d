// Message cases of records 70 to 86: a layout, its arguments and the whole message it
// answers, run in a session whose record 10 opened January 2013.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixture.hpp"

namespace esc::testing {

struct RecordMessage {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string message;  // UTF-8
};

// Parameterised tests show the case by its name.
inline void PrintTo(const RecordMessage& c, std::ostream* os) { *os << c.name; }

class RecordMessageTest : public RecordTest, public ::testing::WithParamInterface<RecordMessage> {
 protected:
  // The message in full, and nothing counted.
  void expect_message() {
    open_period();
    const RecordMessage& c = GetParam();
    Built b = run(*c.layout, c.args);
    EXPECT_FALSE(b.accepted);
    EXPECT_EQ(b.text, ansi(c.message));
    EXPECT_EQ(s.count(c.layout->counter), 0);
  }
};

inline std::string message_case_name(const ::testing::TestParamInfo<RecordMessage>& info) {
  return info.param.name;
}

// The end of a period message for `date` (AAAAMMDD) against January 2013.
inline std::string outside_january(const std::string& date) {
  return " :: A Data está fora do período indicado no Registro10 :: Data: " + date +
         " Período: de 01/01/2013 até 31/01/2013";
}

}  // namespace esc::testing

// The fiscal printers' days: one record 60M per day and printer, its details (60A, 60D,
// 60I) after it, its operation counters and its gross sales, the totaliser codes.
#pragma once

#include <cstdint>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Printers {
 public:
  explicit Printers(FileState& file);
  void line(const Placed& line);
  void late(const Pending& p);
  void finish();

  struct Roles {
    enum class Type : std::uint8_t { None, Master, Detail } type = Type::None;
    bool a = false;        // record 60A, whose amounts sum up to the day's gross sales
    std::uint8_t data = 0, serie = 0, first = 0, last = 0, gross = 0, amount = 0;
    std::uint8_t totaliser = 0;  // the number of fields where the record has none
  };
  struct Day {
    Key<28> key;  // date and serial number
    std::uint32_t line;
    std::uint64_t gross;   // venda bruta, in centavos
    std::uint64_t summed;  // of its 60A lines
    bool detailed;
  };

 private:
  struct HashDay {
    std::uint64_t operator()(const Day& d) const { return d.key.hash(); }
  };
  Day* find(const Key<28>& key);

  FileState& file_;
  std::vector<Roles> roles_;
  Index<Day, HashDay> days_;
};

}  // namespace esc::checking

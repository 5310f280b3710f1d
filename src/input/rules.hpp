// What a host asks of its input before the library sees it: how each field is typed
// (read from the record's field table, the one the library formats with), the order of
// the records in the file, and suggestions for mistyped names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "escriturador.hpp"
#include "records/engine.hpp"

namespace escriturador {

// Reading a typed field (read_field, field_of) is the C++ API's, shared with every host.
using escriturador::Field;

// The form of a field in words, for `campos` (UTF-8).
std::string describe_form(const esc::Field& f);

// The sorting rank of a record type in its file ("50", "60R", "E14"), as OrderRules
// judges it: ascending type, 60R after the 60M group, 61R after 61.
int order_rank(std::string_view record);

// A line out of its place in the file: its number, its record and why (UTF-8).
struct Misplaced {
  std::size_t line = 0;
  std::string record;
  std::string text;
};

// The order of the records in a file. Records 10 and 11 open a SINTEGRA file, in that
// order and once each; the others follow in ascending type, any order within a type.
// The 60M lines and the 60A, 60D and 60I lines that detail them are one group, which
// the monthly 60R lines follow; 61R follows 61; the states' 88 lines are one type. An
// electronic file starts with E00, the others ascending.
//
// The ascending order is judged a line late, so that the one line gone ahead of its
// place is named rather than each correct line after it: in 10, 11, 54, 50, 50 the 54
// is out of place, and the 50s are judged against the 11.
class OrderRules {
 public:
  // Takes the next record of the input at `line`; answers the line out of place, if
  // any: this one, or the line before it when this one shows that it went ahead of
  // its place. A line refused for its place does not move the order on.
  std::optional<Misplaced> next(std::string_view record, std::size_t line);
  // What is missing at the end of the input, if anything.
  std::optional<std::string> at_end() const;

 private:
  struct Placed {
    std::size_t line = 0;
    int rank = -1;
    std::string record;
  };
  std::optional<Misplaced> ascending(std::string_view record, std::size_t line);
  // A line of the type of the one in place before it, which is in place too.
  std::optional<Misplaced> another(std::size_t line);

  std::size_t records_ = 0;    // records taken, in place or not
  bool ecf_ = false;           // the first record was an E record
  std::size_t head_line_ = 0;  // the line of record 10 or E00
  std::size_t line_11_ = 0;
  bool missing_11_ = false;    // said already
  bool seen_60m_ = false;
  Placed previous_;            // the last record in place
  int highest_ = -1;           // the highest rank before it
  Placed highest_at_;          // where that rank began
};

// The candidate closest to `typed` by edit distance (case ignored), when close enough
// to be a slip of the hand; empty otherwise.
template <class Names>
std::string closest(std::string_view typed, const Names& names);

std::size_t edit_distance(std::string_view a, std::string_view b);

template <class Names>
std::string closest(std::string_view typed, const Names& names) {
  std::string best;
  std::size_t best_distance = typed.size() <= 3 ? 2 : 3;  // below this
  for (std::string_view name : names) {
    std::size_t d = edit_distance(typed, name);
    if (d < best_distance) {
      best_distance = d;
      best = std::string(name);
    }
  }
  return best;
}

}  // namespace escriturador

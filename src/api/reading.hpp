// The two ways read_field takes a typed value, apart for the test that holds them to
// one answer: `quick` settles the common well-formed values (8.460,00; 31/01/2013;
// 1234; PADARIA) with no string built piece by piece, `careful` reads anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "escriturador.hpp"

namespace escriturador::reading {

// The value of `typed` when it is a common well-formed one, taken with no problem and
// no warning: a view of `typed` itself where the value is what was typed, else of the
// start of `value`, which holds it. Nothing otherwise, and `value` is left as it was.
std::optional<std::string_view> quick(const Field& f, std::string_view typed, std::string& value);
// The whole reading, every message included, into a `r` that comes in empty.
void careful(const Field& f, std::string_view typed, Reading& r);
// read_field, with the value as a view of `typed` (where it is what was typed) or of
// the start of `r.value`: a line's fields are read without copying those that go as typed.
std::string_view read(const Field& f, std::string_view typed, Reading& r);
// How `quick` goes about a field, worked out from its row once for the many lines of
// its record: None for no field at all, Careful for one that `quick` leaves alone.
enum class Way : std::uint8_t { None, Careful, Amount, Digits, Date, Text, InscEst, AsTyped };
Way way_of(const Field* f);
// A line's fields read in place, `values[i]` as `fields[i]` says, read the way
// `ways[i]` (way_of(fields[i])) says (a null field leaves its value as it is), into
// `readings[i]`, from `from` on until one has a problem or a warning: its index, or
// fields.size() when none has. Each reading comes in with no problem and no warning:
// a caller clears those it is given once it has taken them.
std::size_t read_fields(std::span<const Field* const> fields, std::span<const Way> ways,
                        std::span<std::string_view> values, std::span<Reading> readings, std::size_t from);

}  // namespace escriturador::reading

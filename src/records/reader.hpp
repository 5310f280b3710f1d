// Reading a finished line back through the layout that wrote it: which builder wrote a
// line, where each field stands in it, and the argument each field came from. The same
// field table serves both directions, so a line read back and built again gives the
// line itself whenever every field is in its form.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/catalog.hpp"
#include "records/engine.hpp"

namespace esc {

// The builder that wrote `line` (Windows-1252 bytes, no line break), or null with the
// candidates in `candidates`. The type literal is matched longest first; where builders
// share it (two states' forms of one record), the line's length decides, then the state
// `uf` of record 10: the builder named for that state (Registro8801_PB for PB), else the
// one named for no state. Null with no candidates: no type literal starts the line.
const NamedLayout* place_line(std::string_view line, std::string_view uf,
                              std::vector<const NamedLayout*>& candidates);

// The state a builder is named for ("PB" for Registro8801_PB), or empty.
std::string_view builder_state(std::string_view builder);

// 1-based column of the field at `index` of the layout's field table.
std::size_t field_column(const Layout& layout, std::size_t index);
// The field of argument `arg` and its index in the table; null when none.
const Field* field_of_argument(const Layout& layout, std::size_t arg, std::size_t* index = nullptr);

// The arguments that give the line's fields (argument 1 first): texts without their
// right-hand filling, numbers as their digits stand, dates AAAAMMDD back to ddmmaaaa, a
// CPF held in a 14-digit CNPJ field as its eleven digits. A short line gives what it
// holds. Fields out of their form are passed on as they stand, so that building them
// again shows the difference.
std::vector<std::string> read_arguments(const Layout& layout, std::string_view line);

// The same as views, with no copy: `fields` are the texts of the line's fields (by the
// layout's field table), `args` gets one view per argument, and `dates` holds 8 bytes a
// field, where a date's digits are turned back.
void argument_views(const Layout& layout, std::span<const std::string_view> fields, std::span<std::string_view> args,
                    std::span<char> dates);

// The line the layout writes from formatted fields (as format_fields gives them).
std::string compose_line(const Layout& layout, std::span<const std::string> formatted);

// Indexes (in the field table) of the fields where two lines of the layout differ, and
// of the type literal as index `layout.fields.size()` when that differs.
std::vector<std::size_t> differing_fields(const Layout& layout, std::string_view read,
                                          std::string_view written);

// The text of a field in the line as it stands (empty past a short line's end).
std::string_view field_text(const Layout& layout, std::size_t index, std::string_view line);

}  // namespace esc

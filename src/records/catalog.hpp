// The layouts by the name of their builder, for hosts built with the core that read the
// field tables themselves (the command-line program reads amounts and explains records
// with them): the same table that formats a field tells how it is typed.
#pragma once

#include <span>
#include <string_view>

#include "records/engine.hpp"

namespace esc {

struct NamedLayout {
  std::string_view builder;  // "Registro50"
  const Layout* layout;
};

// Every record builder of the export list, in the list's order.
std::span<const NamedLayout> all_layouts();
// The layout of the builder `builder` ("Registro50"), or null.
const Layout* find_layout(std::string_view builder);

}  // namespace esc

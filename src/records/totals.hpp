// Record 90: the totals lines that close the SINTEGRA file, rebuilt from the session's
// counters on every call.
#pragma once

#include <cstdint>

#include "records/engine.hpp"

namespace esc {

// The totals line of the given index (0-based), or a message.
Built Registro90(Session& s, std::int32_t index);

}  // namespace esc

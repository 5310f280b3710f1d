// Every record layout of the library, one per record builder of the export list.
#pragma once

#include "records/engine.hpp"

namespace esc::layouts {

#define ESC_RECORD(name, n, params) extern const Layout name;
#define ESC_RECORD_WIDE(name, n, params) extern const Layout name;
#include "escriturador_exports.inc"

}  // namespace esc::layouts

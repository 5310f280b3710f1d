// Findings as JSON, as `validar --json` writes them: one way for every host that prints
// them, so that what the checker says is valid JSON whatever the file held.
#pragma once

#include <string>
#include <string_view>

#include "check/check.hpp"

namespace esc {

// `text` as a JSON string, quotes included. Text that is not UTF-8 (it never is, from
// the checker) is read as Windows-1252 rather than written as it stands.
std::string json_string(std::string_view text);

// One finding as a JSON object: arquivo, linha, coluna, registro, campo, mensagem,
// regra, severidade. `file` is the file's name in UTF-8.
std::string finding_json(std::string_view file, const Finding& f);

}  // namespace esc

// The rules a file is judged by: one row per rule, with the id its findings carry, the
// records it concerns, whether breaking it gets the file rejected (erro) or is worth a
// look (aviso), what it asks and where it comes from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace esc {

enum class Severity : std::uint8_t { Erro, Aviso };

std::string_view severity_name(Severity s);  // "erro", "aviso"

struct Rule {
  std::string_view id;       // "R54-50", printed as [R54-50]
  std::string_view records;  // "50, 54"
  Severity severity;
  std::string_view text;     // what the rule asks (UTF-8)
  std::string_view source;   // where it comes from (UTF-8)
};

// Every rule, in the order `validar --regras` prints them.
std::span<const Rule> all_rules();
// The rule `id`; every id the checker uses is in the table (each rule has a test case).
const Rule& rule(std::string_view id);

}  // namespace esc

// What Paraíba's type-88 records share: the state registration tested as a Paraíba number
// whatever else the line holds, the GIM type, the e-mail address, and the fields of the
// state's own layout that the library neither names in a message nor checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/checks.hpp"
#include "validate/identifiers.hpp"

namespace esc::paraiba {

inline constexpr std::string_view kParaiba = "PB";

// The registration, formatted as nine digits, is a valid Paraíba number. "ISENTO" has no
// digits and reaches the check as nine zeros, which Paraíba's rule refuses.
constexpr Check paraiba_ie(std::string_view text, std::uint8_t field) {
  return {.text = text, .test = checks::insc_est, .field = field, .state = kParaiba};
}

// GIM (Guia de Informação Mensal) type: N or S, capitals only.
constexpr Check gim_type(std::string_view text, std::uint8_t field) {
  return {.text = text, .test = checks::one_of, .field = field, .word = "NS"};
}

constexpr Check email(std::string_view text, std::uint8_t field) {
  return {.text = text, .test = checks::valid<Verifica_EMail>, .field = field};
}

// A field of Paraíba's own layout that the library neither names nor checks. The
// Convênio ICMS 57/95 does not cover these records, so whether a numeric one holds an
// amount, a count or a code, and with how many decimals, stays open.
constexpr Field number(std::uint8_t arg, std::string_view name, std::uint8_t width) {
  return amount(arg, name, width, kUnsettled);
}
constexpr Field text(std::uint8_t arg, std::string_view name, std::uint8_t width) {
  return {arg, name, width, Form::Text};
}
// The state registration, kept as its first nine digits.
constexpr Field registration(std::uint8_t arg) { return {arg, "Inscrição Estadual", 9, Form::Number}; }
constexpr Field blanks(std::uint8_t width) { return {0, "Brancos", width, Form::Filler}; }

inline constexpr std::size_t kLine = 126;

}  // namespace esc::paraiba

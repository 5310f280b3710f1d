/*
 * Writes checker findings as JSON text. json_string turns its input into UTF-8 with as_utf8, then
 * escapes it. finding_json builds one single-line object from eight such strings and two numbers.
 */
#include "check/json.hpp"

#include "check/lines.hpp"

namespace esc {

std::string json_string(std::string_view text) {
  const std::string utf8 = as_utf8(text);
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Only quotes, backslashes and bytes below 0x20 are escaped. Bytes from 0x80 on are copied as
    // they are, because the input is UTF-8 by now.
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string finding_json(std::string_view file, const Finding& f) {
  // A finding with no rule is written with an empty regra string.
  const std::string_view id = f.rule != nullptr ? f.rule->id : std::string_view{};
  return "{\"arquivo\": " + json_string(file) + ", \"linha\": " + std::to_string(f.line) +
         ", \"coluna\": " + std::to_string(f.column) + ", \"registro\": " + json_string(f.record) +
         ", \"campo\": " + json_string(f.field) + ", \"mensagem\": " + json_string(f.message) +
         ", \"regra\": " + json_string(id) + ", \"severidade\": " + json_string(severity_name(f.severity)) + "}";
}

}  // namespace esc

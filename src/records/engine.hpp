// The record engine. A record is a Layout: its type literal, its field table (in the
// order of the finished line) and its check list with the message texts. One function,
// build(), runs every record the same way: not-started message without a session, "0"
// while the checks pass, every field formatted first, the checks in order, the line
// joined, counted and its session effects applied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/ansi.hpp"
#include "session/session.hpp"

namespace esc {

inline constexpr std::string_view kSuccess = "0";
inline constexpr std::string_view kNotStarted = "-0   Função Inicia_Sintegra não chamada"_ansi;

enum class Form : std::uint8_t {
  Text,          // FormatoAlfa
  Number,        // FormatoNum
  Date,          // FormatoNum 8, then ddmmaaaa -> AAAAMMDD
  InscEst,       // letters and digits only unless exactly "ISENTO" (or `word`), then FormatoAlfa
  Filler,        // not an argument: `width` spaces
  Literal,       // not an argument: the text `word` as it stands
  TextOrNumber,  // FormatoAlfa when field `ref` reads above `limit`, else FormatoNum
};

// Where a field's value comes from when not from its argument. The host still passes the
// argument; the session's value takes its place before formatting and checks.
enum class Source : std::uint8_t {
  Argument,
  TaxpayerCnpj,  // the CNPJ of the accepted record 10
  TaxpayerIe,    // its state registration
  TaxpayerUf,
};

// Implied decimal places of a Number field whose layout does not settle them (the
// program then takes plain digits there and says so).
inline constexpr std::int8_t kUnsettled = -1;

struct Field {
  std::uint8_t arg;  // the argument it comes from, 1-based; 0 for fillers and literals
  std::string_view name;
  std::uint8_t width;
  Form form;
  std::string_view word = {};  // Literal: its text; InscEst: a second word kept as is
  Source source = Source::Argument;
  std::uint8_t ref = 0;        // TextOrNumber: the argument whose number decides
  std::int32_t limit = 0;
  // Number: the decimal places the layout implies (0 for codes, counts and numbers;
  // 2 for amounts and rates; 3 for most quantities), or kUnsettled. FormatoNum writes
  // digits only; hosts that read amounts with a decimal comma need this.
  std::int8_t decimals = 0;
  // The Convênio's layout gives the field as alphanumeric (X) though the library writes
  // it as a number: a file from another program may hold it as text.
  bool layout_text = false;
};

// A Number field with implied decimal places: an amount, a rate or a quantity.
constexpr Field amount(std::uint8_t arg, std::string_view name, std::uint8_t width,
                       std::int8_t decimals = 2) {
  return {.arg = arg, .name = name, .width = width, .form = Form::Number, .decimals = decimals};
}

struct Layout;
struct Check;

// What a check sees: the session, the formatted fields (views of the line being built)
// and the arguments as passed, both indexed by argument number (index 0 unused).
struct Context {
  const Session& session;
  const Layout& layout;
  std::span<const std::string_view> formatted;
  std::span<const std::string_view> raw;
  // The date of one field as a check last read it: a date is checked for its form and
  // then for its period, and read once for both.
  struct Date {
    bool held = false;
    std::uint8_t field = 0;
    bool valid = false;
    double value = 0;
  };
  mutable Date date = {};

  std::string_view field(std::uint8_t arg) const { return formatted[arg]; }
};

enum class Verdict : std::uint8_t {
  Pass,
  Fail,
  Accept,  // stop checking and build the line (the situation short-cut)
};

using Test = Verdict (*)(const Context&, const Check&);

// What follows the message text.
enum class Quote : std::uint8_t {
  Value,   // the formatted field
  None,    // the text is the whole message
  Period,  // the formatted date, " Período: " and the session's period text
};

struct Check {
  std::string_view text = {};  // the message up to the quoted value, code column included
  Test test = nullptr;
  std::uint8_t field = 0;         // the field checked and quoted
  std::uint8_t other = 0;         // a second field: the UF, the earlier date, ...
  Quote quote = Quote::Value;
  bool stop = true;               // false: checking goes on; a later failure replaces it
  std::string_view word = {};     // a value the test compares with (a refused model...)
  std::string_view state = {};    // a fixed UF in place of field `other`
};

// Session effects of an accepted line beyond its counter.
using Effect = void (*)(Session&, const Context&, const std::string& line);

struct Layout {
  std::string_view type;
  std::span<const Field> fields;
  std::span<const Check> checks;
  Counter counter = Counter::None;
  Effect on_accept = nullptr;
  std::size_t length = 0;  // of the finished line, checked at compile time
};

// A field table made of a head that several records share and the record's own fields.
template <std::size_t M, std::size_t N>
constexpr std::array<Field, M + N> join(const std::array<Field, M>& head, const Field (&rest)[N]) {
  std::array<Field, M + N> out{};
  for (std::size_t i = 0; i < M; ++i) out[i] = head[i];
  for (std::size_t i = 0; i < N; ++i) out[M + i] = rest[i];
  return out;
}

// Number of arguments a layout takes.
constexpr std::size_t arguments(const Layout& l) {
  std::size_t n = 0;
  for (const Field& f : l.fields) n = f.arg > n ? f.arg : n;
  return n;
}

// What a field takes of the line: every form writes exactly this many characters.
constexpr std::size_t field_width(const Field& f) {
  return f.form == Form::Literal ? f.word.size() : f.width;
}

constexpr std::size_t line_width(const Layout& l) {
  std::size_t n = l.type.size();
  for (const Field& f : l.fields) n += field_width(f);
  return n;
}

// Every argument appears once, and checks name existing fields.
constexpr bool well_formed(const Layout& l) {
  std::size_t n = arguments(l);
  for (std::size_t a = 1; a <= n; ++a) {
    int seen = 0;
    for (const Field& f : l.fields) seen += f.arg == a;
    if (seen != 1) return false;
  }
  for (const Check& c : l.checks)
    if (c.field > n || c.other > n) return false;
  return line_width(l) == l.length;
}

struct Built {
  std::string text;               // the line, or the message
  bool accepted = false;
  const Check* failed = nullptr;  // the check whose message `text` is, if any
};

// The value of each argument-numbered field before formatting (index 0 unused): the
// argument, or the session value that replaces it; missing arguments read as empty.
std::vector<std::string> field_values(const Session& s, const Layout& layout,
                                      std::span<const std::string_view> args);
// The fields formatted from those values, without checking them.
std::vector<std::string> format_fields(const Layout& layout, std::span<const std::string> values);

// Runs the check list over formatted fields: "0" when every check passes, else the
// message of the failing check (the last one, where checks go on after a failure).
Built run_checks(const Context& ctx);

// Runs a record: the whole frame, session effects included.
Built build(Session& s, const Layout& layout, std::span<const std::string_view> args);

// What build() gives, with the text left in the session's scratch buffers: valid until
// the next record runs on the session. Allocates nothing once those buffers have grown.
struct BuiltView {
  std::string_view text;
  bool accepted = false;
  const Check* failed = nullptr;
};
BuiltView build_in_place(Session& s, const Layout& layout, std::span<const std::string_view> args);

}  // namespace esc

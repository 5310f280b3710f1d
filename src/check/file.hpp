// What the checker's rule families share: the file as read so far, the findings, and a
// line placed by its layout and cut into its fields once. Each family (record 10 and the
// period, invoices, fiscal printers, conveyance documents, products, record 90, the
// electronic file) keeps its rules' rows beside their code, in a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "format/format.hpp"
#include "check/index.hpp"
#include "records/catalog.hpp"
#include "records/engine.hpp"

namespace esc::checking {

enum class Kind : std::uint8_t { None, Sintegra, Ecf, Cotepe };

// A line of the right length for its layout, with the text of each field.
struct Placed {
  std::size_t number;                        // 1-based
  std::string_view text;
  const Layout& layout;
  std::size_t index;                         // of the layout in all_layouts()
  std::string_view record;                   // "50", "8801_PB"
  std::span<const std::string_view> fields;  // by the layout's field table

  // Empty for `i` past the table (a field a layout does not have).
  std::string_view field(std::size_t i) const { return i < fields.size() ? fields[i] : std::string_view{}; }
  // 1-based; past the line for a field the layout does not have.
  std::size_t column(std::size_t i) const {
    return i < fields.size() ? static_cast<std::size_t>(fields[i].data() - text.data()) + 1 : text.size() + 1;
  }
  std::string_view name(std::size_t i) const { return i < fields.size() ? layout.fields[i].name : std::string_view{}; }
};

// A line that names a record not seen (yet), judged again once every line was read:
// its key holds what the message quotes.
struct Pending {
  enum class Owner : std::uint8_t { Invoices, Printers, Conveyances };
  Owner owner;
  std::uint16_t layout;  // index in all_layouts()
  std::uint32_t line;
  Key<32> key;
};

struct FileState {
  FileState(Session& s, CheckOptions o, Checker::Sink k) : session(s), options(o), sink(std::move(k)) {}

  // `record` and `field` are plain ASCII or UTF-8; `message` is UTF-8, its file text
  // passed through shown() or visible().
  void add(std::size_t line, std::size_t column, std::string_view rule_id, std::string_view record,
           std::string_view field, std::string message);

  Session& session;
  CheckOptions options;
  Checker::Sink sink;
  Kind kind = Kind::None;
  bool head_accepted = false;  // record 10 or E00 passed the library's checks
  std::string uf;              // of record 10
  std::string taxpayer;        // CNPJ and state registration as record 10 has them
  std::size_t lines = 0;       // every line, blank or not
  std::size_t records = 0;     // placed record lines
  std::size_t closing_line = 0;  // of the first line 90 or EAD
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::vector<Pending> pending;
};

// `value` is one of `list`: short codes compared in place, with no call per item.
template <std::size_t N>
bool among(std::string_view value, const std::string_view (&list)[N]) {
  for (std::string_view item : list) {
    if (item.size() != value.size()) continue;
    std::size_t i = 0;
    while (i < item.size() && item[i] == value[i]) ++i;
    if (i == item.size()) return true;
  }
  return false;
}

// `sizeof(W)` bytes from `p`, as one word.
template <class W>
inline W word_at(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Only the digits 0 to 9, and at least one: a word at a time, the last words of a field
// overlapping the ones before.
inline bool digits(std::string_view s) { return !s.empty() && AllDigits(s); }
// Only spaces (true when empty).
inline bool blank(std::string_view s) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8)
    if (word_at<std::uint64_t>(p) != kSpaces) return false;
  for (; n > 0; ++p, --n)
    if (*p != ' ') return false;
  return true;
}
std::string_view trim(std::string_view s);
int number_of(std::string_view s);
std::uint64_t amount_of(std::string_view s);
int days_in(int year, int month);
bool real_date(std::string_view s);  // AAAAMMDD of a day that exists
// Eight digits AAAAMMDD, all known to be digits: a day that exists.
bool real_day(std::string_view s);

// A value from the file, quoted, in printable UTF-8: the one way file text enters a message.
std::string shown(std::string_view ansi);
std::string plural(std::size_t n, std::string_view one, std::string_view many);

// Index of the first argument field of `layout` whose name starts with `prefix`, or the
// number of fields.
std::size_t field_index(const Layout& layout, std::string_view prefix);
// The record's name, as its builder's without "Registro".
std::string_view record_name(const NamedLayout& n);
// The position of `n` in all_layouts().
inline std::size_t layout_index(const NamedLayout& n) { return static_cast<std::size_t>(&n - all_layouts().data()); }

// The rows of each family, in the order `validar --regras` prints them.
std::span<const Rule> line_rules();
std::span<const Rule> period_rules();
std::span<const Rule> totals_rules();
std::span<const Rule> invoice_rules();
std::span<const Rule> product_rules();
std::span<const Rule> conveyance_rules();
std::span<const Rule> printer_rules();
std::span<const Rule> electronic_rules();

}  // namespace esc::checking

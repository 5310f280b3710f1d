/*
 * Reads built lines back through the layout tables that write them. place_line picks the builder
 * from the line's type literal, then its length, then the state `uf`. field_column, field_text and
 * differing_fields walk the field table by width, starting just after the type literal.
 * read_arguments and argument_views both go through argument_view to turn each field's text back
 * into the argument a builder takes, and compose_line writes formatted fields out again, so lines
 * can be compared field by field.
 */
#include "records/reader.hpp"

#include <algorithm>
#include <cstring>

#include "validate/identifiers.hpp"

namespace esc {

namespace {

constexpr std::size_t kCpfDigits = 11;
constexpr std::size_t kCnpjDigits = 14;

bool upper(char c) { return c >= 'A' && c <= 'Z'; }

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

constexpr std::size_t kDateWidth = 8;

// The argument a field's text in the line comes from: a view of the text, or of `date`
// (kDateWidth bytes) for a date turned back.
std::string_view argument_view(const Field& f, std::string_view text, char* date) {
  switch (f.form) {
    case Form::Text:
    case Form::InscEst:
    case Form::TextOrNumber: return trim_right(text);
    case Form::Date:
      // AAAAMMDD -> ddmmaaaa; anything else stands as it is and shows as out of form.
      if (text.size() != kDateWidth) return text;
      // Bytes 7-8, 5-6 and 1-4 in that order: "12345678" becomes "78561234". The view returned
      // points into `date`, so it holds only until the buffer is reused.
      std::memcpy(date, text.data() + 6, 2);
      std::memcpy(date + 2, text.data() + 4, 2);
      std::memcpy(date + 4, text.data(), 4);
      return {date, kDateWidth};
    case Form::Number:
      // A CPF goes into a CNPJ field zero-filled; the checks know it again only by its
      // eleven digits.
      if (f.width == kCnpjDigits && text.size() == kCnpjDigits && text.starts_with("000") &&
          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
          !Verifica_CNPJ(text) && Verifica_CPF(text.substr(kCnpjDigits - kCpfDigits)))
        return text.substr(kCnpjDigits - kCpfDigits);
      return text;
    case Form::Filler:
    case Form::Literal: break;
  }
  return text;
}

std::size_t type_width(const Layout& l) { return l.type.size(); }

// A literal field's width is its word's length, not f.width.
std::size_t width_of(const Field& f) { return f.form == Form::Literal ? f.word.size() : f.width; }

}  // namespace

std::string_view builder_state(std::string_view builder) {
  // "Registro88SME_MS" gives "MS"; "Registro88M" gives empty, since the third character from the
  // end is '8', not '_'.
  if (builder.size() < 3 || builder[builder.size() - 3] != '_') return {};
  std::string_view state = builder.substr(builder.size() - 2);
  return upper(state[0]) && upper(state[1]) ? state : std::string_view{};
}

const NamedLayout* place_line(std::string_view line, std::string_view uf,
                              std::vector<const NamedLayout*>& candidates) {
  candidates.clear();
  // The longest type literal among the builders whose line has this length; failing
  // that, the longest of all.
  std::string_view type;
  bool by_length = false;
  for (const NamedLayout& n : all_layouts()) {
    const Layout& l = *n.layout;
    if (!line.starts_with(l.type)) continue;
    bool fits = l.length == line.size();
    if ((fits && !by_length) || (fits == by_length && l.type.size() > type.size())) {
      type = l.type;
      by_length = fits;
    }
  }
  // No literal starts the line: null, with `candidates` left empty by the clear above.
  if (type.empty()) return nullptr;
  for (const NamedLayout& n : all_layouts())
    if (n.layout->type == type) candidates.push_back(&n);
  if (candidates.size() == 1) return candidates.front();

  std::vector<const NamedLayout*> fitting;
  for (const NamedLayout* n : candidates)
    if (n->layout->length == line.size()) fitting.push_back(n);
  if (fitting.size() == 1) return fitting.front();
  // When no candidate fits the length, all candidates go on to the state test.
  const std::vector<const NamedLayout*>& left = fitting.empty() ? candidates : fitting;
  const NamedLayout* of_state = nullptr;
  const NamedLayout* of_none = nullptr;
  int states = 0;
  int nones = 0;
  for (const NamedLayout* n : left) {
    std::string_view state = builder_state(n->builder);
    // Builders named for another state are not counted at all.
    if (state.empty()) {
      of_none = n;
      ++nones;
    } else if (state == uf) {
      of_state = n;
      ++states;
    }
  }
  // Two builders named for `uf`, or none and two stateless ones, give null with `candidates` still
  // filled.
  if (states == 1) return of_state;
  if (states == 0 && nones == 1) return of_none;
  return nullptr;
}

std::size_t field_column(const Layout& layout, std::size_t index) {
  // The first field starts one past the type literal. For 8814, field index 1 is at column 4 + 1 +
  // 9 = 14. An index past the table gives the column just after the last field.
  std::size_t column = type_width(layout) + 1;
  for (std::size_t i = 0; i < index && i < layout.fields.size(); ++i) column += width_of(layout.fields[i]);
  return column;
}

const Field* field_of_argument(const Layout& layout, std::size_t arg, std::size_t* index) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    // Only the first field with this argument is returned.
    if (layout.fields[i].arg != arg) continue;
    if (index != nullptr) *index = i;
    return &layout.fields[i];
  }
  return nullptr;
}

std::string_view field_text(const Layout& layout, std::size_t index, std::string_view line) {
  std::size_t at = field_column(layout, index) - 1;
  // A field cut short by the line's end comes back clipped by substr.
  if (at >= line.size() || index >= layout.fields.size()) return {};
  return line.substr(at, width_of(layout.fields[index]));
}

std::vector<std::string> read_arguments(const Layout& layout, std::string_view line) {
  std::vector<std::string> args(arguments(layout));
  std::size_t at = type_width(layout);
  char date[kDateWidth];
  for (const Field& f : layout.fields) {
    std::size_t width = width_of(f);
    if (f.arg != 0) {
      // Fields with argument 0 are skipped but still advance `at`. A field past the line's end
      // reads as empty.
      std::string_view text = at < line.size() ? line.substr(at, width) : std::string_view{};
      // Assigning to a std::string copies the view, so the one date buffer can serve every date
      // field.
      args[f.arg - 1] = argument_view(f, text, date);
    }
    at += width;
  }
  return args;
}

void argument_views(const Layout& layout, std::span<const std::string_view> fields, std::span<std::string_view> args,
                    std::span<char> dates) {
  // `dates` is indexed by field position, eight bytes each, so it must hold eight bytes per field
  // for every field to be read. Fields past `n` leave their arguments untouched. The views stored
  // in `args` point into `fields` or `dates`.
  const std::size_t n = std::min({layout.fields.size(), fields.size(), dates.size() / kDateWidth});
  for (std::size_t i = 0; i < n; ++i) {
    const Field& f = layout.fields[i];
    if (f.arg == 0 || f.arg > args.size()) continue;
    // A number field but a CNPJ's stands as it is.
    args[f.arg - 1] = f.form == Form::Number && f.width != kCnpjDigits ? fields[i]
                                                                       : argument_view(f, fields[i], dates.data() + i * kDateWidth);
  }
}

std::string compose_line(const Layout& layout, std::span<const std::string> formatted) {
  std::string line(layout.type);
  line.reserve(layout.length);
  for (const Field& f : layout.fields) {
    if (f.form == Form::Filler) line.append(f.width, ' ');
    else if (f.form == Form::Literal) line += f.word;
    else line += formatted[f.arg];
  }
  return line;
}

std::vector<std::size_t> differing_fields(const Layout& layout, std::string_view read,
                                          std::string_view written) {
  std::vector<std::size_t> out;
  // A differing type literal is reported first, as index fields.size(), and the field indexes
  // follow in ascending order.
  if (read.substr(0, type_width(layout)) != written.substr(0, type_width(layout)))
    out.push_back(layout.fields.size());
  std::size_t at = type_width(layout);
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    std::size_t width = width_of(layout.fields[i]);
    // Past either line's end a field counts as empty, so a short line differs wherever the other
    // line still has text.
    std::string_view a = at < read.size() ? read.substr(at, width) : std::string_view{};
    std::string_view b = at < written.size() ? written.substr(at, width) : std::string_view{};
    if (a != b) out.push_back(i);
    at += width;
  }
  return out;
}

}  // namespace esc

#include "input/input.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "escriturador.hpp"
#include "api/reading.hpp"
#include "format/ansi.hpp"
#include "format/format.hpp"
#include "records/reader.hpp"

namespace escriturador {
namespace {

// Record 90 ends each line with the number of its lines, one digit.
constexpr int kMostTotalsLines = 9;
constexpr std::string_view kPrefix = "Registro";
constexpr std::string_view kUfField = "Unidade da Federação";

std::string_view trim_blanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool is_ascii(std::string_view s) {
  // Eight bytes at a time: a whole line is looked at once, rather than each field.
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    if ((word & 0x8080808080808080u) != 0) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// A field in Windows-1252 that reads as UTF-8 with letters beyond ASCII: an UTF-8 input
// given as Windows-1252, which would be written with two wrong letters for each accented one.
bool looks_utf8(std::string_view field) { return !is_ascii(field) && is_utf8(field); }

// The field as the library takes it, in Windows-1252, or nothing with the reason it
// cannot be. ASCII is the same in both, so only a field beyond it is converted, into
// `storage`; the answer is then a view of `storage`, else of `field`.
std::optional<std::string_view> to_ansi(std::string_view field, bool cp1252, std::string& storage, std::string& why) {
  std::string_view bytes = field;
  if (!cp1252 && !is_ascii(field)) {
    storage = esc::Utf8ToAnsi(field);
    // The conversion writes '?' for what it cannot carry over.
    if (std::count(storage.begin(), storage.end(), '?') != std::count(field.begin(), field.end(), '?')) {
      why = is_utf8(field) ? "tem um caractere que não existe em Windows-1252"
                           : "não é UTF-8 válido (para uma entrada em Windows-1252, use --cp1252)";
      return std::nullopt;
    }
    bytes = storage;
  }
  if (bytes.size() > 255) {
    why = "tem " + std::to_string(bytes.size()) + " bytes; o máximo é 255";
    return std::nullopt;
  }
  return bytes;
}

bool refused(std::string_view result) { return result.empty() || result.front() == '-'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_any_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The bars of a line without escapes, which most are: looked for eight bytes at a time,
// the fields between them taken as they are, in the one pass that also sees whether the
// line is ASCII. The line is closed when it ends with one. The parts go to the start of
// `room`, made larger only when a word's bars might not fit, and are counted.
std::size_t split_plain(std::string_view line, std::vector<std::string_view>& room, bool& ascii) {
  constexpr std::size_t kWord = 8;
  std::string_view* out = room.data();
  std::string_view* end = out + room.size();
  // Room for the bars of a word at least.
  const auto make_room = [&] {
    if (end - out >= static_cast<std::ptrdiff_t>(kWord)) return;
    const std::size_t count = static_cast<std::size_t>(out - room.data());
    room.resize(count + kWord);
    out = room.data() + count;
    end = room.data() + room.size();
  };
  const char* from = line.data() + 1;  // the start of the part being split off
  std::size_t at = 1;
  std::uint64_t seen = 0;  // every byte OR'd: its high bit set by a byte beyond ASCII
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    for (; at + kWord <= line.size(); at += kWord) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + at, sizeof word);
      seen |= word;
      // The high bit of each byte that is a bar, and of no other (no carry between bytes).
      const std::uint64_t x = word ^ (kOnes * '|');
      std::uint64_t bars = ~(((x & kLow7) + kLow7) | x | kLow7);
      make_room();
      for (; bars != 0; bars &= bars - 1) {
        const char* bar = line.data() + at + static_cast<std::size_t>(std::countr_zero(bars)) / 8;
        *out++ = std::string_view(from, static_cast<std::size_t>(bar - from));
        from = bar + 1;
      }
    }
  }
  if (line.size() >= kWord) {  // the bytes after the last whole word, in the line's last eight
    std::uint64_t word;
    std::memcpy(&word, line.data() + line.size() - kWord, sizeof word);
    seen |= word;
  } else {
    for (char c : line) seen |= static_cast<unsigned char>(c);
  }
  for (; at < line.size(); ++at) {
    if (line[at] != '|') continue;
    if (out == end) make_room();
    const char* bar = line.data() + at;
    *out++ = std::string_view(from, static_cast<std::size_t>(bar - from));
    from = bar + 1;
  }
  ascii = (seen & 0x8080808080808080u) == 0;
  const auto count = static_cast<std::size_t>(out - room.data());
  return count > 0 && !room.front().empty() ? count : 0;
}

// split_input_line into the start of `room`, which only grows: the number of parts, 0
// for a line refused.
std::size_t split_parts(std::string_view line, std::vector<std::string_view>& room, std::deque<std::string>& storage,
                        bool& ascii) {
  if (line.size() < 3 || line.front() != '|') return 0;
  if (std::memchr(line.data(), kEscape, line.size()) == nullptr) return line.back() == '|' ? split_plain(line, room, ascii) : 0;
  ascii = is_ascii(line);
  std::size_t count = 0;
  const auto put = [&](std::string_view part) {
    if (room.size() <= count) room.resize(count + 1);
    room[count++] = part;
  };
  std::size_t escaped = 0;  // fields kept in `storage`
  std::size_t start = 1;
  bool closed = false;
  for (std::size_t at = 1; at < line.size();) {
    // A plain loop: find_first_of looks each character up in the set with a call of its own.
    std::size_t stop = at;
    while (stop < line.size() && line[stop] != '|' && line[stop] != kEscape) ++stop;
    if (stop == line.size()) break;  // no closing bar
    if (line[stop] == '|') {
      put(line.substr(start, stop - start));
      start = at = stop + 1;
      closed = at == line.size();
      continue;
    }
    // An escape: the field is unescaped into its own storage, up to its closing bar.
    const std::size_t next = stop + 1;
    if (next >= line.size() || (line[next] != '|' && line[next] != kEscape)) {
      at = next;  // a lone backslash is itself
      continue;
    }
    if (storage.size() <= escaped) storage.emplace_back();
    std::string& field = storage[escaped];
    field.assign(line.substr(start, stop - start));
    std::size_t i = stop;
    for (; i < line.size() && line[i] != '|'; ++i) {
      if (line[i] == kEscape && i + 1 < line.size() && (line[i + 1] == '|' || line[i + 1] == kEscape)) ++i;
      field.push_back(line[i]);
    }
    if (i == line.size()) break;  // no closing bar
    ++escaped;
    put(field);
    start = at = i + 1;
    closed = at == line.size();
  }
  if (!closed) return 0;
  return count > 0 && !room.front().empty() ? count : 0;
}

}  // namespace

bool split_input_line(std::string_view line, std::vector<std::string_view>& parts, std::deque<std::string>& storage) {
  bool ascii;
  return split_input_line(line, parts, storage, ascii);
}

bool split_input_line(std::string_view line, std::vector<std::string_view>& parts, std::deque<std::string>& storage,
                      bool& ascii) {
  const std::size_t count = split_parts(line, parts, storage, ascii);
  parts.resize(count);
  return count > 0;
}

void append_escaped(std::string_view field, std::string& out) {
  for (char c : field) {
    if (c == '|' || c == kEscape) out.push_back(kEscape);
    out.push_back(c);
  }
}

std::string amount_text(std::string_view digits, int decimals) {
  if (!digits_only(digits) || decimals <= 0) return std::string(digits);
  const std::size_t places = static_cast<std::size_t>(decimals);
  std::string padded(digits.size() <= places ? places + 1 - digits.size() : 0, '0');
  padded += digits;
  std::string_view whole = std::string_view(padded).substr(0, padded.size() - places);
  std::string_view fraction = std::string_view(padded).substr(padded.size() - places);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(whole[i]);
  }
  return out + "," + std::string(fraction);
}

std::string_view SessionLines::build(const esc::NamedLayout& builder, std::span<const std::string_view> fields) {
  return session_.line(*builder.layout, fields).text;
}
std::string_view SessionLines::totals_line(int index) { return session_.totals_line(index).text; }
std::string_view SessionLines::digest_line() { return session_.ead_line().text; }

std::string_view record_name(const esc::NamedLayout& builder) { return builder.builder.substr(kPrefix.size()); }

const esc::NamedLayout* find_record(std::string_view record) {
  for (const esc::NamedLayout& l : esc::all_layouts())
    if (record_name(l) == record) return &l;
  return nullptr;
}

const esc::NamedLayout* find_record_any_case(std::string_view record) {
  if (const esc::NamedLayout* exact = find_record(record)) return exact;
  for (const esc::NamedLayout& l : esc::all_layouts())
    if (same_any_case(record_name(l), record)) return &l;
  return nullptr;
}

std::vector<const esc::NamedLayout*> records_in_file_order() {
  std::vector<const esc::NamedLayout*> out;
  for (const esc::NamedLayout& l : esc::all_layouts()) out.push_back(&l);
  auto key = [](const esc::NamedLayout* l) {
    return std::pair(l->layout->type.starts_with("E"), order_rank(l->layout->type));
  };
  std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
  return out;
}

std::string_view family_of(const esc::NamedLayout& builder) {
  const std::string_view type = builder.layout->type;
  if (type.starts_with("E")) return "arquivo eletrônico de ECF";
  if (!type.starts_with("88")) return "SINTEGRA";
  if (esc::builder_state(builder.builder) == "PB") return "SINTEGRA, registros 88 da Paraíba";
  return "SINTEGRA, registros 88 dos estados";
}

InputFile::InputFile(LineBuilder& builder, InputOptions options) : builder_(builder), options_(options) {}

const InputFile::Type* InputFile::type_of(std::string_view name) {
  if (last_type_ != nullptr && esc::SameText(last_type_->name, name)) return last_type_;  // lines of a type come together
  for (const Type& type : types_)
    if (type.name == name) return last_type_ = &type;
  const esc::NamedLayout* builder = find_record(name);
  if (builder == nullptr) return nullptr;
  Type& type = types_.emplace_back(Type{builder, record_name(*builder), {}, {}, builder_.unavailable(*builder)});
  for (std::size_t arg = 1; arg <= esc::arguments(*builder->layout); ++arg) {
    type.fields.push_back(field_of(*builder->layout, arg));
    type.ways.push_back(reading::way_of(type.fields.back()));
  }
  return last_type_ = &type;
}

void InputFile::add(std::vector<Finding>& findings, Severity severity, std::size_t line, std::string_view record,
                    std::string text) {
  add(findings, severity, line, record, std::move(text), context_);
}

void InputFile::add(std::vector<Finding>& findings, Severity severity, std::size_t line, std::string_view record,
                    std::string text, std::string_view context) {
  if (severity == Severity::Error) ++errors_;
  std::string name = options_.cp1252 ? esc::AnsiToUtf8(record) : std::string(record);
  std::string quoted = options_.cp1252 && !is_ascii(context) ? esc::AnsiToUtf8(context) : std::string(context);
  findings.push_back(Finding{severity, line, std::move(name), std::move(text), std::move(quoted)});
}

// The order takes every line of a known record, a refused one too: a record 10 or 11
// refused for a field is still there, and not missing for the lines after it. A line
// refused already gets no second refusal for its place.
bool InputFile::place(std::string_view name, std::size_t number, bool sound, std::vector<Finding>& findings) {
  auto misplaced = order_.next(name, number);
  if (misplaced && misplaced->line == number) {
    if (sound) add(findings, Severity::Error, number, misplaced->record, std::move(misplaced->text));
    return false;
  }
  if (misplaced)
    add(findings, Severity::Error, misplaced->line, misplaced->record, std::move(misplaced->text),
        std::string_view(placed_context_.data(), placed_length_));
  // Copied for each line, into room that only grows.
  if (placed_context_.size() < context_.size()) placed_context_.resize(context_.size());
  if (!context_.empty()) std::memcpy(placed_context_.data(), context_.data(), context_.size());
  placed_length_ = context_.size();
  return true;
}

std::optional<InputFile::Built> InputFile::take(std::string_view text, std::size_t number, std::vector<Finding>& findings) {
  std::string_view line = text;
  if (number == 1 && !options_.cp1252 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  line = trim_blanks(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  context_ = line;

  bool ascii = false;
  const std::size_t parts = split_parts(line, parts_, unescaped_, ascii);
  if (parts == 0) {
    add(findings, Severity::Error, number, {}, "a linha não tem a forma |registro|campo|...|campo|");
    return std::nullopt;
  }
  const std::string_view name = parts_.front();
  if (name == "90" || name == "EAD") {
    add(findings, Severity::Error, number, name, "esta linha é escrita pelo programa no fim do arquivo; tire-a da entrada");
    return std::nullopt;
  }
  const Type* known = type_of(name);
  if (known == nullptr) {
    std::vector<std::string_view> names;
    for (const esc::NamedLayout& l : esc::all_layouts()) names.push_back(record_name(l));
    std::string guess = closest(name, names);
    add(findings, Severity::Error, number, name, "registro desconhecido" + (guess.empty() ? "" : " (seria " + guess + "?)"));
    return std::nullopt;
  }
  const Type& type = *known;
  if (!type.unavailable.empty()) {
    add(findings, Severity::Error, number, name, type.unavailable);
    return std::nullopt;
  }
  const Kind kind = name.front() == 'E' ? Kind::Ecf : Kind::Sintegra;
  if (kind_ == Kind::None) kind_ = kind;
  if (kind != kind_) {
    add(findings, Severity::Error, number, name,
        kind_ == Kind::Ecf ? "registro do SINTEGRA num arquivo eletrônico de ECF"
                           : "registro do arquivo eletrônico de ECF num arquivo do SINTEGRA");
    return std::nullopt;
  }
  const bool head = name == "10" || name == "E00";
  const std::size_t given = parts - 1;
  if (given != type.fields.size()) {
    if (head) head_refused_ = number;
    place(name, number, false, findings);
    add(findings, Severity::Error, number, name,
        std::to_string(given) + (given == 1 ? " campo" : " campos") + "; o registro tem " +
            std::to_string(type.fields.size()) + " (escriturador campos " + std::string(name) + ")");
    return std::nullopt;
  }
  // Each field in Windows-1252, in its place among the parts, then read as its field
  // table says it is typed. An ASCII line is the same in both, and has no UTF-8 in it.
  const std::span<std::string_view> fields(parts_.data() + 1, given);
  if (readings_.size() < given) readings_.resize(given);
  bool readable = true;
  if (!ascii && converted_.size() < given) converted_.resize(given);
  // No field of a short ASCII line can be too long either.
  for (std::size_t i = 1; i <= given && readable && (!ascii || line.size() > 255); ++i) {
    std::optional<std::string_view> field = fields[i - 1];
    if (!ascii) {
      field = to_ansi(*field, options_.cp1252, converted_[i - 1], why_);
      if (field && options_.cp1252 && looks_utf8(*field)) {
        why_ = "parece UTF-8 (\"" + std::string(*field) + "\"); sem --cp1252 a entrada é lida como UTF-8";
        field.reset();
      }
    } else if (field->size() > 255) {
      why_ = "tem " + std::to_string(field->size()) + " bytes; o máximo é 255";
      field.reset();
    }
    if (field) {
      fields[i - 1] = *field;
    } else {
      add(findings, Severity::Error, number, name, "o campo " + std::to_string(i) + " " + why_);
      readable = false;
    }
  }
  // Read up to each field with something to say, which is said before going on.
  for (std::size_t i = 0; readable && i < given; ++i) {
    i = reading::read_fields(type.fields, type.ways, fields, readings_, i);
    if (i == given) break;
    Reading& reading = readings_[i];
    if (!reading.problem.empty()) {
      add(findings, Severity::Error, number, name, std::move(reading.problem));
      readable = false;
    }
    if (!reading.warning.empty()) add(findings, Severity::Warning, number, name, std::move(reading.warning));
    reading.problem.clear();  // taken: the reading serves the next line with nothing said
    reading.warning.clear();
  }
  if (!readable) {
    if (head) head_refused_ = number;
    place(name, number, false, findings);
    return std::nullopt;
  }
  if (!place(name, number, true, findings)) return std::nullopt;
  if (!head && !head_accepted_) {
    if (!said_unchecked_) {
      const std::string head_name = kind_ == Kind::Ecf ? "E00" : "10";
      add(findings, Severity::Note, number, name,
          head_refused_ != 0
              ? "o registro " + head_name + " da linha " + std::to_string(head_refused_) +
                    " foi recusado: sem ele, esta linha e as seguintes não passam pelas verificações da biblioteca"
              : "sem um registro " + head_name +
                    " aceito, esta linha e as seguintes não passam pelas verificações da biblioteca");
    }
    said_unchecked_ = true;
    return std::nullopt;
  }
  std::string_view result = builder_.build(*type.builder, fields);
  if (refused(result)) {
    if (head) head_refused_ = number;
    add(findings, Severity::Error, number, name, esc::AnsiToUtf8(result));
    return std::nullopt;
  }
  head_accepted_ = head_accepted_ || head;
  return Built{type.name, result};
}

std::vector<InputFile::Closing> InputFile::finish(std::vector<Finding>& findings) {
  std::vector<Closing> lines;
  context_ = {};
  if (auto missing = order_.at_end()) add(findings, Severity::Error, 0, {}, *missing);
  if (kind_ == Kind::None) add(findings, Severity::Error, 0, {}, "nenhum registro na entrada");
  if (errors_ > 0) return lines;
  if (kind_ == Kind::Sintegra) {
    for (int index = 0;; ++index) {
      std::string_view line = builder_.totals_line(index);
      if (index > 0 && line.starts_with("-3 ")) break;  // past the last line
      if (refused(line)) {
        add(findings, Severity::Error, 0, "90", esc::AnsiToUtf8(line));
        break;
      }
      if (index == kMostTotalsLines) {
        add(findings, Severity::Error, 0, "90", "Registro90 não deu o fim das suas linhas");
        break;
      }
      lines.push_back({"90", std::string(line)});
    }
  } else if (kind_ == Kind::Ecf) {
    std::string_view line = builder_.digest_line();
    if (refused(line)) add(findings, Severity::Error, 0, "EAD", esc::AnsiToUtf8(line));
    else lines.push_back({"EAD", std::string(line)});
  }
  if (errors_ > 0) lines.clear();
  return lines;
}

FileToInput::Outcome FileToInput::take(std::string_view line, std::size_t number, std::vector<Finding>& findings) {
  text_.clear();
  if (line.starts_with("90") || line.starts_with("EAD")) return Outcome::Closing;
  const esc::NamedLayout* named = esc::place_line(line, uf_, candidates_);
  if (named == nullptr) return candidates_.empty() ? Outcome::Unplaced : Outcome::Undecided;
  const esc::Layout& layout = *named->layout;
  const std::string record(record_name(*named));
  auto problem = [&](std::string text) { findings.push_back(Finding{Severity::Error, number, record, std::move(text), {}}); };
  if (line.size() != layout.length)
    problem("a linha tem " + std::to_string(line.size()) + " caracteres; a do registro tem " + std::to_string(layout.length));
  if (layout.type == "10")
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
      if (layout.fields[i].name == kUfField) uf_ = trim_spaces(esc::field_text(layout, i, line));

  const std::vector<std::string> args = esc::read_arguments(layout, line);
  text_ = "|" + record + "|";
  for (std::size_t arg = 1; arg <= args.size(); ++arg) {
    const esc::Field* f = esc::field_of_argument(layout, arg);
    const std::string& value = args[arg - 1];
    // Amounts with their decimal comma, as the input types them; the rest as read.
    if (f != nullptr && f->form == esc::Form::Number && f->decimals > 0 && f->source == esc::Source::Argument) {
      if (digits_only(value)) {
        text_ += amount_text(value, f->decimals);
      } else {
        problem(std::string(f->name) + ": \"" + esc::AnsiToUtf8(value) + "\" não é um número");
        append_escaped(esc::AnsiToUtf8(value), text_);
      }
    } else {
      append_escaped(esc::AnsiToUtf8(value), text_);
    }
    text_ += '|';
  }
  return Outcome::Read;
}

}  // namespace escriturador

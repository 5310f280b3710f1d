#include "rules.hpp"

#include <algorithm>
#include <vector>

#include "format/ansi.hpp"

namespace escriturador {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The readers below fill a Reading that comes in empty, and whose strings keep their
// storage from field to field.

void taken(std::string_view typed, Reading& r) { r.value = typed; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "campo 10 (Valor Total)", the way every remark about a field begins.
std::string named(const esc::Field& f) {
  return "campo " + std::to_string(f.arg) + " (" + std::string(f.name) + ")";
}

std::string quoted(std::string_view typed) {
  std::string text(1, '"');
  text += esc::AnsiToUtf8(typed);
  text += '"';
  return text;
}

std::string digits_word(std::size_t n) { return std::to_string(n) + (n == 1 ? " algarismo" : " algarismos"); }

// The digits without leading zeros: what a number needs of its field's width.
std::size_t significant(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? 0 : digits.size() - first;
}

// The digits of a code, count or identifier, its punctuation dropped.
void read_integer(const esc::Field& f, std::string_view typed, std::string_view kind, Reading& r) {
  std::string_view s = trim(typed);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    r.problem = named(f) + ": " + quoted(typed) + " tem sinal; " + std::string(kind) + " não tem sinal";
    return;
  }
  for (char c : s) {
    if (digit(c)) {
      r.value.push_back(c);
    } else if (std::string_view(" ./-():").find(c) == std::string_view::npos) {
      r.problem = named(f) + ": " + quoted(typed) + " tem " + (c == ',' ? "vírgula" : "\"" + esc::AnsiToUtf8(std::string(1, c)) + "\"") +
                  "; " + std::string(kind) + " se escreve só com algarismos (pontuação . / - ( ) : é aceita)";
      r.value.clear();
      return;
    }
  }
  if (r.value.size() > f.width && significant(r.value) > f.width) {
    r.problem = named(f) + ": " + quoted(typed) + " tem " + digits_word(r.value.size()) + "; o campo tem " +
                std::to_string(f.width);
    r.value.clear();
  } else if (r.value.size() > f.width) {
    r.value.erase(0, r.value.size() - f.width);  // zeros on the left only
  }
}

// An amount with `decimals` implied places, written as in Brazilian documents.
void read_amount(const esc::Field& f, std::string_view typed, Reading& r) {
  const auto refuse = [&](const std::string& why) {
    r.problem = named(f) + ": " + quoted(typed) + " " + why;
    r.value.clear();
  };
  const std::size_t places = static_cast<std::size_t>(f.decimals);
  // Made only for a message: an amount is read for every line of a file.
  const auto example = [&] {
    return "ex.: 8.460," + std::string(places, '0') + " ou 0," + std::string(places - 1, '0') + "5";
  };
  std::string_view s = trim(typed);
  if (s.empty()) return;
  // One look at each character: that it may be there, and where the commas and dots are.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t comma = kNone, commas = 0, first_dot = kNone, last_dot = kNone;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '-' || c == '+') return refuse("tem sinal; o valor se escreve sem sinal");
    if (c == ',') {
      if (commas++ == 0) comma = i;
    } else if (c == '.') {
      if (first_dot == kNone) first_dot = i;
      last_dot = i;
    } else if (!digit(c)) {
      return refuse("tem \"" + esc::AnsiToUtf8(std::string(1, c)) + "\"; um valor se escreve só com algarismos, " +
                    "ponto dos milhares e vírgula decimal (" + example() + ")");
    }
  }
  if (commas > 1) return refuse("tem mais de uma vírgula");
  std::string_view whole = s.substr(0, comma);
  std::string_view fraction = comma == kNone ? std::string_view() : s.substr(comma + 1);
  if (comma != kNone && last_dot != kNone && last_dot > comma)
    return refuse("tem ponto depois da vírgula; o ponto separa só os milhares (" + example() + ")");
  // Thousands: groups of three digits after the first, each after a dot.
  if (first_dot < whole.size()) {
    const std::size_t first = first_dot;
    bool grouped = first >= 1 && first <= 3;
    for (std::size_t at = first; grouped && at < whole.size(); at += 4)
      grouped = whole[at] == '.' && at + 4 <= whole.size() &&
                std::all_of(whole.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                            whole.begin() + static_cast<std::ptrdiff_t>(at) + 4, digit);
    if (!grouped) return refuse("tem ponto fora do lugar; o ponto separa os milhares e a vírgula, os decimais (" + example() + ")");
  }
  std::string& digits = r.value;
  for (char c : whole)
    if (digit(c)) digits.push_back(c);
  if (comma == std::string_view::npos) {
    if (significant(digits) != 0)
      return refuse("não tem vírgula decimal; o campo tem " + std::to_string(places) + " casas decimais (" + example() + ")");
    r.value = "0";
    return;
  }
  if (fraction.empty()) return refuse("não tem algarismos depois da vírgula");
  if (fraction.size() > places)
    return refuse("tem " + std::to_string(fraction.size()) + " casas decimais; o campo tem " + std::to_string(places));
  digits.append(fraction);
  digits.append(places - fraction.size(), '0');
  if (significant(digits) > f.width) {
    std::string most = std::string(f.width - places, '9') + "," + std::string(places, '9');
    return refuse("não cabe no campo, de " + std::to_string(f.width) + " algarismos (até " + most + ")");
  }
  if (digits.size() > f.width) digits.erase(0, digits.size() - f.width);  // zeros on the left only
}

// A number whose decimals the layout leaves to the file: its digits as they go in.
void read_plain_digits(const esc::Field& f, std::string_view typed, Reading& r) {
  std::string_view s = trim(typed);
  if (!std::all_of(s.begin(), s.end(), digit)) {
    r.problem = named(f) + ": " + quoted(typed) +
                " deve ter só algarismos: o leiaute não fixa as casas decimais deste campo, que vão como estão";
    return;
  }
  if (significant(s) > f.width) {
    r.problem = named(f) + ": " + quoted(typed) + " tem " + digits_word(s.size()) + "; o campo tem " + std::to_string(f.width);
    return;
  }
  r.value = s.size() > f.width ? s.substr(s.size() - f.width) : s;
}

void read_text(const esc::Field& f, std::string_view typed, Reading& r) {
  taken(typed, r);
  std::size_t length = typed.size();
  if (f.form == esc::Form::InscEst)
    length = static_cast<std::size_t>(std::count_if(typed.begin(), typed.end(), [](char c) {
      return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }));
  if (length > f.width)
    r.warning = named(f) + ": " + quoted(typed) + " tem " + std::to_string(length) + " caracteres; cabem " +
                std::to_string(f.width) + ", o resto fica de fora";
}

bool details_60m(std::string_view record) { return record == "60A" || record == "60D" || record == "60I"; }

}  // namespace

int order_rank(std::string_view record) {
  if (record.empty()) return 0;
  int number = 0;
  for (char c : record.substr(record.front() == 'E' ? 1 : 0, 2)) number = number * 10 + (digit(c) ? c - '0' : 0);
  bool follows_its_type = record == "60R" || record == "61R";
  return number * 10 + (follows_its_type ? 1 : 0);
}

Reading read_field(const esc::Field& f, std::string_view typed) {
  Reading r;
  read_field(f, typed, r);
  return r;
}

void read_field(const esc::Field& f, std::string_view typed, Reading& r) {
  r.value.clear();
  r.problem.clear();
  r.warning.clear();
  if (f.source != esc::Source::Argument) return taken(typed, r);
  switch (f.form) {
    case esc::Form::Number:
      if (f.decimals == esc::kUnsettled) return read_plain_digits(f, typed, r);
      if (f.decimals > 0) return read_amount(f, typed, r);
      return read_integer(f, typed, "um código ou número", r);
    case esc::Form::Date: return read_integer(f, typed, "uma data (ddmmaaaa)", r);
    case esc::Form::Text:
    case esc::Form::InscEst:
    case esc::Form::TextOrNumber: return read_text(f, typed, r);
    case esc::Form::Filler:
    case esc::Form::Literal: break;
  }
  taken(typed, r);
}

const esc::Field* field_of(const esc::Layout& layout, std::size_t arg) {
  for (const esc::Field& f : layout.fields)
    if (f.arg == arg) return &f;
  return nullptr;
}

std::string describe_form(const esc::Field& f) {
  std::string form;
  switch (f.form) {
    case esc::Form::Text: form = "texto"; break;
    case esc::Form::Number:
      if (f.decimals == esc::kUnsettled)
        form = "número só com algarismos (o leiaute não fixa as casas decimais)";
      else if (f.decimals > 0)
        form = "valor com " + std::to_string(f.decimals) + (f.decimals == 1 ? " casa decimal" : " casas decimais");
      else
        form = "inteiro";
      break;
    case esc::Form::Date: form = "data ddmmaaaa"; break;
    case esc::Form::InscEst: form = "inscrição estadual (letras e algarismos) ou ISENTO"; break;
    case esc::Form::TextOrNumber: form = "texto ou inteiro, conforme o campo " + std::to_string(f.ref); break;
    case esc::Form::Filler:
    case esc::Form::Literal: break;
  }
  if (f.source != esc::Source::Argument) form += "; vale o do registro 10";
  return form;
}

std::optional<Misplaced> OrderRules::next(std::string_view record, std::size_t line) {
  const bool ecf = record.front() == 'E';
  const std::string_view head = ecf ? "E00" : "10";
  const std::size_t index = records_++;
  const auto here = [&](std::string text) { return Misplaced{line, std::string(record), std::move(text)}; };
  if (index == 0) ecf_ = ecf;
  if (record == head) {
    if (head_line_ != 0) return here("o registro " + std::string(head) + " aparece uma só vez; já está na linha " + std::to_string(head_line_));
    head_line_ = line;
    if (index != 0) return here("o registro " + std::string(head) + " vem na primeira linha do arquivo");
  } else if (index == 0) {
    if (record == "11") line_11_ = line;
    return here(ecf ? "um arquivo eletrônico de ECF começa com o registro E00"
                    : "um arquivo do SINTEGRA começa com o registro 10, que falta antes desta linha");
  } else if (!ecf && record == "11") {
    if (line_11_ != 0) return here("o registro 11 aparece uma só vez; já está na linha " + std::to_string(line_11_));
    line_11_ = line;
    if (previous_.record != "10") return here("o registro 11 vem logo depois do registro 10");
  } else if (!ecf && previous_.record == "10" && !missing_11_) {
    missing_11_ = true;
    return here("falta o registro 11, que vem logo depois do registro 10");
  } else if (details_60m(record) && !seen_60m_) {
    return here("o registro " + std::string(record) + " vem depois do registro 60M que ele detalha");
  }
  if (record == "60M") seen_60m_ = true;
  return ascending(record, line);
}

std::optional<Misplaced> OrderRules::ascending(std::string_view record, std::size_t line) {
  Placed current{line, order_rank(record), std::string(record)};
  if (previous_.line != 0 && current.rank < previous_.rank) {
    if (current.rank >= highest_) {
      // The line before went ahead of its place: this one follows the ones before it.
      Misplaced early{previous_.line, previous_.record,
                      "fora de ordem: o registro " + previous_.record + " da linha " + std::to_string(previous_.line) +
                          " vem antes dos " + current.record + "; os registros seguem a ordem crescente dos tipos"};
      previous_ = std::move(current);
      return early;
    }
    return Misplaced{line, current.record,
                     "fora de ordem: o registro " + current.record + " vem depois do registro " + highest_at_.record +
                         " (linha " + std::to_string(highest_at_.line) + "); os registros seguem a ordem crescente dos tipos"};
  }
  if (previous_.line != 0 && previous_.rank > highest_) {
    highest_ = previous_.rank;
    highest_at_ = previous_;
  }
  previous_ = std::move(current);
  return std::nullopt;
}

std::optional<std::string> OrderRules::at_end() const {
  if (records_ > 0 && !ecf_ && head_line_ != 0 && line_11_ == 0 && !missing_11_)
    return std::string("falta o registro 11, que vem logo depois do registro 10");
  return std::nullopt;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace escriturador

/*
 * Checks the order of input records and words field forms for messages. order_rank turns a record
 * name into a sortable rank. OrderRules::next is fed each record in input order and returns at
 * most one Misplaced, which may name the line before rather than this one. at_end reports a record
 * 11 that never came. describe_form words a field's expected input form in Portuguese, and
 * edit_distance measures how far a typed name is from a known one.
 */
#include "rules.hpp"

#include <algorithm>
#include <vector>

#include "format/ansi.hpp"
#include "format/format.hpp"

namespace escriturador {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

bool details_60m(std::string_view record) { return record == "60A" || record == "60D" || record == "60I"; }

}  // namespace

// The first two characters after an optional leading E, with non-digits counting 0, times ten,
// plus one for 60R and 61R so they sort after the rest of their type: "50" gives 500, "60R" 601,
// "88SF" 880, "E14" 140.
int order_rank(std::string_view record) {
  if (record.empty()) return 0;
  int number = 0;
  for (char c : record.substr(record.front() == 'E' ? 1 : 0, 2)) number = number * 10 + (digit(c) ? c - '0' : 0);
  bool follows_its_type = record == "60R" || record == "61R";
  return number * 10 + (follows_its_type ? 1 : 0);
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
    case esc::Form::Date: form = "data dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd"; break;
    case esc::Form::InscEst: form = "inscrição estadual (letras e algarismos) ou ISENTO"; break;
    case esc::Form::TextOrNumber: form = "texto ou inteiro, conforme o campo " + std::to_string(f.ref); break;
    case esc::Form::Filler:
    case esc::Form::Literal: break;
  }
  // Fields not filled from an argument take their value from record 10, and the description says
  // so.
  if (f.source != esc::Source::Argument) form += "; vale o do registro 10";
  return form;
}

// The record name must not be empty, since front() is read. Each call counts one record, and the
// first call fixes whether the file is an ECF one.
std::optional<Misplaced> OrderRules::next(std::string_view record, std::size_t line) {
  const bool ecf = record.front() == 'E';
  const std::string_view head = ecf ? "E00" : "10";
  // Another of the type in place just before, of none that may come but once or before
  // its 60M: in place, as most lines are.
  if (previous_.line != 0 && esc::SameText(record, previous_.record) && !esc::SameText(record, head) &&
      !esc::SameText(record, "11") && !(details_60m(record) && !seen_60m_)) {
    ++records_;
    return another(line);
  }
  // index is how many records came before this one; 0 means this is the file's first line.
  const std::size_t index = records_++;
  const auto here = [&](std::string text) { return Misplaced{line, std::string(record), std::move(text)}; };
  if (index == 0) ecf_ = ecf;
  if (record == head) {
    if (head_line_ != 0) return here("o registro " + std::string(head) + " aparece uma só vez; já está na linha " + std::to_string(head_line_));
    head_line_ = line;
    if (index != 0) return here("o registro " + std::string(head) + " vem na primeira linha do arquivo");
  } else if (index == 0) {
    // An 11 typed first is remembered, so a later 11 is reported as a repeat and at_end does not
    // ask for it.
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
  // Set only after the checks, so a 60M makes later 60A, 60D and 60I lines acceptable.
  if (record == "60M") seen_60m_ = true;
  return ascending(record, line);
}

// Same type as the line before: that line's rank joins the highest seen, and only the line number
// moves on, so a run keeps its first record's name.
std::optional<Misplaced> OrderRules::another(std::size_t line) {
  if (previous_.rank > highest_) {
    highest_ = previous_.rank;
    highest_at_ = previous_;
  }
  previous_.line = line;
  return std::nullopt;
}

// highest_ is the greatest rank among the lines before previous_, so a drop can be blamed on the
// one line that jumped ahead. With 50, 54, 51 the 54 is reported as early; with 50, 54, 55, 51 the
// 51 is reported as coming after the 54.
std::optional<Misplaced> OrderRules::ascending(std::string_view record, std::size_t line) {
  if (previous_.line != 0 && esc::SameText(record, previous_.record)) return another(line);  // most lines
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
    // previous_ is left as it is, so the lines after are still compared with the line before this
    // one.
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

// Only for a SINTEGRA file whose record 10 was seen, with neither an 11 nor an earlier missing-11
// finding.
std::optional<std::string> OrderRules::at_end() const {
  if (records_ > 0 && !ecf_ && head_line_ != 0 && line_11_ == 0 && !missing_11_)
    return std::string("falta o registro 11, que vem logo depois do registro 10");
  return std::nullopt;
}

// Levenshtein distance kept in one row, with ASCII letters compared regardless of case: "88sf" to
// "88SF" is 0, and "50" to "55" is 1. diagonal holds the previous row's value at j-1 before it is
// overwritten.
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

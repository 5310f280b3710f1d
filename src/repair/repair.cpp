#include "repair/repair.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <numeric>

#include "check/file.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"
#include "records/totals.hpp"

namespace esc {

namespace {

// The checker's own readers of digits, blanks and dates: a repair reads a field as the rule did.
using checking::blank;
using checking::days_in;
using checking::digits;
using checking::number_of;
using checking::real_date;
using checking::trim;

// A repair can bring to light a fault the checker could not see before it (the fields
// of a line of the wrong length are not judged): the output is repaired again until
// nothing changes, a few rounds at most.
constexpr int kMostRounds = 4;
constexpr std::string_view kTotalsType = "90";
constexpr std::string_view kHeadType = "10";
constexpr std::string_view kSecondType = "11";
// Record 90 repeats record 10's CNPJ and state registration, columns 3 to 30.
constexpr std::size_t kTaxpayerAt = 2;
constexpr std::size_t kTaxpayerWidth = 28;

struct Line {
  std::string_view text;  // without its line break
  std::size_t origin;     // its 1-based line in the input; 0 for a line corrigir wrote
  bool crlf;
};

// The lines as the checker's reader numbers them: LF ends a line, a CR before it is
// part of the break.
std::vector<Line> split(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = bytes.size();
    std::string_view text = bytes.substr(at, end - at);
    const bool crlf = ended && !text.empty() && text.back() == '\r';
    if (crlf) text.remove_suffix(1);
    lines.push_back({text, lines.size() + 1, crlf});
    at = ended ? end + 1 : end;
  }
  return lines;
}

bool alnum(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The place of a record type in the file: 10, 11, then ascending types, 60R after the
// 60M group and 61R after 61, the states' 88 records one type, 90 last.
int rank_of(std::string_view type) {
  if (type == kHeadType) return 0;
  if (type == kSecondType) return 1;
  return number_of(type.substr(0, 2)) * 10 + (type == "60R" || type == "61R" ? 1 : 0);
}

std::string record_name(const NamedLayout& n) { return std::string(n.builder.substr(std::string_view("Registro").size())); }

// Index of the field that starts at 1-based `column`, or the number of fields.
std::size_t field_at(const Layout& layout, std::size_t column) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (field_column(layout, i) == column && field_width(layout.fields[i]) > 0) return i;
  return layout.fields.size();
}
std::size_t field_named(const Layout& layout, std::string_view prefix) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name.starts_with(prefix)) return i;
  return layout.fields.size();
}

bool answered(std::string_view rule) {
  for (const Fix& f : all_fixes())
    if (f.rule == rule) return true;
  return false;
}

struct Judgement {
  std::vector<Finding> findings;
  std::size_t errors = 0;
  std::size_t warnings = 0;
};

// The reference tables a session reads, to start another session (or the same one
// again) on them, whichever way the host named them.
struct Tables {
  std::filesystem::path cfop;
  std::filesystem::path ncm;
};
void start(Session& s, const Tables& tables) {
  Finaliza_SIntegra(s);
  Inicia_SIntegra(s, {});
  s.cfop.set_path(tables.cfop);
  s.ncm.set_path(tables.ncm);
}

Judgement judge(Session& session, const Tables& tables, std::string_view bytes, bool estrito) {
  start(session, tables);
  Judgement j;
  Checker checker(session, {.utf8 = false, .estrito = estrito}, [&](const Finding& f) { j.findings.push_back(f); });
  LineReader reader = LineReader::of_memory(bytes);
  FileLine line;
  while (reader.next(line) && checker.line(line)) {
  }
  checker.finish(reader);
  j.errors = checker.errors();
  j.warnings = checker.warnings();
  return j;
}

// One round: the lines of `in`, repaired where the findings of `in` say.
class Round {
 public:
  Round(const std::vector<Line>& in, const std::vector<Finding>& findings, const RepairOptions& options,
        const Tables& tables)
      : in_(in), findings_(findings), options_(options), tables_(tables) {}

  bool run();
  std::vector<Line> out;
  std::vector<Change> changes;
  std::deque<std::string> texts;  // the lines rewritten, where `out` points

 private:
  struct Placed {
    const NamedLayout* named = nullptr;
    int rank = -1;
  };
  void change(const Line& line, std::string_view fix_id, std::string record, std::string field, std::string before,
              std::string after, bool removed = false) {
    changes.push_back({line.origin, removed ? std::size_t{0} : std::size_t(-1), &fix(fix_id), std::move(record),
                       std::move(field), std::move(before), std::move(after), 0});
  }
  std::string repair_line(const Line& line, std::span<const Finding* const> found);
  void repair_field(const Line& line, const Layout& layout, const std::string& record, std::string& text,
                    const Finding& f);
  bool order();
  bool totals(std::size_t dropped);
  bool sound_alone(std::string_view line, std::size_t origin);
  const NamedLayout* place(std::string_view text) { return place_line(text, uf_, candidates_); }

  const std::vector<Line>& in_;
  const std::vector<Finding>& findings_;
  const RepairOptions& options_;
  const Tables& tables_;
  std::string uf_;
  std::vector<const NamedLayout*> candidates_;
  bool layout_faults_ = false;  // some record line not of its record's length
};

bool Round::run() {
  bool lf = false, want_order = false, want_totals = false, arrangement = false;
  for (const Finding& f : findings_) {
    const std::string_view rule = f.rule->id;
    lf = lf || rule == "CRLF";
    want_order = want_order || rule == "ORDEM" || rule == "ORDEM-10-11" || (rule == "R90-FIM" && f.record.empty());
    want_totals = want_totals || rule.starts_with("R90-") || (f.record == kTotalsType && (rule == "LINHA" || rule == "FORMA"));
    arrangement = arrangement || (options_.estrito && rule == "ESCRITA" && f.record == kTotalsType);
    layout_faults_ = layout_faults_ || (rule == "LINHA" && !f.record.empty()) || rule == "TIPO";
  }
  // Nothing any repair answers: the file stays as it is.
  const bool any = std::any_of(findings_.begin(), findings_.end(), [&](const Finding& f) {
    return answered(f.rule->id) && (f.rule->id != "ESCRITA" || options_.estrito);
  });
  if (!any) return false;

  for (const Line& l : in_) {
    if (l.text.starts_with(kHeadType)) {
      const NamedLayout* named = place(l.text);
      if (named != nullptr && named->layout->length == l.text.size()) {
        std::size_t uf = field_named(*named->layout, "Unidade da Federação");
        if (uf < named->layout->fields.size()) uf_ = std::string(trim(field_text(*named->layout, uf, l.text)));
      }
      break;
    }
  }

  std::vector<const Finding*> by_line;
  by_line.reserve(findings_.size());
  for (const Finding& f : findings_) by_line.push_back(&f);
  std::stable_sort(by_line.begin(), by_line.end(), [](const Finding* a, const Finding* b) { return a->line < b->line; });
  auto next = by_line.begin();

  bool changed = false;
  std::size_t dropped = 0;
  std::size_t lf_lines = 0;
  std::size_t first_lf = 0;
  out.reserve(in_.size());
  for (std::size_t n = 1; n <= in_.size(); ++n) {
    const Line& line = in_[n - 1];
    while (next != by_line.end() && (*next)->line < n) ++next;
    auto last = next;
    while (last != by_line.end() && (*last)->line == n) ++last;
    const std::span<const Finding* const> found(by_line.data() + (next - by_line.begin()),
                                                static_cast<std::size_t>(last - next));
    if (!line.crlf && lf_lines++ == 0) first_lf = line.origin;
    if (blank(line.text) && std::any_of(found.begin(), found.end(), [](const Finding* f) {
          return f->rule->id == "LINHA" || f->rule->id == "TIPO";
        })) {
      change(line, "LINHA-EM-BRANCO", "", "", std::string(line.text), "", true);
      ++dropped;
      changed = true;
      continue;
    }
    if (found.empty()) {
      out.push_back({line.text, line.origin, true});
      continue;
    }
    std::string text = repair_line(line, found);
    if (text != line.text) {
      changed = true;
      texts.push_back(std::move(text));
      out.push_back({texts.back(), line.origin, true});
    } else {
      out.push_back({line.text, line.origin, true});
    }
  }
  if (lf && lf_lines > 0) {
    Line first{{}, first_lf, false};
    change(first, "FIM-DE-LINHA", "", "", first_lf == in_.size() && !in_.back().crlf ? "sem fim de linha" : "LF", "CR LF");
    changes.back().more = lf_lines - 1;
    changed = true;
  }
  if (want_order) changed = order() || changed;
  if (want_totals || dropped > 0 || arrangement) changed = totals(dropped) || changed;
  return changed;
}

std::string Round::repair_line(const Line& line, std::span<const Finding* const> found) {
  std::string text(line.text);
  const NamedLayout* named = place(text);
  // The EAD line's digest covers the E lines' text: only their line ends may change.
  if (named == nullptr || named->layout->type == kTotalsType || named->layout->type.starts_with("E")) return text;
  const Layout& layout = *named->layout;
  const std::string record = record_name(*named);
  const bool wrong_length = std::any_of(found.begin(), found.end(), [](const Finding* f) { return f->rule->id == "LINHA"; });
  // A line of the wrong length had its fields judged by nobody: brought to its length,
  // they must be sound, or the blanks were not the only fault (a field shifted).
  if (wrong_length && text.size() > layout.length && blank(std::string_view(text).substr(layout.length)) &&
      sound_alone(std::string_view(text).substr(0, layout.length), line.origin)) {
    std::string before = text;
    text.resize(layout.length);
    change(line, "LINHA-LONGA", record, "", std::move(before), text);
  } else if (wrong_length && text.size() < layout.length) {
    // Every column missing must belong to a field left blank by the layout or be the
    // end of a text field: blanks there add nothing.
    bool padding = true;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const Field& f = layout.fields[i];
      const std::size_t end = field_column(layout, i) - 1 + field_width(f);
      if (end <= text.size()) continue;
      padding = padding && (f.form == Form::Filler || f.form == Form::Text);
    }
    if (padding && sound_alone(text + std::string(layout.length - text.size(), ' '), line.origin)) {
      std::string before = text;
      text.resize(layout.length, ' ');
      change(line, "LINHA-CURTA", record, "", std::move(before), text);
    }
  }
  if (text.size() != layout.length) return text;
  for (const Finding* f : found) repair_field(line, layout, record, text, *f);
  return text;
}

void Round::repair_field(const Line& line, const Layout& layout, const std::string& record, std::string& text,
                         const Finding& f) {
  const std::string_view rule = f.rule->id;
  const std::size_t i = field_at(layout, f.column);
  if (i >= layout.fields.size()) return;
  const Field& field = layout.fields[i];
  const std::size_t at = field_column(layout, i) - 1;
  const std::size_t width = field_width(field);
  const std::string have = text.substr(at, width);
  std::string want;
  std::string_view fix_id;
  if (rule == "FORMA") {
    const std::string_view value = trim(have);
    if (field.form == Form::Filler) {
      if (!blank(have) && have.find_first_not_of("0 ") == std::string::npos) {
        want.assign(width, ' ');
        fix_id = "BRANCOS";
      }
    } else if (field.form == Form::Text || field.form == Form::TextOrNumber ||
               (field.form == Form::Number && field.layout_text) ||
               (field.form == Form::InscEst && alnum(value))) {
      if (!value.empty() && have.front() == ' ') {
        want = std::string(value) + std::string(width - value.size(), ' ');
        fix_id = "TEXTO-A-ESQUERDA";
      }
    } else if (field.form == Form::Number && field.decimals == 0 && digits(value) && have.find(' ') != std::string::npos) {
      // A code, count or number: its digits stand as they are; an amount never.
      want = std::string(width - value.size(), '0') + std::string(value);
      fix_id = "NUMERO-A-DIREITA";
    }
  } else if (rule == "R54-ITEM" && field.name.starts_with("CST") && !blank(have)) {
    const std::size_t item = field_named(layout, "Número de Ordem do Item");
    const std::string_view number = item < layout.fields.size() ? field_text(layout, item, text) : std::string_view{};
    if (number == "991" || number == "992" || number == "993" || number == "999") {
      want.assign(width, ' ');
      fix_id = "CST-ITEM-DESPESA";
    }
  } else if (rule == "R10-CONVENIO" && !layout_faults_ && (have == "1" || have == "2")) {
    want = "3";
    fix_id = "CONVENIO";
  } else if (rule == "R10-PERIODO" && field.name.starts_with("Data Final")) {
    const std::size_t first = field_named(layout, "Data Inicial");
    const std::string_view start = first < layout.fields.size() ? field_text(layout, first, text) : std::string_view{};
    if (real_date(start) && start.substr(6) == "01" && real_date(have) && have.substr(0, 6) == start.substr(0, 6)) {
      const int days = days_in(number_of(start.substr(0, 4)), number_of(start.substr(4, 2)));
      want = std::string(start.substr(0, 6)) + std::to_string(days);
      fix_id = "PERIODO-FIM";
    }
  }
  if (fix_id.empty() || want == have) return;
  text.replace(at, width, want);
  change(line, fix_id, record, std::string(field.name), have, want);
}

// Whether `line` has no finding of its own when judged after the file's records 10 and 11.
bool Round::sound_alone(std::string_view line, std::size_t origin) {
  std::string bytes;
  for (std::string_view type : {kHeadType, kSecondType})
    for (const Line& l : in_)
      if (l.text.starts_with(type) && l.origin != origin) {
        bytes.append(l.text).append("\r\n");
        break;
      }
  const std::size_t at = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  bytes.append(line).append("\r\n");
  Session s;
  start(s, tables_);
  for (const Finding& f : check_bytes(s, bytes)) {
    const std::string_view rule = f.rule->id;
    // Alone at the top, a line with a null byte makes a binary file: its fields unjudged.
    if (rule == "ARQUIVO") return false;
    if (f.line == at && (rule == "FORMA" || rule == "CAMPO" || rule == "LINHA" || rule == "TEXTO" || rule == "TIPO"))
      return false;
  }
  return true;
}

// Stable order by type, when every line is a record and record 10 is one.
bool Round::order() {
  std::vector<int> ranks(out.size());
  std::size_t heads = 0, seconds = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const NamedLayout* named = out[k].text.starts_with(kTotalsType) ? nullptr : place(out[k].text);
    if (out[k].text.starts_with(kTotalsType)) ranks[k] = rank_of(kTotalsType);
    else if (named == nullptr || named->layout->type.starts_with("E")) return false;
    else ranks[k] = rank_of(named->layout->type);
    heads += ranks[k] == 0;
    seconds += ranks[k] == 1;
  }
  if (heads != 1 || seconds > 1) return false;
  std::vector<std::size_t> at(out.size());
  std::iota(at.begin(), at.end(), 0);
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
  // The checker's order findings, by the input line they name.
  std::vector<const Finding*> named_at;
  for (const Finding& f : findings_) {
    const std::string_view rule = f.rule->id;
    if (rule != "ORDEM" && rule != "ORDEM-10-11" && rule != "R90-FIM") continue;
    if (f.line == 0 || f.line > in_.size()) continue;
    const std::size_t origin = in_[f.line - 1].origin;
    if (named_at.size() <= origin) named_at.resize(origin + 1, nullptr);
    if (named_at[origin] == nullptr) named_at[origin] = &f;
  }
  bool moved = false;
  std::vector<Line> sorted;
  sorted.reserve(out.size());
  for (std::size_t k = 0; k < at.size(); ++k) {
    sorted.push_back(out[at[k]]);
    if (at[k] == k) continue;
    moved = true;
    // Reported for the lines the checker named, not for every line that shifted.
    const std::size_t origin = out[at[k]].origin;
    const Finding* f = origin < named_at.size() ? named_at[origin] : nullptr;
    if (f != nullptr)
      change(out[at[k]], f->rule->id == "ORDEM-10-11" ? "ORDEM-10-11" : "ORDEM", f->record, "",
             "linha " + std::to_string(origin), "");
  }
  out = std::move(sorted);
  return moved;
}

// Record 90 written again from the lines as they now are, when one record 10 (accepted
// by the library), one record 11 and records only make it certain.
bool Round::totals(std::size_t dropped) {
  const NamedLayout* head = nullptr;
  std::string_view head_line;
  std::size_t seconds = 0;
  std::array<std::int32_t, static_cast<std::size_t>(Counter::kCount)> counters{};
  std::vector<std::size_t> old;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::string_view text = out[k].text;
    if (text.starts_with(kTotalsType)) {
      old.push_back(k);
      continue;
    }
    const NamedLayout* named = place(text);
    if (named == nullptr || named->layout->type.starts_with("E")) return false;
    if (named->layout->type == kHeadType) {
      if (head != nullptr) return false;
      head = named;
      head_line = text;
    }
    seconds += named->layout->type == kSecondType;
    if (named->layout->counter != Counter::None) ++counters[static_cast<std::size_t>(named->layout->counter)];
  }
  if (head == nullptr || seconds != 1 || head_line.size() != head->layout->length) return false;
  Session s;
  start(s, tables_);
  const std::vector<std::string> args = read_arguments(*head->layout, head_line);
  const std::vector<std::string_view> views(args.begin(), args.end());
  if (!build(s, *head->layout, views).accepted) return false;
  s.counters = counters;
  std::vector<std::string> lines;
  for (std::int32_t i = 0;; ++i) {
    Built b = Registro90(s, i);
    if (!b.accepted) break;
    lines.push_back(std::move(b.text));
  }
  // The library writes record 10's state registration in its own form; record 90 copies
  // record 10 as the file has it, so the two must be the same text.
  if (lines.empty() || lines[0].substr(kTaxpayerAt, kTaxpayerWidth) != head_line.substr(kTaxpayerAt, kTaxpayerWidth)) return false;
  bool same = old.size() == lines.size() && old.back() + 1 == out.size();
  for (std::size_t k = 0; same && k < old.size(); ++k) same = out[old[k]].text == lines[k];
  if (same) return false;

  // The rule the rebuilt lines answer: the first one found on record 90.
  std::string_view fix_id = dropped > 0 ? "90-99" : "90-TOTAL";
  for (const Finding& f : findings_) {
    const std::string_view rule = f.rule->id;
    if (rule.starts_with("R90-") && !(rule == "R90-FIM" && f.record.empty())) {
      for (const Fix& x : all_fixes())
        if (x.rule == rule) fix_id = x.id;
      break;
    }
    if (rule == "ESCRITA" && f.record == kTotalsType) fix_id = "90-ARRANJO";
  }
  std::vector<Line> old_lines;
  for (std::size_t k : old) old_lines.push_back(out[k]);
  std::erase_if(out, [&](const Line& l) { return l.text.starts_with(kTotalsType); });
  for (std::size_t k = 0; k < std::max(old_lines.size(), lines.size()); ++k) {
    const Line where = k < old_lines.size() ? old_lines[k] : Line{{}, 0, true};
    change(where, fix_id, "90", "", k < old_lines.size() ? std::string(old_lines[k].text) : std::string(),
           k < lines.size() ? lines[k] : std::string(), k >= lines.size());
    if (k < lines.size()) {
      texts.push_back(std::move(lines[k]));
      out.push_back({texts.back(), where.origin, true});
      changes.back().output_line = out.size();
    }
  }
  return true;
}

std::string joined(const std::vector<Line>& lines) {
  std::size_t size = 0;
  for (const Line& l : lines) size += l.text.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const Line& l : lines) {
    bytes += l.text;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

namespace {

Repair repair(Session& session, std::string_view bytes, RepairOptions options, std::string* owned) {
  const Tables tables{session.cfop.path(), session.ncm.path()};
  Repair r;
  Judgement j = judge(session, tables, bytes, options.estrito);
  std::vector<Line> lines = split(bytes);

  // Files that are not repaired: not of either format, lines that cannot be read whole,
  // a fiscal printer's signed file (its signature covers every byte).
  const bool other = std::any_of(j.findings.begin(), j.findings.end(), [](const Finding& f) { return f.rule->id == "ARQUIVO"; });
  const bool long_line = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.text.size() > LineReader::kKeptBytes; });
  const bool cotepe = std::any_of(j.findings.begin(), j.findings.end(), [](const Finding& f) { return f.rule->id == "COTEPE"; });
  if (other || long_line) r.refused = "o arquivo não é um arquivo do SINTEGRA ou eletrônico de ECF que se possa ler inteiro";
  else if (cotepe) r.refused = "arquivo do Ato COTEPE/ICMS 17/04, assinado pela impressora fiscal: nenhum byte é alterado";

  std::string current;  // the last round's output
  std::deque<std::deque<std::string>> kept;  // rewritten lines the next round still points into
  bool changed = false;
  for (int round = 0; r.refused.empty() && round < kMostRounds; ++round) {
    Round step(lines, j.findings, options, tables);
    if (!step.run()) break;
    changed = true;
    const bool only_line_ends = std::all_of(step.changes.begin(), step.changes.end(),
                                            [](const Change& c) { return c.fix->id == "FIM-DE-LINHA"; });
    for (Change& c : step.changes) r.changes.push_back(std::move(c));
    std::string next = joined(step.out);
    kept.push_back(std::move(step.texts));
    lines = std::move(step.out);
    current = std::move(next);
    // `lines` points into the texts kept and into the input; the next round reads
    // `current` through them, which holds the same text.
    if (only_line_ends) {
      // The same texts on the same line numbers: the checker's judgement is the one it
      // gave, but for the line ends (a test holds this against judging the output).
      std::erase_if(j.findings, [](const Finding& f) { return f.rule->id == "CRLF"; });
      j.errors = static_cast<std::size_t>(std::count_if(j.findings.begin(), j.findings.end(),
                                                        [](const Finding& f) { return f.severity == Severity::Erro; }));
      j.warnings = j.findings.size() - j.errors;
      continue;
    }
    j = judge(session, tables, current, options.estrito);
  }
  if (changed) r.bytes = std::move(current);

  // Output lines of the changes, from the lines' origins.
  std::vector<std::size_t> position;
  r.origin.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t origin = lines[k].origin;
    r.origin.push_back(origin);
    if (origin == 0) continue;
    if (position.size() <= origin) position.resize(origin + 1, 0);
    position[origin] = k + 1;
  }
  for (Change& c : r.changes)
    if (c.output_line == std::size_t(-1)) c.output_line = c.input_line < position.size() ? position[c.input_line] : 0;

  start(session, tables);  // the session as it was given: started, and nothing of this file in it
  r.errors = j.errors;
  r.warnings = j.warnings;
  std::vector<const NamedLayout*> candidates;
  std::string uf;
  for (Finding& f : j.findings) {
    Pending p;
    if (f.line >= 1 && f.line <= lines.size()) {
      const Line& line = lines[f.line - 1];
      p.input_line = line.origin;
      if (!f.field.empty()) {
        const NamedLayout* named = place_line(line.text, uf, candidates);
        if (named != nullptr) {
          const std::size_t i = field_at(*named->layout, f.column);
          if (i < named->layout->fields.size()) p.value = std::string(field_text(*named->layout, i, line.text));
        }
      }
    }
    p.decide = decision(f.rule->id, f.field);
    p.finding = std::move(f);
    r.pending.push_back(std::move(p));
  }
  // Last: the lines above point into the input.
  if (!changed) r.bytes = owned != nullptr ? std::move(*owned) : std::string(bytes);
  return r;
}

}  // namespace

Repair corrigir(Session& session, std::string_view bytes, RepairOptions options) {
  return repair(session, bytes, options, nullptr);
}

Repair corrigir(Session& session, std::string&& bytes, RepairOptions options) {
  return repair(session, bytes, options, &bytes);
}

}  // namespace esc

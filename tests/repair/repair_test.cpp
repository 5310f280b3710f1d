// corrigir on whole files: every repair's own example planted in a file validar finds
// nothing in must give that file back, its facts unchanged and its rule gone; what only a
// person decides is listed and left as written; a clean file and corrigir's own output
// come out byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "records/catalog.hpp"
#include "records/reader.hpp"
#include "repair/repair.hpp"
#include "session/session.hpp"

namespace esc {
namespace {

using Lines = std::vector<std::string>;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Lines split_lines(const std::string& bytes) {
  Lines lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string join(const Lines& lines, std::string_view end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + std::string(end);
  return out;
}

const std::string kClean = read_file(ESCRITURADOR_SOURCE_DIR "/tests/check/base.txt");

Repair repaired(std::string_view bytes, RepairOptions options = {}) {
  Session session;
  Inicia_SIntegra(session, ESCRITURADOR_SOURCE_DIR "/data/");
  return corrigir(session, bytes, options);
}

std::vector<Finding> findings(std::string_view bytes, bool estrito = false) {
  Session session;
  Inicia_SIntegra(session, ESCRITURADOR_SOURCE_DIR "/data/");
  return check_bytes(session, bytes, {.estrito = estrito});
}

std::map<std::string, std::size_t> by_rule(const std::vector<Finding>& found) {
  std::map<std::string, std::size_t> n;
  for (const Finding& f : found) ++n[std::string(f.rule->id)];
  return n;
}

std::string listed(const std::vector<Finding>& found) {
  std::string out;
  for (const Finding& f : found)
    out += std::to_string(f.line) + ":" + std::to_string(f.column) + " [" + std::string(f.rule->id) + "] " + f.record +
           " " + f.field + ": " + f.message + "\n";
  return out;
}

// Every fact of every line that came through is the same in the output: lines paired by
// their origin, fields sliced through the layout tables.
void expect_facts_kept(std::string_view input, const Repair& r) {
  const Lines in = split_lines(std::string(input));
  const Lines out = split_lines(r.bytes);
  ASSERT_EQ(r.origin.size(), out.size());
  std::map<std::size_t, std::vector<std::string_view>> declared;  // by input line: the fields a row may set
  for (const Change& c : r.changes)
    if (!c.fix->declared.empty()) declared[c.input_line].push_back(c.fix->declared);
  std::map<std::size_t, std::size_t> moved;
  for (std::size_t o = 1; o <= out.size(); ++o)
    if (r.origin[o - 1] != 0) moved[o] = r.origin[o - 1];
  std::vector<const NamedLayout*> candidates;
  for (const auto& [o, i] : moved) {
    ASSERT_LE(i, in.size());
    ASSERT_LE(o, out.size());
    if (in[i - 1].starts_with("90")) continue;  // rebuilt from the lines: it states no fact of its own
    const NamedLayout* named = place_line(out[o - 1], "", candidates);
    if (named == nullptr) {  // a line of no layout is never changed
      EXPECT_EQ(in[i - 1], out[o - 1]);
      continue;
    }
    const Layout& layout = *named->layout;
    for (std::size_t k = 0; k < layout.fields.size(); ++k) {
      const Field& f = layout.fields[k];
      const auto& may = declared[i];
      if (std::any_of(may.begin(), may.end(), [&](std::string_view d) { return f.name.starts_with(d); })) continue;
      EXPECT_EQ(fact(f, field_text(layout, k, in[i - 1])), fact(f, field_text(layout, k, out[o - 1])))
          << "line " << i << " field " << f.name;
    }
  }
}

// The first line that starts with `prefix`, 0-based.
std::size_t line_of(const Lines& lines, std::string_view prefix) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].starts_with(prefix)) return k;
  ADD_FAILURE() << "no line starts with " << prefix;
  return 0;
}

std::string planted(const Example& e) {
  Lines lines = split_lines(kClean);
  std::vector<const NamedLayout*> candidates;
  switch (e.plant) {
    case Plant::Field: {
      std::string& line = lines[line_of(lines, e.record)];
      const NamedLayout* named = place_line(line, "", candidates);
      const Layout& layout = *named->layout;
      std::size_t i = 0;
      while (i < layout.fields.size() && !layout.fields[i].name.starts_with(e.field)) ++i;
      EXPECT_LT(i, layout.fields.size()) << e.field;
      std::string text(e.text);
      text.resize(field_width(layout.fields[i]), ' ');
      line.replace(field_column(layout, i) - 1, text.size(), text);
      break;
    }
    case Plant::Columns: lines[line_of(lines, e.record)].replace(e.column - 1, e.text.size(), e.text); break;
    case Plant::BlankLineAfter: lines.insert(lines.begin() + line_of(lines, e.record) + 1, ""); break;
    case Plant::LfEnds: return join(lines, "\n");
    case Plant::Append: lines[line_of(lines, e.record)] += e.text; break;
    case Plant::CutEnd: {
      std::string& line = lines[line_of(lines, e.record)];
      line.resize(line.size() - e.text.size());
      break;
    }
    case Plant::MoveToEnd: {
      const std::size_t k = line_of(lines, e.record);
      std::string line = lines[k];
      lines.erase(lines.begin() + k);
      lines.insert(lines.begin() + line_of(lines, "90"), line);
      break;
    }
    case Plant::Remove: lines.erase(lines.begin() + line_of(lines, e.record)); break;
  }
  return join(lines);
}

TEST(Corrigir, CleanFileComesOutByteForByte) {
  ASSERT_EQ(listed(findings(kClean, true)), "");
  const Repair r = repaired(kClean, {.estrito = true});
  EXPECT_EQ(r.bytes, kClean);
  EXPECT_TRUE(r.changes.empty());
  EXPECT_TRUE(r.pending.empty());
  EXPECT_EQ(r.errors, 0u);
}

// With ESCRITURADOR_PLANTADOS_CORRIGIR naming a folder, each planted file is also
// written there, for the web page's test to compare its repair with corrigir's.
void keep_planted(const std::string& name, const std::string& bytes) {
  const char* dir = std::getenv("ESCRITURADOR_PLANTADOS_CORRIGIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream out(std::string(dir) + "/" + name + ".txt", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "could not write the planted file into " << dir;
}

// One loop over the table: each row's example is found by its rule, and corrigir gives
// back the clean file, reporting the change under that row, facts unchanged.
TEST(Corrigir, EveryRepairMendsItsOwnExample) {
  for (const Fix& row : all_fixes()) {
    SCOPED_TRACE(std::string(row.id));
    const std::string bad = planted(row.example);
    keep_planted(std::string(row.id), bad);
    const auto before = by_rule(findings(bad, row.estrito));
    EXPECT_GT(before.count(std::string(row.rule)), 0u) << listed(findings(bad, row.estrito));
    const Repair r = repaired(bad, {.estrito = row.estrito});
    EXPECT_EQ(r.bytes, kClean) << listed(findings(r.bytes));
    EXPECT_TRUE(r.refused.empty());
    EXPECT_TRUE(std::any_of(r.changes.begin(), r.changes.end(), [&](const Change& c) { return c.fix == &row; }));
    EXPECT_EQ(r.errors, 0u);
    expect_facts_kept(bad, r);
    // Without --estrito an aviso's difference is left alone.
    if (row.estrito) {
      EXPECT_EQ(repaired(bad).bytes, bad);
    }
  }
}

// What only a person can decide: planted, left exactly as written, and listed with the
// field as written and what to decide.
struct PersonCase {
  const char* name;
  Example plant;
  const char* rule;
  const char* value;  // the field as written, as the list must show it; "" for none
};
const PersonCase kPersonCases[] = {
    {"check digits of a CNPJ", {Plant::Field, "50", "CNPJ", "07351962000135"}, "CAMPO", "07351962000135"},
    {"a state registration", {Plant::Field, "50", "Inscrição Estadual", "64738120011"}, "CAMPO", "64738120011   "},
    {"a date outside the period", {Plant::Field, "50", "Data de Emissão", "20130203"}, "CAMPO", "20130203"},
    {"an item without its invoice", {Plant::Field, "54", "Número", "004522"}, "R54-50", "07351962000134"},
    {"an item's CFOP against its invoice's", {Plant::Field, "54", "CFOP", "1102"}, "R54-50", "07351962000134"},
    {"an amount written as text", {Plant::Field, "50", "Valor Total", "3412,50"}, "FORMA", "3412,50      "},
    {"a product without record 75", {Plant::Remove, "752013010120130131AZE500"}, "R75-PRODUTO", "AZE500        "},
    {"a cancelled invoice with values",
     {Plant::Field, "5019384726000101", "Valor Total", "0000000010000"}, "R50-CANCELADA", "0000000010000"},
};

TEST(Corrigir, WhatAPersonDecidesIsListedAndLeftAsWritten) {
  for (const PersonCase& c : kPersonCases) {
    SCOPED_TRACE(c.name);
    const std::string bad = planted(c.plant);
    keep_planted("pessoa-" + std::to_string(&c - kPersonCases), bad);
    const Repair r = repaired(bad);
    // A line taken away leaves record 90 to be counted again, and nothing else.
    auto records = [](const std::string& bytes) {
      Lines lines = split_lines(bytes);
      std::erase_if(lines, [](const std::string& l) { return l.starts_with("90"); });
      return lines;
    };
    EXPECT_EQ(records(r.bytes), records(bad));
    for (const Change& change : r.changes) EXPECT_EQ(change.record, "90") << change.fix->id;
    auto listed_here = std::find_if(r.pending.begin(), r.pending.end(),
                                    [&](const Pending& p) { return p.finding.rule->id == c.rule; });
    ASSERT_NE(listed_here, r.pending.end()) << listed(findings(bad)) << bad.substr(0, 400);
    EXPECT_EQ(listed_here->value, c.value);
    EXPECT_FALSE(listed_here->decide.empty());
    EXPECT_NE(listed_here->input_line, 0u);
  }
}

// Several defects at once, mechanical and not: one run mends the first, lists the
// second, and a second run changes nothing.
TEST(Corrigir, RepairsTogetherAndIsIdempotent) {
  Lines lines = split_lines(planted({Plant::Field, "50", "CNPJ", "07351962000135"}));
  lines.insert(lines.begin() + 4, "");
  lines.insert(lines.begin() + 7, "   ");
  lines[line_of(lines, "60A")].resize(100);                      // short: its filler
  lines[line_of(lines, "75")] += "    ";                          // long: blanks
  std::swap(lines[line_of(lines, "53")], lines[line_of(lines, "54")]);  // out of order
  lines.erase(lines.begin() + static_cast<long>(line_of(lines, "90")));  // no record 90
  const std::string bad = join(lines, "\n");
  const Repair r = repaired(bad);
  EXPECT_TRUE(r.refused.empty());
  const auto left = by_rule(findings(r.bytes));
  // The invoice's CNPJ is a person's to decide, and its items now name no invoice.
  const std::map<std::string, std::size_t> person{{"CAMPO", 1}, {"R51-50", 1}, {"R54-50", 2}};
  EXPECT_EQ(left, person) << listed(findings(r.bytes));
  EXPECT_EQ(r.errors, 4u);
  expect_facts_kept(bad, r);
  std::map<std::string, std::size_t> changed;
  for (const Change& c : r.changes) ++changed[std::string(c.fix->id)];
  for (const char* id : {"LINHA-EM-BRANCO", "LINHA-CURTA", "LINHA-LONGA", "ORDEM", "90-FIM", "FIM-DE-LINHA"})
    EXPECT_GT(changed[id], 0u) << id;

  const Repair again = repaired(r.bytes);
  EXPECT_EQ(again.bytes, r.bytes);
  EXPECT_TRUE(again.changes.empty());
}

// A fiscal-printer file: its line ends and blank lines only, since the EAD line's digest
// covers the lines' text.
TEST(Corrigir, FiscalPrinterFileGetsItsLineEndsOnly) {
  const std::string clean = read_file(ESCRITURADOR_SOURCE_DIR "/tests/check/base-ecf.txt");
  ASSERT_EQ(listed(findings(clean)), "");
  Lines lines = split_lines(clean);
  lines.insert(lines.begin() + 2, "");
  const Repair r = repaired(join(lines, "\n"));
  EXPECT_EQ(r.bytes, clean);
  EXPECT_EQ(r.errors, 0u);
  // A field out of its form stays as written.
  lines = split_lines(clean);
  const std::size_t at = lines[1].find_first_not_of(' ', 3);
  lines[1].insert(at, " ");
  lines[1].pop_back();
  const std::string shifted = join(lines);
  const Repair kept = repaired(shifted);
  EXPECT_EQ(kept.bytes, shifted);
  EXPECT_TRUE(kept.changes.empty());
}

// Record 10's state registration with a character the library drops: record 90, which
// repeats record 10 as written, is not written in the library's form of it.
TEST(Corrigir, RecordNinetyOnlyWhereItCopiesRecordTen) {
  Lines lines = split_lines(kClean);
  lines[0][28] = '?';  // the registration's first filling blank
  lines.pop_back();
  const std::string bad = join(lines);
  const Repair r = repaired(bad);
  EXPECT_EQ(r.bytes, bad);
  const auto left = by_rule(findings(r.bytes));
  EXPECT_EQ(left.count("R90-10"), 0u);
  EXPECT_EQ(left.count("R90-FIM"), 1u) << listed(findings(r.bytes));
}

// A short line is padded only where its fields, judged, are sound. Without records 10
// and 11 to go before it, a line with a null byte is judged as a binary file, never as a
// line: it stays short rather than gain two fields out of their form.
TEST(Corrigir, AShortLineNobodyJudgedIsNotPadded) {
  const std::string bad("85\n8823\x17\x00\x17" "0\x17\x00\x08\x17\x00\xff\xff\xff\x08\x17\x00\x08\x17\x00\x08", 26);
  const Repair r = repaired(bad);
  for (const Change& c : r.changes) EXPECT_NE(c.fix->id, "LINHA-CURTA");
  EXPECT_EQ(split_lines(r.bytes), split_lines(bad));
  EXPECT_EQ(by_rule(findings(r.bytes))["FORMA"], by_rule(findings(bad))["FORMA"]) << listed(findings(r.bytes));
}

TEST(Corrigir, FilesItDoesNotTouch) {
  for (const std::string& bytes : {std::string(), std::string("\x7f" "ELF\0\0\1"), std::string(5000, 'A') + "\r\n"}) {
    const Repair r = repaired(bytes);
    EXPECT_EQ(r.bytes, bytes);
    EXPECT_TRUE(r.changes.empty());
    EXPECT_FALSE(r.refused.empty());
    EXPECT_GT(r.errors, 0u);
  }
}

// Files other programs wrote: each comes out with its line ends and blank lines mended,
// every fact as it was, no rule found more often than before, and a second run changes
// nothing.
TEST(Corrigir, RealFiles) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(ESCRITURADOR_SOURCE_DIR "/tests/data/reais"))
    if (e.path().filename() != "README.md") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 18u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = read_file(path.string());
    const Repair r = repaired(bytes);
    const auto before = by_rule(findings(bytes));
    const auto after = by_rule(findings(r.bytes));
    for (const auto& [rule, n] : after) {
      const auto was = before.find(rule);
      EXPECT_LE(n, was == before.end() ? 0 : was->second) << rule << "\n" << listed(findings(r.bytes));
    }
    if (r.refused.empty()) {
      EXPECT_EQ(after.count("CRLF"), 0u);
      for (const Finding& f : findings(r.bytes)) EXPECT_NE(f.message, "linha em branco");
      expect_facts_kept(bytes, r);
    } else {
      EXPECT_EQ(r.bytes, bytes);
    }
    // What is left is what validar finds in the output, finding for finding.
    std::vector<Finding> left;
    for (const Pending& p : r.pending) left.push_back(p.finding);
    EXPECT_EQ(listed(left), listed(findings(r.bytes)));
    const Repair again = repaired(r.bytes);
    EXPECT_EQ(again.bytes, r.bytes);
    EXPECT_TRUE(again.changes.empty());
  }
}

}  // namespace
}  // namespace esc

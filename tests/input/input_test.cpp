// The input's lines: splitting with the escape, building over a line builder, the order
// findings and their lines, and a file line read back into an input line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "escriturador.hpp"
#include "input/input.hpp"

namespace {

using escriturador::Finding;
using escriturador::InputFile;
using escriturador::Severity;

// A refused line comes back as the single part "<refused>", so the tables below can list refusals
// beside splits; the parts are copied into strings while storage is still in scope.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string_view> parts;
  std::deque<std::string> storage;
  if (!escriturador::split_input_line(line, parts, storage)) return {"<refused>"};
  return {parts.begin(), parts.end()};
}

TEST(InputLine, SplitsOnBarsAndReadsTheEscape) {
  struct Row {
    std::string_view line;
    std::vector<std::string> parts;
  };
  // A line must open and close with a bar and have a record type; "\|" gives a bar, "\\" a
  // backslash, and any other backslash stays as it is.
  const std::vector<Row> rows = {
      {"|50|a|b|", {"50", "a", "b"}},
      {"|50||", {"50", ""}},
      {R"(|11|RUA A \| B|1|)", {"11", "RUA A | B", "1"}},
      {R"(|11|C:\\X|)", {"11", R"(C:\X)"}},
      {R"(|11|a\\|b|)", {"11", R"(a\)", "b"}},          // the escaped escape ends before the bar
      {R"(|11|a\b|)", {"11", R"(a\b)"}},                // a lone backslash is itself
      {R"(|11|\|\||\||)", {"11", "||", "|"}},           // two escaped fields in a row
      {R"(|11|x|a\|)", {"<refused>"}},                  // the last bar is escaped: no closing bar
      {"|50|a", {"<refused>"}},
      {"50|a|", {"<refused>"}},
      {"||a|", {"<refused>"}},
      {"|", {"<refused>"}},
  };
  for (const Row& row : rows) EXPECT_EQ(split(row.line), row.parts) << row.line;
}

// Lines without an escape are split eight bytes at a time: bars at every place in a word,
// beside bytes one bit away from a bar or beyond ASCII, split as one byte at a time would.
TEST(InputLine, LongPlainLinesSplitAsByteByByte) {
  // '}' (0x7D) and 0xFC each differ from '|' (0x7C) by one bit, and pieces of one or two bytes
  // shift the bars to every place within an eight-byte word.
  const std::string_view bytes[] = {"|", "|", "a", "}", "\x7D", "\xFC", "\xC3\x83", "0", "||"};
  std::mt19937 random(57);
  std::uniform_int_distribution<std::size_t> length(1, 60), pick(0, std::size(bytes) - 1);
  for (int i = 0; i < 5000; ++i) {
    std::string line = "|5";
    for (std::size_t n = length(random); n > 0; --n) line += bytes[pick(random)];
    // Two lines in three get a closing bar; the others end with one only when their last piece
    // happens to be a bar.
    if (i % 3 != 0) line += '|';
    std::vector<std::string> expected;
    std::size_t start = 1;
    // The reference split walks byte by byte from after the opening bar: "|5a|b|" gives "5a" and
    // "b".
    for (std::size_t at = 1; at < line.size(); ++at)
      if (line[at] == '|') expected.emplace_back(line.substr(start, at - start)), start = at + 1;
    if (line.back() != '|') expected = {"<refused>"};
    EXPECT_EQ(split(line), expected) << line;
  }
  EXPECT_EQ(split("|50|14572338000122|254128735108|01012013|SP|55|1|1|1101|T|100,00|"),
            (std::vector<std::string>{"50", "14572338000122", "254128735108", "01012013", "SP", "55", "1", "1", "1101",
                                      "T", "100,00"}));
}

TEST(InputLine, AnEscapedFieldSplitsBackToItself) {
  // The fields include a trailing backslash, an escaped bar and the empty field, all of which must
  // come back unchanged.
  for (std::string_view field : {"A|B", R"(\)", R"(\|)", R"(a\\|b\)", "|", "", "SEM NADA", R"(\\\)"}) {
    std::string line = "|11|";
    escriturador::append_escaped(field, line);
    line += "|x|";
    EXPECT_EQ(split(line), (std::vector<std::string>{"11", std::string(field), "x"})) << line;
  }
}

// A builder that takes every line: its text is the record and the fields joined by ';'.
class Echo final : public escriturador::LineBuilder {
 public:
  // A line is refused whole when refuse_ is a prefix of the echoed text: "10" refuses "10;...".
  std::string_view build(const esc::NamedLayout& builder, std::span<const std::string_view> fields) override {
    line_ = std::string(escriturador::record_name(builder));
    for (std::string_view f : fields) line_ += ";" + std::string(f);
    if (refuse_ == line_.substr(0, refuse_.size()) && !refuse_.empty()) line_ = "-1   Recusado";
    return line_;
  }
  // Only index 0 gives a totals line; any other index gives the refusal text that ends the totals.
  std::string_view totals_line(int index) override { return line_ = index == 0 ? "90;1" : "-3   Registro fora"; }
  std::string_view digest_line() override { return line_ = "EAD;x"; }
  std::string refuse_;  // a record refused whole

 private:
  // The returned views point into line_, which each call overwrites, so a view holds only until
  // the next call.
  std::string line_;
};

// Well-formed lines of records 10, 11, 50 and 54, with amounts written with a decimal comma.
const std::string k10 = "|10|14572338000122|254128735108|LOJA|CAMPOS|SP|1236621845|01012013|31012013|3|3|1|";
const std::string k11 = "|11|AVENIDA|1475|LOJA 2|CAPIVARI|12460000|MARIA|1236621844|";
const std::string k50 = "|50|07351962000134|647381200112|03012013|SP|55|1|4521|1101|T|3412,50|3250,00|585,00|0|162,50|18,00|N|";
const std::string k54 = "|54|07351962000134|55|1|4521|1101|000|1|ABC|1,000|10,00|0,00|0,00|0,00|0,00|18,00|";

struct Fed {
  std::vector<std::string> lines;
  std::vector<Finding> findings;
  std::size_t errors = 0;
};

// Lines are numbered from 1 in input order; the closing lines from finish follow the built ones.
Fed feed(escriturador::LineBuilder& builder, const std::vector<std::string>& input) {
  InputFile file(builder, {});
  Fed run;
  std::size_t number = 0;
  for (const std::string& text : input)
    if (auto built = file.take(text, ++number, run.findings)) run.lines.emplace_back(built->line);
  for (const auto& closing : file.finish(run.findings)) run.lines.push_back(closing.line);
  run.errors = file.errors();
  return run;
}

// Only errors are kept, as "line record: text", so whole messages can be compared.
std::vector<std::string> errors_of(const Fed& run) {
  std::vector<std::string> out;
  for (const Finding& f : run.findings)
    if (f.severity == Severity::Error) out.push_back(std::to_string(f.line) + " " + f.record + ": " + f.text);
  return out;
}

TEST(InputFile, BuildsEachLineWithItsFieldsReadAndClosesTheFile) {
  Echo echo;
  // A comment, an empty line, leading blanks and a trailing CR build nothing, so three lines are
  // built plus the totals.
  Fed run = feed(echo, {"# comment", k10, "", k11, "  " + k50 + "\r"});
  EXPECT_EQ(run.errors, 0u) << ::testing::PrintToString(errors_of(run));
  ASSERT_EQ(run.lines.size(), 4u);
  // The amounts are read by their decimals before the builder sees them.
  EXPECT_EQ(run.lines[2], "50;07351962000134;647381200112;03012013;SP;55;1;4521;1101;T;341250;325000;58500;0;16250;1800;N");
  EXPECT_EQ(run.lines[3], "90;1");
}

TEST(InputFile, TheOneLineOutOfPlaceIsNamedAndTheLinesAfterItAreBuilt) {
  Echo echo;
  Fed run = feed(echo, {k10, k11, k54, k50, k50, k50});
  EXPECT_EQ(errors_of(run), std::vector<std::string>{"3 54: fora de ordem: o registro 54 da linha 3 vem antes dos 50; "
                                                     "os registros seguem a ordem crescente dos tipos"});
  ASSERT_EQ(run.findings.size(), 1u);
  EXPECT_EQ(run.findings[0].context, k54);  // the line blamed, not the one that showed it
  EXPECT_EQ(run.lines.size(), 6u) << "every line is still built";
}

TEST(InputFile, ARefusedRecord10Or11IsNotAMissingOne) {
  Echo echo;
  std::string bad10 = k10;
  bad10.replace(bad10.find("01012013"), 8, "0101201X");  // not a date
  Fed run = feed(echo, {bad10, k11, k50});
  ASSERT_EQ(errors_of(run).size(), 1u) << ::testing::PrintToString(errors_of(run));
  EXPECT_NE(errors_of(run)[0].find("1 10: campo 7"), std::string::npos) << errors_of(run)[0];
  bool pointed = false;
  for (const Finding& f : run.findings)
    pointed |= f.severity == Severity::Note && f.line == 2 && f.text.find("o registro 10 da linha 1 foi recusado") == 0;
  EXPECT_TRUE(pointed) << "the lines after it are told where record 10 is: " << run.findings.back().text;

  std::string bad11 = k11;
  bad11.replace(bad11.find("|1475|"), 6, "|1,475|");  // a number with a comma
  run = feed(echo, {k10, bad11, k50});
  ASSERT_EQ(errors_of(run).size(), 1u) << ::testing::PrintToString(errors_of(run));
  EXPECT_EQ(errors_of(run)[0].rfind("2 11:", 0), 0u) << errors_of(run)[0];

  // The refusal comes from the builder, and its text is the error as it stands.
  echo.refuse_ = "10";  // refused by the library itself
  run = feed(echo, {k10, k11, k50});
  ASSERT_EQ(errors_of(run).size(), 1u) << ::testing::PrintToString(errors_of(run));
  EXPECT_EQ(errors_of(run)[0], "1 10: -1   Recusado");
}

// The same input through a real Session, and the lines read back into the same input.
TEST(InputFile, ASessionBuildsTheFileAndItsLinesReadBackToTheInput) {
  const auto dir = std::filesystem::temp_directory_path() / ("esc-input-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Each table is a header line and one code; 1101 is the CFOP used by k50.
  std::ofstream(dir / "cfop.res") << "CFOP\r\n1101\r\n";
  std::ofstream(dir / "ncm.res") << "NCM\r\n22021000\r\n";
  escriturador::Session session(dir);
  escriturador::SessionLines lines(session);
  std::string k11_bar = k11;
  k11_bar.replace(k11_bar.find("LOJA 2"), 6, R"(LOJA \| 2)");
  Fed run = feed(lines, {k10, k11_bar, k50});
  // The folder goes before the assertions, so a failing ASSERT does not leave it behind.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.errors, 0u) << ::testing::PrintToString(errors_of(run));
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_NE(run.lines[1].find("LOJA | 2"), std::string::npos) << run.lines[1];

  escriturador::FileToInput back;
  std::vector<Finding> findings;
  std::vector<std::string> input;
  for (const std::string& line : run.lines)
    if (back.take(line, input.size() + 1, findings) == escriturador::FileToInput::Outcome::Read) input.push_back(back.text());
  EXPECT_TRUE(findings.empty()) << findings.front().text;
  ASSERT_EQ(input.size(), 3u);
  // Read back, numbers come zero-padded to their field widths, the bar is escaped again, and
  // amounts get thousands separators and two decimals.
  EXPECT_EQ(input[1], "|11|AVENIDA|01475|LOJA \\| 2|CAPIVARI|12460000|MARIA|001236621844|");
  EXPECT_EQ(input[2], "|50|07351962000134|647381200112|03012013|SP|55|1|004521|1101|T|3.412,50|3.250,00|585,00|0,00|162,50|18,00|N|");
}

TEST(AmountText, WritesTheDecimalCommaAndThousands) {
  // Leading zeros go and the last two digits become the decimals: "000000846000" is 8460 and 00,
  // written "8.460,00"; text with a letter comes back unchanged.
  EXPECT_EQ(escriturador::amount_text("000000846000", 2), "8.460,00");
  EXPECT_EQ(escriturador::amount_text("5", 3), "0,005");
  EXPECT_EQ(escriturador::amount_text("0000", 2), "0,00");
  EXPECT_EQ(escriturador::amount_text("12a", 2), "12a");
}

}  // namespace

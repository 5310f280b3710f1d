// Lines read back through the layouts that write them.
#include "records/reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/format.hpp"

namespace esc {
namespace {

// A value of each form that its field keeps as it is.
std::string sample(const Field& f, std::size_t arg) {
  switch (f.form) {
    case Form::Number: return std::string(f.width, static_cast<char>('0' + arg % 10)).substr(0, f.width > 1 ? f.width - 1 : 1);
    case Form::Date: return "15012013";
    case Form::InscEst: return arg % 2 == 0 ? "ISENTO" : "A1B2";
    case Form::TextOrNumber: return "7";
    case Form::Text: return std::string("NOME ").append(std::to_string(arg)).substr(0, f.width);
    case Form::Filler:
    case Form::Literal: break;
  }
  return {};
}

std::string written(const Layout& l, const std::vector<std::string>& args) {
  std::vector<std::string> values(args.size() + 1);
  for (std::size_t i = 0; i < args.size(); ++i) values[i + 1] = args[i];
  return compose_line(l, format_fields(l, values));
}

// Every builder of the list, those to come included: a line read back gives the
// arguments that write it again, and it is placed as its own builder's (or, where
// builders share its type and length, as one of them).
TEST(Reader, EveryLayoutReadsBackTheLineItWrites) {
  for (const NamedLayout& n : all_layouts()) {
    SCOPED_TRACE(std::string(n.builder));
    const Layout& l = *n.layout;
    std::vector<std::string> args(arguments(l));
    for (std::size_t a = 1; a <= args.size(); ++a) args[a - 1] = sample(*field_of_argument(l, a), a);
    const std::string line = written(l, args);
    ASSERT_EQ(line.size(), l.length);
    EXPECT_EQ(written(l, read_arguments(l, line)), line);
    EXPECT_TRUE(differing_fields(l, line, line).empty());

    std::vector<const NamedLayout*> candidates;
    const NamedLayout* placed = place_line(line, builder_state(n.builder), candidates);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->layout->type, l.type);
    EXPECT_EQ(placed->layout->length, l.length);
  }
}

TEST(Reader, FieldsComeBackInTheirArgumentForm) {
  const Layout& r10 = *find_layout("Registro10");
  const std::vector<std::string> args{"28471936500", "ISENTO", "LOJA", "SANTOS", "SP", "1332194456",
                                      "01012013", "31012013", "3", "3", "1"};
  const std::string line = written(r10, args);
  ASSERT_EQ(line.substr(0, 16), "1000028471936500");  // the CPF zero-filled to 14
  const std::vector<std::string> back = read_arguments(r10, line);
  EXPECT_EQ(back, args);  // the CPF by its eleven digits, texts without filling, ddmmaaaa

  // A valid CNPJ keeps its leading zeros; a short line gives what it holds.
  const std::string cnpj = "07351962000134";
  std::vector<std::string> with_cnpj = args;
  with_cnpj[0] = cnpj;
  EXPECT_EQ(read_arguments(r10, written(r10, with_cnpj))[0], cnpj);
  const std::vector<std::string> short_back = read_arguments(r10, line.substr(0, 20));
  EXPECT_EQ(short_back[1], "ISEN");
  EXPECT_EQ(short_back[2], "");
}

TEST(Reader, ColumnsAndDifferingFields) {
  const Layout& r10 = *find_layout("Registro10");
  EXPECT_EQ(field_column(r10, 0), 3u);
  EXPECT_EQ(field_column(r10, 1), 17u);
  EXPECT_EQ(field_column(r10, 4), 3u + 14 + 14 + 35 + 30);  // the UF
  const std::vector<std::string> args{"07351962000134", "ISENTO", "LOJA", "SANTOS", "SP", "0",
                                      "01012013", "31012013", "3", "3", "1"};
  std::string line = written(r10, args);
  std::string other = line;
  other[field_column(r10, 4) - 1] = 's';
  other[field_column(r10, 6) - 1] = 'X';
  EXPECT_EQ(differing_fields(r10, line, other), (std::vector<std::size_t>{4, 6}));
  EXPECT_EQ(field_text(r10, 4, other), "sP");
  EXPECT_EQ(field_text(r10, 4, line.substr(0, 10)), "");
}

// Builders that share a type literal: the length, then the state of record 10.
TEST(Reader, SharedTypeLiteralsArePlacedByLengthThenState) {
  struct Row {
    const char* builder;
    const char* uf;
    const char* expected;  // null: cannot be placed
  };
  const Row rows[] = {
      {"Registro88SF", "SP", "Registro88SF"},
      {"Registro88SOFTWARE", "SP", "Registro88SOFTWARE"},
      {"Registro88SME_MG", "MG", "Registro88SME_MG"},
      {"Registro88SME_MS", "MS", "Registro88SME_MS"},
      {"Registro88SME_MG", "SP", nullptr},
      {"Registro8801_PB", "PB", "Registro8801_PB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.builder) + " " + row.uf);
    const Layout* l = find_layout(row.builder);
    if (l == nullptr) GTEST_SKIP() << row.builder << " is not in the list yet";
    const std::string line = std::string(l->type) + std::string(l->length - l->type.size(), '0');
    std::vector<const NamedLayout*> candidates;
    const NamedLayout* placed = place_line(line, row.uf, candidates);
    if (row.expected == nullptr) {
      EXPECT_EQ(placed, nullptr);
      EXPECT_GE(candidates.size(), 2u);
    } else {
      ASSERT_NE(placed, nullptr);
      EXPECT_EQ(placed->builder, row.expected);
    }
  }
  std::vector<const NamedLayout*> candidates;
  EXPECT_EQ(place_line("XY123", "SP", candidates), nullptr);
  EXPECT_TRUE(candidates.empty());
  EXPECT_EQ(builder_state("Registro8801_PB"), "PB");
  EXPECT_EQ(builder_state("Registro88SOFTWARE"), "");
  EXPECT_EQ(builder_state("RegistroE00"), "");
}

}  // namespace
}  // namespace esc

// The engine on invented layouts (what it does for every record, apart from any real one),
// and over every builder's field table.
#include "records/engine.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "format/format.hpp"
#include "records/catalog.hpp"
#include "records/checks.hpp"
#include "records/reader.hpp"

namespace esc {
namespace {

bool is_abc(std::string_view v) { return v == "ABC"; }

using namespace checks;

int effects = 0;
void note_effect(Session&, const Context&, const std::string&) { ++effects; }

// Arguments: 1 code (text 3), 2 number (5), 3 date, 4 situation, 5 depends on 2.
constexpr Field kFields[] = {
    {1, "Code", 3, Form::Text},
    {0, "Letter", 0, Form::Literal, "X"},
    {3, "Date", 8, Form::Date},
    {2, "Amount", 5, Form::Number},
    {0, "Blank", 2, Form::Filler},
    {5, "Kind", 4, Form::TextOrNumber, {}, Source::Argument, 2, 990},
    {4, "Situation", 1, Form::Text},
};

constexpr Check kChecks[] = {
    {.text = "-1   Situation :: ", .test = valid<is_abc>, .field = 1, .stop = false},
    {.test = accept_unless_one_of, .field = 4, .quote = Quote::None, .word = "NE"},
    {.text = "-2   Amount zero :: ", .test = nonzero, .field = 2},
    {.text = "-3   Date :: ", .test = sintegra_date, .field = 3},
    {.text = "-4   Once", .test = first_of_file, .quote = Quote::None},
};

constexpr Layout kDemo{"ZZ", kFields, kChecks, Counter::R50, note_effect, 2 + 3 + 1 + 8 + 5 + 2 + 4 + 1};
static_assert(well_formed(kDemo));
static_assert(arguments(kDemo) == 5);

struct EngineTest : ::testing::Test {
  Session s;
  void SetUp() override {
    s.open = true;
    effects = 0;
  }
  Built run(std::vector<std::string_view> args) { return build(s, kDemo, args); }
};

TEST_F(EngineTest, JoinsFieldsInLineOrderAndCounts) {
  Built b = run({"ABC", "12", "31012013", "N", "7"});
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, "ZZABCX2013013100012  0007N");
  EXPECT_EQ(s.count(Counter::R50), 1);
  EXPECT_EQ(effects, 1);
}

TEST_F(EngineTest, FormIsChosenByAnotherFieldsFormattedValue) {
  Built b = run({"ABC", "991", "31012013", "N", "7a"});
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text.substr(21, 4), "7a  ");
}

TEST_F(EngineTest, FirstStoppingFailureEndsTheChain) {
  Built b = run({"ABC", "0", "99999999", "N", ""});
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, "-2   Amount zero :: 00000");
  EXPECT_EQ(s.count(Counter::R50), 0);
  EXPECT_EQ(effects, 0);
}

TEST_F(EngineTest, ALaterFailureReplacesAMessageThatLetCheckingGoOn) {
  EXPECT_EQ(run({"XY", "1", "31012013", "N", ""}).text, "-1   Situation :: XY ");
  EXPECT_EQ(run({"XY", "0", "31012013", "N", ""}).text, "-2   Amount zero :: 00000");
}

TEST_F(EngineTest, ShortCutBuildsAtOnceButKeepsAnEarlierMessage) {
  Built b = run({"ABC", "0", "", "S", ""});
  ASSERT_TRUE(b.accepted);
  EXPECT_EQ(b.text.substr(6, 8), "00000000");
  EXPECT_FALSE(run({"XY", "0", "", "S", ""}).accepted);
}

TEST_F(EngineTest, OncePerFileIsCheckedLast) {
  ASSERT_TRUE(run({"ABC", "1", "31012013", "E", ""}).accepted);
  EXPECT_EQ(run({"ABC", "1", "31012013", "E", ""}).text, "-4   Once");
  EXPECT_EQ(run({"ABC", "0", "31012013", "E", ""}).text, "-2   Amount zero :: 00000");
}

TEST_F(EngineTest, NothingHappensWithoutASession) {
  s.open = false;
  Built b = run({"ABC", "1", "31012013", "N", ""});
  EXPECT_EQ(b.text, kNotStarted);
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(s.count(Counter::R50), 0);
}

TEST_F(EngineTest, MissingArgumentsReadAsEmpty) {
  // A blank situation is not N or E: the short-cut builds the line.
  Built b = run({"ABC"});
  EXPECT_EQ(b.text, "ZZABCX" + std::string("00000000") + "00000" + "  " + "0000" + " ");
}

// Values taken from the session replace the argument the host still passes.
constexpr Field kSessionFields[] = {
    {1, "CNPJ", 14, Form::Number, {}, Source::TaxpayerCnpj},
    {2, "IE", 14, Form::Number, {}, Source::TaxpayerIe},
    {3, "Free", 3, Form::Text},
};
constexpr Layout kFromSession{"S", kSessionFields, {}, Counter::None, nullptr, 32};
static_assert(well_formed(kFromSession));

TEST_F(EngineTest, SessionValuesReplaceArguments) {
  s.taxpayer_cnpj = "11222333000181";
  s.taxpayer_ie = "110042490114  ";
  std::vector<std::string_view> args{"99", "88", "abc"};
  EXPECT_EQ(build(s, kFromSession, args).text, "S1122233300018100110042490114abc");
}

// The CPF half of the CNPJ-or-CPF check reads the session's value, not the ignored argument.
constexpr Check kCnpjCpfChecks[] = {{"-1   CNPJ :: ", cnpj_cpf, 1}};
constexpr Layout kCnpjFromSession{"S", kSessionFields, kCnpjCpfChecks, Counter::None, nullptr, 32};

TEST_F(EngineTest, ACheckSeesTheSessionValueAsPassed) {
  s.taxpayer_ie = "ISENTO";
  std::vector<std::string_view> args{"11144477735", "", ""};  // a CPF the session does not hold
  s.taxpayer_cnpj = "11144477735";
  EXPECT_TRUE(build(s, kCnpjFromSession, args).accepted);
  s.taxpayer_cnpj = "1";
  EXPECT_EQ(build(s, kCnpjFromSession, args).text, "-1   CNPJ :: 00000000000001");
}

// Dates of other widths move the same pieces as the eight-digit ones, each cut to what
// there is: ddmmaaaaToSintegraDate of the number field.
constexpr Field kDateWidths[] = {
    {1, "D2", 2, Form::Date}, {2, "D3", 3, Form::Date}, {3, "D4", 4, Form::Date},
    {4, "D5", 5, Form::Date}, {5, "D10", 10, Form::Date},
};
constexpr Layout kDates{"D", kDateWidths, {}, Counter::None, nullptr, 1 + 2 + 3 + 4 + 5 + 10};
static_assert(well_formed(kDates));

TEST_F(EngineTest, DatesOfAnyWidthAreRearrangedInPlace) {
  for (std::string_view v : {"", "1", "12", "123", "1234", "12345", "31012013", "3101201399"}) {
    std::vector<std::string_view> args(5, v);
    std::string expected = "D";
    for (const Field& f : kDateWidths) expected += ddmmaaaaToSintegraDate(FormatoNum(v, f.width));
    EXPECT_EQ(build(s, kDates, args).text, expected) << "value \"" << v << "\"";
  }
}

// Every builder's fields, written in place into one line, give what formatting each
// field apart and joining them gives. The checks are left out, so that every line is
// built; untidy values come first, so that a field left unwritten shows their remains.
TEST_F(EngineTest, EveryLayoutWritesEachFieldAtItsColumn) {
  s.taxpayer_cnpj = "11222333000181";
  s.taxpayer_ie = "110042490114  ";
  s.taxpayer_uf = "SP";
  for (const NamedLayout& named : all_layouts()) {
    const Layout& l = *named.layout;
    ASSERT_TRUE(well_formed(l)) << named.builder;
    const Layout unchecked{l.type, l.fields, {}, Counter::None, nullptr, l.length};
    const std::size_t n = arguments(l);
    std::vector<std::string> untidy(n), empty(n);
    for (std::size_t i = 0; i < n; ++i)
      untidy[i] = "  Ag " + std::to_string(i * 7919) + std::string(" ,-/.São x:123456789012345"_ansi) +
                  std::string(i * 5, 'Z');
    for (const auto* args : {&untidy, &empty}) {
      const std::vector<std::string_view> views(args->begin(), args->end());
      const BuiltView built = build_in_place(s, unchecked, views);
      const std::string joined = compose_line(l, format_fields(l, field_values(s, l, views)));
      EXPECT_EQ(built.text, joined) << named.builder << (args == &empty ? " (empty)" : " (untidy)");
      EXPECT_EQ(built.text.size(), l.length) << named.builder;
    }
  }
}

}  // namespace
}  // namespace esc

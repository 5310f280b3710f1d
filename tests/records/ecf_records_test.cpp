/*
 * Tests the E records of the fiscal-printer file: each line's exact text, and its effect on the
 * session's E file, its line count and its digest. The E file is created only by an accepted E00,
 * and later E lines are appended to it. The once-per-session counts exist only for E00, E01 and
 * E02. The tests show the order of refusals: no session first, then a missing E00 (-99), then
 * field checks, and the once rule last. Every refusal is expected to leave the line count, digest
 * and counters unchanged. Parameterised suites run the same checks over every record after E00.
 */
#include <gtest/gtest.h>

#include "ecf_fixture.hpp"
#include "session/session.hpp"

namespace esc::testing {
namespace {

using namespace layouts;

// A session whose E file has been started by an accepted E00.
class EFileTest : public RecordTest {
 protected:
  // Asserts that the E00 is accepted, because every later E line in the test depends on the list
  // it starts.
  void start() {
    Built b = run(RegistroE00, registroE00());
    ASSERT_TRUE(b.accepted) << b.text;
  }
  void restart() {
    Finaliza_SIntegra(s);
    Inicia_SIntegra(s, dir_.string() + "/");
  }
  // These return 0 and an empty digest when no E file exists, so they can be called before start()
  // or after a refusal.
  std::size_t lines() const { return s.e_file ? s.e_file->lines() : 0; }
  std::string digest() const { return s.e_file ? s.e_file->digest_hex() : std::string(); }
};

TEST_F(EFileTest, RegistroE00StartsTheLineList) {
  ASSERT_FALSE(s.e_file.has_value());
  Built b = run(RegistroE00, registroE00());
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, kLineE00);
  EXPECT_EQ(b.text.size(), 297u);
  ASSERT_TRUE(s.e_file.has_value());
  EXPECT_EQ(s.e_file->lines(), 1u);
  // A separate EFile holding only the expected line must have the same digest, which shows the
  // session appended exactly that text.
  EFile alone;
  alone.append(kLineE00);
  EXPECT_EQ(s.e_file->digest_hex(), alone.digest_hex());
  EXPECT_EQ(s.count(Counter::E00), 1);
}

TEST_F(EFileTest, RegistroE00StateRegistrationKeepsLettersAndDigitsOrIsento) {
  Built isento = run(RegistroE00, with(registroE00(), 10, "ISENTO"));
  ASSERT_TRUE(isento.accepted) << isento.text;
  // Column 95 follows 3 + 20 + 1 + 2 + 7 + 20 + 20 + 6 + 2 = 81 characters and the 14-digit CNPJ
  // at 81.
  EXPECT_EQ(isento.text.substr(95, 14), "ISENTO        ");
  // Not checked: any letters and digits go through.
  restart();
  Built other = run(RegistroE00, with(registroE00(), 10, "abc-123/x"));
  ASSERT_TRUE(other.accepted) << other.text;
  EXPECT_EQ(other.text.substr(95, 14), "abc123x       ");
}

// A valid second E00 gets the once-only -2, but a bad CNPJ still gets -1, so the CNPJ check runs
// before the count is consulted.
TEST_F(EFileTest, RegistroE00OncePerSessionAfterItsCnpjCheck) {
  start();
  const std::string before = digest();
  EXPECT_EQ(run(RegistroE00, registroE00()).text,
            ansi("-2   Só deve haver 1(um) RegistroE00 no arquivo do Sintegra :: Função RegistroE00 "
                 "chamada mais de 1(uma) vez"));
  EXPECT_EQ(run(RegistroE00, with(registroE00(), 9, "11.222.333/0001-00")).text,
            ansi("-1   CNPJ ou CPF Inválido :: 11222333000100"));
  EXPECT_EQ(lines(), 1u);
  EXPECT_EQ(digest(), before);
  EXPECT_EQ(s.count(Counter::E00), 1);
}

TEST_F(EFileTest, RegistroE00AcceptsACpfOrNoNumberAndRefusesABadOne) {
  // "123" is quoted as its formatted field: zero-padded to 14 digits.
  Built bad = run(RegistroE00, with(registroE00(), 9, "123"));
  EXPECT_EQ(bad.text, ansi("-1   CNPJ ou CPF Inválido :: 00000000000123"));
  // A CPF followed by more digits is neither that CPF nor a CNPJ.
  EXPECT_EQ(run(RegistroE00, with(registroE00(), 9, "111444777350")).text,
            ansi("-1   CNPJ ou CPF Inválido :: 00111444777350"));
  EXPECT_FALSE(s.e_file.has_value());
  EXPECT_EQ(s.count(Counter::E00), 0);

  // A valid CPF is accepted and written zero-padded into the 14-digit CNPJ field at column 81. An
  // empty value gives fourteen zeros and also passes.
  Built cpf = run(RegistroE00, with(registroE00(), 9, "111.444.777-35"));
  ASSERT_TRUE(cpf.accepted) << cpf.text;
  EXPECT_EQ(cpf.text.substr(81, 14), "00011144477735");
  restart();
  Built none = run(RegistroE00, with(registroE00(), 9, ""));
  ASSERT_TRUE(none.accepted) << none.text;
  EXPECT_EQ(none.text.substr(81, 14), "00000000000000");
}

// This is one accepted-line case. The counter is the one expected to be 1 besides E00, and
// Counter::None marks the records that have no count.
struct LineCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  const std::string* line;
  Counter counter;
};

// Parameterised tests show the case by its name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Every E line after E00, built from valid fields.
std::vector<LineCase> line_cases() {
  return {{"E01", &RegistroE01, registroE01(), &kLineE01, Counter::E01},
          {"E02", &RegistroE02, registroE02(), &kLineE02, Counter::E02},
          {"E12", &RegistroE12, registroE12(), &kLineE12, Counter::None},
          {"E13", &RegistroE13, registroE13(), &kLineE13, Counter::None},
          {"E14", &RegistroE14, registroE14(), &kLineE14, Counter::None},
          {"E15", &RegistroE15, registroE15(), &kLineE15, Counter::None},
          {"E16", &RegistroE16, registroE16(), &kLineE16, Counter::None},
          {"E21", &RegistroE21, registroE21(), &kLineE21, Counter::None}};
}

// Starts with E00 each time, so after the case there are exactly two lines.
class ELines : public EFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ELines, AreBuiltWholeAndJoinTheList) {
  const LineCase& c = GetParam();
  start();
  Built b = run(*c.layout, c.args);
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text, *c.line);
  EXPECT_EQ(b.text.size(), c.layout->length);
  EXPECT_EQ(lines(), 2u);
  EFile expected;
  expected.append(kLineE00);
  expected.append(*c.line);
  EXPECT_EQ(digest(), expected.digest_hex());
  // Only E01 and E02 have a count, for their once-per-file rule.
  for (std::size_t i = 0; i < s.counters.size(); ++i) {
    // Every counter is checked, so a builder that raised any other count would fail.
    auto counter = static_cast<Counter>(i);
    int want = counter == Counter::E00 || counter == c.counter ? 1 : 0;
    EXPECT_EQ(s.counters[i], want) << "counter " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, ELines,
    ::testing::ValuesIn(line_cases()),
    [](const auto& info) { return std::string(info.param.name); });

struct MessageCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  // ansi converts this message before it is compared with the built text.
  std::string message;  // UTF-8
};

// Parameterised tests show the case by its name.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class EMessages : public EFileTest, public ::testing::WithParamInterface<MessageCase> {};

// After an accepted E00, a refused line must leave one line, the same digest, and no E01 or E02
// count.
TEST_P(EMessages, QuoteTheFormattedValueAndChangeNothing) {
  const MessageCase& c = GetParam();
  start();
  const std::string before = digest();
  Built b = run(*c.layout, c.args);
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.message));
  EXPECT_EQ(lines(), 1u);
  EXPECT_EQ(digest(), before);
  EXPECT_EQ(s.count(Counter::E01) + s.count(Counter::E02), 0);
}

// These return registroE14() or registroE15() with argument n replaced.
auto e14 = [](std::size_t n, std::string v) { return with(registroE14(), n, std::move(v)); };
auto e15 = [](std::size_t n, std::string v) { return with(registroE15(), n, std::move(v)); };

// When a case changes two arguments, the expected message names the one checked first. In
// e14_cnpj_first the CNPJ (argument 18) wins over the discount indicator (argument 10), and in
// e15_cancellation_first argument 17 wins over 21. Quoted values are formatted fields: an empty
// E01 command shows three spaces, and an E02 CNPJ of "1" shows fourteen digits. Lowercase "rfd"
// and "p" are refused.
INSTANTIATE_TEST_SUITE_P(
    Each, EMessages,
    ::testing::Values(
        MessageCase{"e01_command", &RegistroE01, with(registroE01(), 11, "XYZ"),
                    "-1   Comando de Geração Inválido :: XYZ"},
        MessageCase{"e01_command_small_letters", &RegistroE01, with(registroE01(), 11, "rfd"),
                    "-1   Comando de Geração Inválido :: rfd"},
        MessageCase{"e01_command_empty", &RegistroE01, with(registroE01(), 11, ""),
                    "-1   Comando de Geração Inválido ::    "},
        MessageCase{"e02_cnpj", &RegistroE02, with(registroE02(), 4, "1"),
                    "-1   CNPJ ou CPF Inválido :: 00000000000001"},
        MessageCase{"e12_discount", &RegistroE12, with(registroE12(), 12, "X"),
                    "-1   Incidência de Desconto ISSQN Inválido :: X"},
        MessageCase{"e14_cnpj_first", &RegistroE14, with(e14(18, "11.222.333/0001-00"), 10, "X"),
                    "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        MessageCase{"e14_discount_small_letter", &RegistroE14, with(e14(10, "p"), 12, "X"),
                    "-2   Indicador do Tipo de Desconto sobre subtotal Inválido :: p"},
        MessageCase{"e14_surcharge", &RegistroE14, with(e14(12, "X"), 14, "X"),
                    "-3   Indicador do Tipo de Acréscimo sobre subtotal Inválido :: X"},
        MessageCase{"e14_cancellation", &RegistroE14, e14(14, "C"),
                    "-4   Indicador de Cancelamento Inválido :: C"},
        MessageCase{"e15_cancellation_first", &RegistroE15, with(e15(17, ""), 21, "X"),
                    "-1   Indicador de Cancelamento Inválido ::  "},
        MessageCase{"e15_rule", &RegistroE15, e15(21, "R"), "-2   Regra de Cálculo Inválida :: R"},
        MessageCase{"e16_kind", &RegistroE16, with(registroE16(), 10, "XX"),
                    "-1   Denominação do documento fiscal Inválida :: XX"},
        MessageCase{"e21_reversal", &RegistroE21, with(registroE21(), 10, "X"),
                    "-1   Indicador de Estorno Inválido :: X"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bad E01 command gets -1 even after an accepted E01, because field checks come before the
// once rule. Only the two valid first calls and E00 make lines, which gives 3.
TEST_F(EFileTest, RegistroE01AndE02OncePerSessionAfterTheirFieldChecks) {
  start();
  ASSERT_TRUE(run(RegistroE01, registroE01()).accepted);
  ASSERT_TRUE(run(RegistroE02, registroE02()).accepted);
  EXPECT_EQ(run(RegistroE01, with(registroE01(), 11, "XYZ")).text,
            ansi("-1   Comando de Geração Inválido :: XYZ"));
  EXPECT_EQ(run(RegistroE01, registroE01()).text,
            ansi("-2   Só deve haver 1(um) RegistroE01 no arquivo do Sintegra :: Função RegistroE01 "
                 "chamada mais de 1(uma) vez"));
  EXPECT_EQ(run(RegistroE02, with(registroE02(), 4, "1")).text.substr(0, 5), "-1   ");
  EXPECT_EQ(run(RegistroE02, registroE02()).text,
            ansi("-2   Só deve haver 1(um) RegistroE02 no arquivo do Sintegra :: Função RegistroE02 "
                 "chamada mais de 1(uma) vez"));
  EXPECT_EQ(lines(), 3u);
  EXPECT_EQ(s.count(Counter::E01), 1);
  EXPECT_EQ(s.count(Counter::E02), 1);
  // The document records have no such rule.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(run(RegistroE13, registroE13()).accepted);
  EXPECT_EQ(lines(), 6u);
}

class BeforeE00 : public EFileTest, public ::testing::WithParamInterface<LineCase> {};

// Without an E00 there is no list to join: the line is refused, and nothing is counted
// or kept.
TEST_P(BeforeE00, IsRefusedWithItsOwnMessage) {
  const LineCase& c = GetParam();
  // The message names the record through the layout's type, for example "RegistroE12".
  const std::string message = "-99  RegistroE00 não informado :: Função Registro" +
                              std::string(c.layout->type) + " chamada antes da RegistroE00";
  EXPECT_EQ(run(*c.layout, c.args).text, ansi(message));
  // A refused E00 starts nothing either.
  ASSERT_FALSE(run(RegistroE00, with(registroE00(), 9, "1")).accepted);
  EXPECT_EQ(run(*c.layout, c.args).text, ansi(message));
  EXPECT_FALSE(s.e_file.has_value());
  for (std::int32_t n : s.counters) EXPECT_EQ(n, 0);
  // The refusals did not use up a once-per-file rule.
  start();
  EXPECT_EQ(run(*c.layout, c.args).text, *c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Each, BeforeE00,
    ::testing::ValuesIn(line_cases()),
    [](const auto& info) { return std::string(info.param.name); });

// Before E00 both bad lines get -99. Afterwards the field check speaks: -1 for E01, and -2 for
// E14, whose discount indicator is its second check.
TEST_F(EFileTest, TheMissingListComesBeforeTheFieldChecks) {
  auto bad_e01 = with(registroE01(), 11, "XYZ");
  auto bad_e14 = with(registroE14(), 10, "X");
  EXPECT_EQ(run(RegistroE01, bad_e01).text.substr(0, 5), "-99  ");
  EXPECT_EQ(run(RegistroE14, bad_e14).text.substr(0, 5), "-99  ");
  start();
  EXPECT_EQ(run(RegistroE01, bad_e01).text.substr(0, 5), "-1   ");
  EXPECT_EQ(run(RegistroE14, bad_e14).text.substr(0, 5), "-2   ");
}

TEST_F(EFileTest, FieldsAreCutAndDatesMovedWithoutAMessage) {
  start();
  Built e13 = run(RegistroE13, registroE13());
  // Column 59 is 46 + 6 + 7: the count and the "T18,00 " text come before the amount.
  EXPECT_EQ(e13.text.substr(59), "0000000123456");
  // "31022013" is moved to "20130231" at column 58 (46 + 6 + 6) without a date check. The empty
  // CNPJ or CPF at column 177 becomes fourteen zeros.
  Built e14 = run(RegistroE14, with(with(registroE14(), 18, ""), 7, "31022013"));
  ASSERT_TRUE(e14.accepted) << e14.text;
  EXPECT_EQ(e14.text.substr(58, 8), "20130231");
  EXPECT_EQ(e14.text.substr(177), "00000000000000");
  // A 150-character description is cut to 100 at column 75. The line keeps its 267 characters, and
  // the quantity stays at column 175.
  Built e15 = run(RegistroE15, with(registroE15(), 9, std::string(150, 'D')));
  ASSERT_TRUE(e15.accepted) << e15.text;
  EXPECT_EQ(e15.text.size(), 267u);
  EXPECT_EQ(e15.text.substr(75, 100), std::string(100, 'D'));
  EXPECT_EQ(e15.text.substr(175, 7), "0001000");
}

// Without a session, even E00 gets kNotStarted and no E file is made.
TEST_F(EFileTest, OutsideASessionNothingIsBuiltOrKept) {
  Finaliza_SIntegra(s);
  EXPECT_EQ(run(RegistroE00, registroE00()).text, std::string(kNotStarted));
  EXPECT_EQ(run(RegistroE12, registroE12()).text, std::string(kNotStarted));
  EXPECT_FALSE(s.e_file.has_value());
  EXPECT_EQ(s.count(Counter::E00), 0);
}

// After a new session starts, E12 needs a new E00. That E00 starts a one-line list, and its count
// is back to 1.
TEST_F(EFileTest, ANewSessionStartsANewList) {
  start();
  ASSERT_TRUE(run(RegistroE12, registroE12()).accepted);
  Finaliza_SIntegra(s);
  EXPECT_FALSE(s.e_file.has_value());
  Inicia_SIntegra(s, dir_.string() + "/");
  EXPECT_EQ(run(RegistroE12, registroE12()).text.substr(0, 5), "-99  ");
  start();
  EXPECT_EQ(lines(), 1u);
  EXPECT_EQ(s.count(Counter::E00), 1);
}

}  // namespace
}  // namespace esc::testing

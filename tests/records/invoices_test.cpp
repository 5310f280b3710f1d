/*
 * Checks records 50, 51 and 53: whole lines from valid arguments, and one message per invalid
 * field while January 2013 is in force. Cases that change two arguments show which check is
 * reported first. It also shows that situation S skips every check while E does not, that the
 * period includes both ends, and that the CFOP lookup fails once the reference file has been
 * removed.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace esc::testing {
namespace {

using layouts::Registro50;
using layouts::Registro51;
using layouts::Registro53;

// Baseline record 50: situation N at argument 16, and CFOP 5102, which is listed in cfop.res.
std::vector<std::string> registro50() {
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", "5102",
          "P", "1.234,56", "1.234,56", "222,22", "0", "0", "1800", "N"};
}
std::vector<std::string> registro51() {
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "1", "123", "5102",
          "1.234,56", "123,45", "0", "0", "N"};
}
std::vector<std::string> registro53() {
  // CFOP 5405 is also in cfop.res. Argument 13 is the situation and argument 14 is the field that
  // r53_advance replaces.
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "01", "1", "123", "5405",
          "P", "1.000,00", "180,00", "0", "N", "1"};
}

// This shared start follows the record type: CNPJ, registration padded to 14, date as AAAAMMDD and
// state, 38 characters in all.
const std::string kHead = std::string("11222333000181") + "110042490114  " + "20130115" + "SP";

TEST_F(RecordTest, InvoiceLinesAreBuiltWhole) {
  open_period();
  Built b50 = run(Registro50, registro50());
  ASSERT_TRUE(b50.accepted) << b50.text;
  // The argument "1" is padded to three and the number to six. Amounts become cents in 13 digits,
  // so "1.234,56" becomes 123456. "1800" is copied as four digits.
  EXPECT_EQ(b50.text, "50" + kHead + "01" + "1  " + "000123" + "5102" + "P" + "0000000123456" +
                          "0000000123456" + "0000000022222" + "0000000000000" + "0000000000000" +
                          "1800" + "N");
  Built b51 = run(Registro51, registro51());
  ASSERT_TRUE(b51.accepted) << b51.text;
  // Twenty spaces come before the final situation.
  EXPECT_EQ(b51.text, "51" + kHead + "1  " + "000123" + "5102" + "0000000123456" +
                          "0000000012345" + "0000000000000" + "0000000000000" +
                          std::string(20, ' ') + "N");
  // An empty advance-payment code is one space, which is accepted.
  auto args53 = with(registro53(), 14, "");
  Built b53 = run(Registro53, args53);
  ASSERT_TRUE(b53.accepted) << b53.text;
  // The empty argument 14 becomes one space, and 29 spaces follow it.
  EXPECT_EQ(b53.text, "53" + kHead + "01" + "1  " + "000123" + "5405" + "P" + "0000000100000" +
                          "0000000018000" + "0000000000000" + "N" + " " + std::string(29, ' '));
  for (const Built* b : {&b50, &b51, &b53}) EXPECT_EQ(b->text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R50), 1);
  EXPECT_EQ(s.count(Counter::R51), 1);
  EXPECT_EQ(s.count(Counter::R53), 1);
}

// `args` is the complete argument list passed to `*layout`. `message` is UTF-8 and goes through
// ansi before the comparison.
struct InvoiceCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string message;  // UTF-8
};

// Parameterised tests show the case by its name.
void PrintTo(const InvoiceCase& c, std::ostream* os) { *os << c.name; }

class InvoiceMessages : public RecordTest, public ::testing::WithParamInterface<InvoiceCase> {};

TEST_P(InvoiceMessages, AreGivenInFull) {
  open_period();
  const InvoiceCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.message));
  // A rejected line adds to none of the three counters.
  EXPECT_EQ(s.count(Counter::R50) + s.count(Counter::R51) + s.count(Counter::R53), 0);
}

// The date is quoted as AAAAMMDD, followed by the period text that record 10 stored.
const std::string kOutside = " :: A Data está fora do período indicado no Registro10 :: Data: 20130201 Período: de 01/01/2013 até 31/01/2013";

auto r53 = [](std::size_t n, std::string v) { return with(registro53(), n, std::move(v)); };

// Model 02 is rejected in records 50 and 53, and "2" is quoted as "02". Short CNPJs and CFOPs are
// zero-filled, so "1" becomes 00000000000001 and 0001. When the registration and the state are
// both bad, the registration is reported first.
INSTANTIATE_TEST_SUITE_P(
    Each, InvoiceMessages,
    ::testing::Values(
        InvoiceCase{"r50_situation", &Registro50, with(registro50(), 16, "Z"),
                    "-7   Situação da Nota Fiscal quanto ao Cancelamento Inválida :: Z"},
        InvoiceCase{"r50_date", &Registro50, with(registro50(), 3, "32012013"),
                    "-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20130132"},
        InvoiceCase{"r50_cnpj", &Registro50, with(registro50(), 1, "11222333000100"),
                    "-2   CNPJ ou CPF Inválido :: 11222333000100"},
        InvoiceCase{"r50_ie_before_uf", &Registro50, with(with(registro50(), 4, "ZZ"), 2, "123"),
                    "-3   Inscrição Estadual Inválida :: 123           "},
        InvoiceCase{"r50_uf", &Registro50, with(with(registro50(), 4, "ZZ"), 2, "ISENTO"),
                    "-4   Unidade da Federação Inválida :: ZZ"},
        InvoiceCase{"r50_model_02", &Registro50, with(registro50(), 5, "02"),
                    "-5   Código de Modelo de Documento Fiscal Inválido :: 02"},
        InvoiceCase{"r50_model", &Registro50, with(registro50(), 5, "05"),
                    "-5   Código de Modelo de Documento Fiscal Inválido :: 05"},
        InvoiceCase{"r50_number", &Registro50, with(registro50(), 7, "0"),
                    "-6   Número da Nota Fiscal Inválido :: 000000"},
        InvoiceCase{"r50_period", &Registro50, with(registro50(), 3, "01022013"),
                    "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + kOutside},
        InvoiceCase{"r50_issuer", &Registro50, with(registro50(), 9, "X"), "-9   Emitente Inválido :: X"},
        InvoiceCase{"r50_cfop", &Registro50, with(registro50(), 8, "5999"),
                    "-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        InvoiceCase{"r51_situation", &Registro51, with(registro51(), 12, "Z"),
                    "-5   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: Z"},
        InvoiceCase{"r51_date", &Registro51, with(registro51(), 3, ""),
                    "-1   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 00000000"},
        InvoiceCase{"r51_cnpj", &Registro51, with(registro51(), 1, "1"),
                    "-2   CNPJ ou CPF Inválido :: 00000000000001"},
        InvoiceCase{"r51_ie", &Registro51, with(registro51(), 2, "1"),
                    "-3   Inscrição Estadual Inválida :: 1             "},
        InvoiceCase{"r51_uf", &Registro51, with(with(registro51(), 4, "S1"), 2, "ISENTO"),
                    "-4   Unidade da Federação Inválida :: S1"},
        InvoiceCase{"r51_number", &Registro51, with(registro51(), 6, ""),
                    "-6   Número da Nota Fiscal Inválido :: 000000"},
        InvoiceCase{"r51_period", &Registro51, with(registro51(), 3, "01022013"),
                    "-7   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + kOutside},
        InvoiceCase{"r51_cfop", &Registro51, with(registro51(), 7, "0000"),
                    "-8  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0000"},
        InvoiceCase{"r53_situation", &Registro53, r53(13, "Z"),
                    "-7   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: Z"},
        InvoiceCase{"r53_date", &Registro53, r53(3, "00002013"),
                    "-1   Data Emissão/Recebimento Inválida (AAAAMMDD) :: 20130000"},
        InvoiceCase{"r53_cnpj", &Registro53, r53(1, "12"), "-2   CNPJ ou CPF Inválido :: 00000000000012"},
        InvoiceCase{"r53_ie", &Registro53, r53(2, "12"), "-3   Inscrição Estadual Inválida :: 12            "},
        InvoiceCase{"r53_uf", &Registro53, with(r53(4, "EY"), 2, "ISENTO"),
                    "-4   Unidade da Federação Inválida :: EY"},
        InvoiceCase{"r53_model_02", &Registro53, r53(5, "2"),
                    "-5   Código de Modelo de Documento Fiscal Inválido :: 02"},
        InvoiceCase{"r53_number", &Registro53, r53(7, "000"), "-6   Número da Nota Fiscal Inválido :: 000000"},
        InvoiceCase{"r53_period", &Registro53, r53(3, "01022013"),
                    "-8   Data de Emissão/Recebimento Inválida (AAAAMMDD)" + kOutside},
        InvoiceCase{"r53_issuer", &Registro53, r53(9, "Q"), "-9   Emitente Inválido :: Q"},
        InvoiceCase{"r53_advance", &Registro53, r53(14, "9"),
                    "-10  Antecipação do Documento Fiscal quanto ao Cancelamento :: 9"},
        InvoiceCase{"r53_cfop", &Registro53, r53(8, "1"),
                    "-11  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordTest, AnotherSituationSkipsEveryCheck) {
  // No record 10 yet, so a normal invoice cannot pass the period check...
  Built normal = run(Registro50, registro50());
  EXPECT_EQ(normal.text.substr(0, 5), "-8   ");
  // ...but a cancelled one is built with whatever it holds.
  auto cancelled = with(with(with(with(registro50(), 16, "S"), 3, ""), 5, "02"), 1, "1");
  Built b = run(Registro50, with(with(cancelled, 7, "0"), 8, "9999"));
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text.substr(30, 8), "00000000");
  EXPECT_EQ(s.count(Counter::R50), 1);
}

TEST_F(RecordTest, PeriodIncludesBothEnds) {
  open_period();
  EXPECT_TRUE(run(Registro50, with(registro50(), 3, "01012013")).accepted);
  EXPECT_TRUE(run(Registro50, with(registro50(), 3, "31012013")).accepted);
  // The day before the start of the period is rejected with -8.
  EXPECT_EQ(run(Registro50, with(registro50(), 3, "31122012")).text.substr(0, 5), "-8   ");
}

TEST_F(RecordTest, ExtemporaneousInvoicesAreCheckedLikeNormalOnes) {
  open_period();
  // Situation E still goes through the checks: number 0 gives -6.
  EXPECT_EQ(run(Registro51, with(with(registro51(), 12, "E"), 6, "0")).text.substr(0, 5), "-6   ");
}

TEST_F(RecordTest, CfopIsNotFoundWhenTheReferenceFileIsMissing) {
  open_period();
  // The file is removed after the session has been opened and before any invoice is checked. After
  // that, CFOP 5102 is no longer found.
  std::filesystem::remove(dir_ / "cfop.res");
  EXPECT_EQ(run(Registro50, registro50()).text.substr(0, 5), "-10  ");
}

}  // namespace
}  // namespace esc::testing

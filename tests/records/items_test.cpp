/*
 * Checks how the item records 54, 55, 56 and 57 are built or refused, using the RecordTest
 * fixture: most tests call open_period(), pass a list of field strings to run() with a layout, and
 * inspect the Built result's accepted flag and text. An accepted line is compared character by
 * character against a 126-character expectation and must raise that record's counter once. A
 * refused call must return the full message and leave all four counters at zero. The default field
 * lists are valid, and with() swaps one field by its 1-based position, so each case differs from a
 * good line only in the fields it names.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace esc::testing {
namespace {

using layouts::Registro54;
using layouts::Registro55;
using layouts::Registro56;
using layouts::Registro57;

// Fields by position, as the refusals and with() calls below use them: 1 CNPJ, 2 model, 4 number,
// 5 CFOP, 6 CST, 7 item number. The quantity "2,000" keeps three decimals and is written as 11
// digits. The other amounts are written as 12 digits, and the last one, "18,00", as the four
// digits 1800.
std::vector<std::string> registro54() {
  return {"11.222.333/0001-81", "55", "1", "123", "5102", "0", "5", "CHOC001",
          "2,000", "25,00", "1,50", "23,50", "0", "0", "18,00"};
}
// A guide of the taxpayer of record 10, paid in São Paulo for Rio de Janeiro.
std::vector<std::string> registro55() {
  // Field 2 is the registration that is checked for the favoured state in field 5. Fields 3 and 10
  // are dates given as DDMMYYYY and written as YYYYMMDD, so 10012013 becomes 20130110.
  return {"11.222.333/0001-81", "86.423.170", "10012013", "SP", "RJ", "1", "1234",
          "GNRE20130001", "150,00", "09022013", "012013", "PROTOCOLO ICMS 41/08"};
}
// Field 1 is the buyer, an eleven-digit CPF that the line zero-fills to 14 characters; field 10 is
// the dealer's CNPJ, which is checked after the buyer.
std::vector<std::string> registro56() {
  return {"11144477735", "55", "1", "456", "5102", "0", "1", "VEIC01",
          "1", "07.351.962/0001-34", "8,00", "9BWZZZ377VT004251"};
}
// In record 57 the CFOP is field 6, the CST field 7 and the item number field 8. The CST is
// written as three characters of text, so it is given here as 060; as r57_cst shows, 60 would stay
// 6, 0 and a space and be refused.
std::vector<std::string> registro57() {
  return {"11.222.333/0001-81", "110.042.490.114", "55", "1", "123", "5102", "060", "5",
          "CHOC001", "LOTE2013A", ""};
}

TEST_F(RecordTest, ItemLinesAreBuiltWhole) {
  open_period();
  // Numbers are right-aligned with zeros (123 becomes 000123), and texts are left-aligned with
  // spaces (series 1 becomes "1  ", and the product code is padded to 14).
  Built b54 = run(Registro54, registro54());
  ASSERT_TRUE(b54.accepted) << b54.text;
  // A CST of 0 on an ordinary item is a number: 000.
  EXPECT_EQ(b54.text, std::string("54") + "11222333000181" + "55" + "1  " + "000123" + "5102" +
                          "000" + "005" + "CHOC001       " + "00000002000" + "000000002500" +
                          "000000000150" + "000000002350" + "000000000000" + "000000000000" +
                          "1800");
  // The registration loses its dots and is padded with spaces to 14; 150,00 becomes the 13 digits
  // 0000000015000, and bank 1 becomes 001.
  Built b55 = run(Registro55, registro55());
  ASSERT_TRUE(b55.accepted) << b55.text;
  EXPECT_EQ(b55.text, std::string("55") + "11222333000181" + "86423170      " + "20130110" + "SP" +
                          "RJ" + "001" + "1234" + "GNRE20130001        " + "0000000015000" +
                          "20130209" + "012013" + "PROTOCOLO ICMS 41/08          ");
  Built b56 = run(Registro56, registro56());
  ASSERT_TRUE(b56.accepted) << b56.text;
  EXPECT_EQ(b56.text, std::string("56") + "00011144477735" + "55" + "1  " + "000456" + "5102" +
                          "000" + "001" + "VEIC01        " + "1" + "07351962000134" + "0800" +
                          "9BWZZZ377VT004251" + std::string(39, ' '));
  Built b57 = run(Registro57, registro57());
  ASSERT_TRUE(b57.accepted) << b57.text;
  EXPECT_EQ(b57.text, std::string("57") + "11222333000181" + "110042490114  " + "55" + "1  " +
                          "000123" + "5102" + "060" + "005" + "CHOC001       " +
                          "LOTE2013A           " + std::string(41, ' '));
  // Each layout adds up to 126 characters; for record 54 this is 2+14+2+3+6+4+3+3+14+11+12*5+4.
  for (const Built* b : {&b54, &b55, &b56, &b57}) EXPECT_EQ(b->text.size(), 126u);
  // Four accepted runs leave each of the four counters at exactly one.
  for (Counter c : {Counter::R54, Counter::R55, Counter::R56, Counter::R57}) EXPECT_EQ(s.count(c), 1);
}

TEST_F(RecordTest, ItemNumbersAbove990CarryNoTaxSituation) {
  open_period();
  // From offset 31 the line holds the three CST characters and then the three item-number
  // characters. Above 990, an empty CST is written as three spaces instead of 000.
  Built blank = run(Registro54, with(with(registro54(), 7, "991"), 6, ""));
  ASSERT_TRUE(blank.accepted) << blank.text;
  EXPECT_EQ(blank.text.substr(31, 6), "   991");
  // At 990 the code is still a number: an empty one is written (and checked) as 000.
  Built taxed = run(Registro54, with(with(registro54(), 7, "990"), 6, ""));
  ASSERT_TRUE(taxed.accepted) << taxed.text;
  EXPECT_EQ(taxed.text.substr(31, 6), "000990");
  // Record 56 writes such a code as text too, but always wants a listed one.
  Built vehicle = run(Registro56, with(with(registro56(), 7, "999"), 6, "090"));
  ASSERT_TRUE(vehicle.accepted) << vehicle.text;
  EXPECT_EQ(vehicle.text.substr(31, 6), "090999");
  // Record 57 writes its code as text whatever the item number, and takes any number.
  Built batch = run(Registro57, with(with(with(registro57(), 7, "000"), 8, ""), 5, "0"));
  ASSERT_TRUE(batch.accepted) << batch.text;
  EXPECT_EQ(batch.text.substr(35, 16), "000000" "5102" "000" "000");
}

// One refusal case: name doubles as the test name, layout points at the record's layout object,
// args is the whole field list, and message is the expected text, which ansi() converts before the
// comparison.
struct ItemCase {
  const char* name;
  const Layout* layout;
  std::vector<std::string> args;
  std::string message;  // UTF-8
};

// Lets gtest print a failing parameter by its name alone instead of dumping its fields.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemMessages : public RecordTest, public ::testing::WithParamInterface<ItemCase> {};

// A refused call must return exactly the converted message and leave every item counter at zero.
TEST_P(ItemMessages, AreGivenInFull) {
  open_period();
  const ItemCase& c = GetParam();
  Built b = run(*c.layout, c.args);
  EXPECT_FALSE(b.accepted);
  EXPECT_EQ(b.text, ansi(c.message));
  for (Counter k : {Counter::R54, Counter::R55, Counter::R56, Counter::R57}) EXPECT_EQ(s.count(k), 0);
}

// Each helper starts from a valid default list and replaces the field at 1-based position n, so a
// case fails only on the field it changes; wrapping the result in with() changes a second field.
auto r54 = [](std::size_t n, std::string v) { return with(registro54(), n, std::move(v)); };
auto r55 = [](std::size_t n, std::string v) { return with(registro55(), n, std::move(v)); };
auto r56 = [](std::size_t n, std::string v) { return with(registro56(), n, std::move(v)); };
auto r57 = [](std::size_t n, std::string v) { return with(registro57(), n, std::move(v)); };

// Shared head of record 54's fifth message; each case appends the CST as the line writes it, as
// three digits.
const std::string kCst54 = "-5   CST/CSOSN Inválido (Cód Sit Tributária/Cód Sit Operação Simples Nacional) :: ";

// Cases follow each record's order of checks, and the leading number of each message names the
// step. Where two fields are wrong, the expected message shows which check runs first: model
// before number and item for 54, item before CST, the due date before the guide date for 55, buyer
// before dealer for 56, and CFOP before CST for 57. Values are shown as the line would write them,
// so 5 appears as 05 and an empty number as 000000. In r55_uf_favoured the registration is
// INEXISTENTE, so step 4 passes and the state check is reached.
INSTANTIATE_TEST_SUITE_P(
    Each, ItemMessages,
    ::testing::Values(
        ItemCase{"r54_cnpj", &Registro54, r54(1, "11222333000100"), "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        // Model 02 is refused before the number and the item are looked at.
        ItemCase{"r54_model_02_first", &Registro54, with(with(r54(2, "02"), 4, "0"), 7, "0"),
                 "-2   Código de Modelo de Documento Fiscal Inválido :: 02"},
        ItemCase{"r54_model", &Registro54, r54(2, "05"), "-2   Código de Modelo de Documento Fiscal Inválido :: 05"},
        ItemCase{"r54_number", &Registro54, r54(4, ""), "-3   Número da Nota Fiscal Inválido :: 000000"},
        ItemCase{"r54_item_before_cst", &Registro54, with(r54(7, "0"), 6, "99"),
                 "-4   Número de Ordem do Item na Nota Fiscal Inválido :: 000"},
        ItemCase{"r54_cst_above_990", &Registro54, with(r54(7, "991"), 6, "000"), kCst54 + "000"},
        ItemCase{"r54_cst", &Registro54, r54(6, "99"), kCst54 + "099"},
        ItemCase{"r54_cfop", &Registro54, r54(5, "5999"),
                 "-6   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        // The due date is checked before the date of the guide.
        ItemCase{"r55_due_date_first", &Registro55, with(r55(10, "30022013"), 3, "32012013"),
                 "-1   Data de Vencimento Inválida (AAAAMMDD) :: 20130230"},
        ItemCase{"r55_gnre_date", &Registro55, r55(3, "32012013"),
                 "-2   Data do GNRE - Guia Nacional de Recolhimento de Tributos Estaduais Inválida (AAAAMMDD) :: 20130132"},
        ItemCase{"r55_cnpj", &Registro55, r55(1, "11222333000100"),
                 "-3   CNPJ Substituto Tributário ou CPF Inválido :: 11222333000100"},
        // The registration answers for the favoured state, not the substitute's.
        ItemCase{"r55_ie", &Registro55, r55(2, "110.042.490.114"),
                 "-4   Inscrição Estadual Inválida para UF Favorecida :: 110042490114  "},
        ItemCase{"r55_inexistente_counts_case", &Registro55, r55(2, "Inexistente"),
                 "-4   Inscrição Estadual Inválida para UF Favorecida :: Inexistente   "},
        ItemCase{"r55_uf_substitute", &Registro55, r55(4, "XX"),
                 "-5   Unidade da Federação do Substituto Tributário Inválida :: XX"},
        ItemCase{"r55_uf_favoured", &Registro55, with(r55(5, "XX"), 2, "INEXISTENTE"),
                 "-6   Unidade da Federação do Favorecido Inválida :: XX"},
        ItemCase{"r55_not_the_taxpayer", &Registro55, r55(1, "07.351.962/0001-34"),
                 "-7   CNPJ Substituto Tributário Inválido :: CNPJ deve ser igual ao do informante do Registro10"},
        ItemCase{"r56_buyer_before_dealer", &Registro56, with(r56(1, "11144477700"), 10, "1"),
                 "-1   CNPJ ou CPF do Adquirente Inválido :: 00011144477700"},
        ItemCase{"r56_dealer", &Registro56, r56(10, "07351962000100"),
                 "-2   CNPJ ou CPF da Concessionária Inválido :: 07351962000100"},
        ItemCase{"r56_model", &Registro56, r56(2, "5"), "-3   Código de Modelo de Documento Fiscal Inválido :: 05"},
        ItemCase{"r56_number", &Registro56, r56(4, "0"), "-4   Número da Nota Fiscal Inválido :: 000000"},
        ItemCase{"r56_item_empty", &Registro56, r56(7, ""),
                 "-5   Número de Ordem do Item na Nota Fiscal Inválido :: 000"},
        ItemCase{"r56_cst", &Registro56, r56(6, "99"), "-6   CST Inválido (Código da Situação Tributária) :: 099"},
        ItemCase{"r56_cst_above_990", &Registro56, with(r56(7, "991"), 6, ""),
                 "-6   CST Inválido (Código da Situação Tributária) ::    "},
        ItemCase{"r56_cst_text_above_990", &Registro56, with(r56(7, "991"), 6, "0"),
                 "-6   CST Inválido (Código da Situação Tributária) :: 0  "},
        ItemCase{"r56_cfop", &Registro56, r56(5, "6102"),
                 "-7  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 6102"},
        ItemCase{"r57_cnpj", &Registro57, r57(1, "123"), "-1   CNPJ ou CPF Inválido :: 00000000000123"},
        ItemCase{"r57_model", &Registro57, r57(3, "99"), "-2   Código de Modelo de Documento Fiscal Inválido :: 99"},
        ItemCase{"r57_cfop_before_cst", &Registro57, with(r57(6, "1"), 7, "60"),
                 "-3   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0001"},
        // The code is text here: 60 stays 6, 0, space and is not listed.
        ItemCase{"r57_cst", &Registro57, r57(7, "60"),
                 "-4   Código da Situação Tributária (CST) Inválido :: 60 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Model 02, which record 54 refuses first, passes in records 56 and 57 when every other field is
// valid.
TEST_F(RecordTest, ModelsOtherThan54AllowModel02) {
  open_period();
  EXPECT_TRUE(run(Registro56, with(registro56(), 2, "02")).accepted);
  EXPECT_TRUE(run(Registro57, with(registro57(), 3, "02")).accepted);
}

TEST_F(RecordTest, GuideRegistrationForTheFavouredState) {
  open_period();
  // INEXISTENTE is no registration of Rio de Janeiro, yet it passes.
  Built none = run(Registro55, with(registro55(), 2, "INEXISTENTE"));
  ASSERT_TRUE(none.accepted) << none.text;
  // From offset 16 the line holds the registration, left-aligned in 14 characters.
  EXPECT_EQ(none.text.substr(16, 14), "INEXISTENTE   ");
  // ISENTO passes because the validator itself takes it for any state.
  EXPECT_TRUE(run(Registro55, with(registro55(), 2, "ISENTO")).accepted);
}

TEST_F(RecordTest, GuideNeedsTheTaxpayerOfRecord10) {
  // Without open_period() no record 10 taxpayer is known, so even the valid default guide fails at
  // step 7.
  Built before = run(Registro55, registro55());
  EXPECT_EQ(before.text.substr(0, 5), "-7   ");
  open_period();
  // Its dates are not held against the period.
  Built later = run(Registro55, with(with(registro55(), 3, "15062014"), 10, "31122014"));
  ASSERT_TRUE(later.accepted) << later.text;
  // The first, refused run was not counted, so only the later guide counts.
  EXPECT_EQ(s.count(Counter::R55), 1);
}

}  // namespace
}  // namespace esc::testing

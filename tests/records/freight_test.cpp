/*
 * Checks records 70 and 71 built from string arguments in a RecordTest session: the whole line for
 * a valid pair, one failure message per case, both ends of the period, and which checks a
 * non-normal situation skips. Each message case takes a valid baseline and replaces one or two
 * arguments with `with`. A case that changes two arguments shows which check is reported first.
 * Tests that compare dates with the period first accept the January 2013 record 10 through
 * open_period. TransportDocumentWithAnotherSituationIsNotChecked shows what happens when no record
 * 10 has been accepted.
 */
#include <gtest/gtest.h>

#include "records_70_86_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro70;
using layouts::Registro71;

// This baseline record 70 passes every check once January 2013 is in force. The cases below
// replace argument 3 (date), 9 (CFOP 1102, listed in cfop.res), 15 (modality) and 16 (situation).
std::vector<std::string> registro70() {
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "08", "U", "", "4521", "1102",
          "1.500,00", "1.500,00", "180,00", "0", "0", "1", "N"};
}
// This baseline record 71 uses arguments 1–8 for the transport document and its taker. Arguments
// 9–11 hold the sender's state, CNPJ and registration, valid for MG. Arguments 12, 13 and 15 hold
// the cargo invoice's date, model and number.
std::vector<std::string> registro71() {
  return {"11.222.333/0001-81", "110.042.490.114", "15012013", "SP", "08", "U", "", "4521", "MG",
          "08.936.425/0001-19", "317.123456.0046", "14012013", "55", "1", "9120", "1.245,00"};
}

TEST_F(RecordTest, FreightLinesAreBuiltWhole) {
  open_period();
  Built b70 = run(Registro70, registro70());
  ASSERT_TRUE(b70.accepted) << b70.text;
  // "1.500,00" becomes 150000 cents, in 13 digits for the first amount and 14 for the later ones.
  // The empty seventh argument becomes two spaces, and 4521 is zero-filled to six digits. Widths
  // 2+14+14+8+2+2+1+2+6+4+13+14+14+14+14+1+1 make 126.
  EXPECT_EQ(b70.text, std::string("70") + "11222333000181" + "110042490114  " + "20130115" + "SP" +
                          "08" + "U" + "  " + "004521" + "1102" + "0000000150000" +
                          "00000000150000" + "00000000018000" + "00000000000000" +
                          "00000000000000" + "1" + "N");
  Built b71 = run(Registro71, registro71());
  ASSERT_TRUE(b71.accepted) << b71.text;
  // The sender's CNPJ and registration lose their punctuation, and the registration is
  // left-aligned in 14. Argument 14 ("1") is padded to three, and 12 trailing spaces bring the
  // line to 126.
  EXPECT_EQ(b71.text, std::string("71") + "11222333000181" + "110042490114  " + "20130115" + "SP" +
                          "08" + "U" + "  " + "004521" + "MG" + "08936425000119" +
                          "3171234560046 " + "20130114" + "55" + "1  " + "009120" +
                          "00000000124500" + std::string(12, ' '));
  EXPECT_EQ(b70.text.size(), 126u);
  EXPECT_EQ(b71.text.size(), 126u);
  // Each accepted line adds one to the counter of its own record type.
  EXPECT_EQ(s.count(Counter::R70), 1);
  EXPECT_EQ(s.count(Counter::R71), 1);
}

class FreightMessages : public RecordMessageTest {};
TEST_P(FreightMessages, AreGivenInFull) { expect_message(); }

// r70(n, v) and r71(n, v) return the baseline with 1-based argument n set to v. Nesting `with`
// changes a second argument.
auto r70 = [](std::size_t n, std::string v) { return with(registro70(), n, std::move(v)); };
auto r71 = [](std::size_t n, std::string v) { return with(registro71(), n, std::move(v)); };

// Pairs of faults show the order of the checks. A bad registration is reported before a bad state,
// the model before the modality, and the period before the CFOP. The transport date comes before
// the invoice date, and the invoice number before the transport number. Quoted dates are reordered
// to AAAAMMDD, numbers are zero-filled, and registrations are padded to 14.
INSTANTIATE_TEST_SUITE_P(
    Each, FreightMessages,
    ::testing::Values(
        RecordMessage{"r70_situation", &Registro70, r70(16, "Z"),
                      "-7   Situação do Documento Fiscal quanto ao Cancelamento Inválida :: Z"},
        RecordMessage{"r70_date", &Registro70, r70(3, "30022013"),
                      "-1   Data de Emissão/Utilização Inválida (AAAAMMDD) :: 20130230"},
        RecordMessage{"r70_cnpj", &Registro70, r70(1, "11222333000100"),
                      "-2   CNPJ ou CPF Inválido :: 11222333000100"},
        RecordMessage{"r70_ie_before_uf", &Registro70, with(r70(4, "ZZ"), 2, "123"),
                      "-3   Inscrição Estadual Inválida :: 123           "},
        RecordMessage{"r70_uf", &Registro70, with(r70(4, "ZZ"), 2, "ISENTO"),
                      "-4   Unidade da Federação Inválida :: ZZ"},
        RecordMessage{"r70_model_before_modality", &Registro70, with(r70(5, "5"), 15, "3"),
                      "-5   Código de Modelo de Documento Fiscal Inválido :: 05"},
        RecordMessage{"r70_number", &Registro70, r70(8, "0"),
                      "-6   Número do Documento Inválido :: 000000"},
        RecordMessage{"r70_modality", &Registro70, r70(15, "3"),
                      "-8   Modalidade do Frete (CIF/FOB) Inválida :: 3"},
        RecordMessage{"r70_period_before_cfop", &Registro70, with(r70(3, "01022013"), 9, "5999"),
                      "-9   Data de Emissão/Utilização Inválida (AAAAMMDD)" + outside_january("20130201")},
        RecordMessage{"r70_cfop", &Registro70, r70(9, "5999"),
                      "-10  Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        RecordMessage{"r71_transport_date_first", &Registro71, with(r71(3, "00012013"), 12, "1"),
                      "-1   Data de Emissão/Conhecimento Inválida (AAAAMMDD) :: 20130100"},
        RecordMessage{"r71_invoice_date", &Registro71, r71(12, "32012013"),
                      "-2   Data de Emissão da Nota Fiscal Inválida (AAAAMMDD) :: 20130132"},
        RecordMessage{"r71_taker_cnpj", &Registro71, r71(1, "11222333000182"),
                      "-3   CNPJ ou CPF Inválido :: 11222333000182"},
        RecordMessage{"r71_sender_cnpj", &Registro71, r71(10, "1"),
                      "-4   CNPJ ou CPF do Remetente/Destinatário Inválido :: 00000000000001"},
        RecordMessage{"r71_taker_ie", &Registro71, r71(2, "123"),
                      "-5   Inscrição Estadual do Tomador Inválida :: 123           "},
        // The sender's registration is checked against the sender's state, not the taker's.
        RecordMessage{"r71_sender_ie", &Registro71, r71(11, "110.042.490.114"),
                      "-6   Inscrição Estadual do Remetente/Destinatário Inválida :: 110042490114  "},
        RecordMessage{"r71_taker_uf", &Registro71, with(r71(4, "XX"), 2, "ISENTO"),
                      "-7   Unidade da Federação do Tomador Inválida :: XX"},
        RecordMessage{"r71_sender_uf", &Registro71, with(r71(9, "XX"), 11, "ISENTO"),
                      "-8   Unidade da Federação do Remetente/ Destinatário Inválida :: XX"},
        RecordMessage{"r71_invoice_model", &Registro71, r71(13, "5"),
                      "-9   Código de Modelo de Documento Fiscal Inválido :: 05"},
        // The transport model is text: "8" keeps a trailing space, which no model has.
        RecordMessage{"r71_transport_model", &Registro71, r71(5, "8"),
                      "-10  Código de Modelo do Conhecimento :: 8 "},
        RecordMessage{"r71_invoice_number_first", &Registro71, with(r71(15, "0"), 8, "0"),
                      "-11  Número da Nota Fiscal Inválido :: 000000"},
        RecordMessage{"r71_transport_number", &Registro71, r71(8, ""),
                      "-12  Número do Conhecimento Inválido :: 000000"},
        RecordMessage{"r71_period", &Registro71, r71(3, "31122012"),
                      "-13  Data de Emissão/Conhecimento Inválida (AAAAMMDD)" + outside_january("20121231")}),
    message_case_name);

TEST_F(RecordTest, FreightPeriodIncludesBothEnds) {
  open_period();
  // The first and the last day of the period are both accepted for both record types.
  for (const char* date : {"01012013", "31012013"}) {
    EXPECT_TRUE(run(Registro70, with(registro70(), 3, date)).accepted) << date;
    EXPECT_TRUE(run(Registro71, with(registro71(), 3, date)).accepted) << date;
  }
  // One day outside the period on either side is rejected: record 70 reports -9 and record 71
  // reports -13.
  EXPECT_EQ(run(Registro70, with(registro70(), 3, "31122012")).text.substr(0, 5), "-9   ");
  EXPECT_EQ(run(Registro71, with(registro71(), 3, "01022013")).text.substr(0, 5), "-13  ");
  // Only the transport document's date belongs to the period, not the cargo invoice's.
  EXPECT_TRUE(run(Registro71, with(registro71(), 12, "15112012")).accepted);
}

TEST_F(RecordTest, TransportDocumentWithAnotherSituationIsNotChecked) {
  // With situation X, the empty date, model 99 and modality 7 are kept as they are. So are the
  // CNPJ "1" and the number 0 from the next line, each of which fails for a normal document.
  auto cancelled = with(with(with(with(registro70(), 16, "X"), 3, ""), 5, "99"), 15, "7");
  Built b = run(Registro70, with(with(cancelled, 1, "1"), 8, "0"));  // and no record 10 yet
  ASSERT_TRUE(b.accepted) << b.text;
  // Offset 30 (2+14+14) is the date field, and the empty date is written as eight zeros.
  EXPECT_EQ(b.text.substr(30, 8), "00000000");
  EXPECT_EQ(s.count(Counter::R70), 1);
  // A normal one reaches the period check, which fails before any record 10.
  EXPECT_EQ(run(Registro70, registro70()).text.substr(0, 5), "-9   ");
  EXPECT_EQ(run(Registro71, registro71()).text.substr(0, 5), "-13  ");
}

TEST_F(RecordTest, FreightAcceptsWhatTheLayoutAllows) {
  open_period();
  // An empty modality is 0 (other than CIF or FOB).
  EXPECT_EQ(run(Registro70, with(registro70(), 15, "")).text.substr(124, 1), "0");
  EXPECT_TRUE(run(Registro70, with(registro70(), 16, "E")).accepted);
  // A CPF party (eleven digits) and an exempt taker; the sender keeps its own state.
  Built b = run(Registro71, with(with(registro71(), 1, "111.444.777-35"), 2, "ISENTO"));
  ASSERT_TRUE(b.accepted) << b.text;
  EXPECT_EQ(b.text.substr(2, 28), "00011144477735ISENTO        ");
}

}  // namespace
}  // namespace esc::testing

/*
 * Tests records 85 and 86 as whole 126-character lines and through their refusal messages, using
 * the shared RecordTest and RecordMessageTest fixtures. Arguments are listed as strings and
 * changed by 1-based position with with(). The expected lines show the formatting of each field:
 * digits only, zero or space padding, and ddmmyyyy moved to yyyymmdd. The message cases are run in
 * one suite named by message_case_name. They show which of two faults is reported first.
 */
#include <gtest/gtest.h>

#include "records_70_86_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro85;
using layouts::Registro86;

// Argument 9 goes to the 12 characters at column 68. Arguments 2, 5, 7, 10 and 12 are ddmmyyyy
// dates.
std::vector<std::string> registro85() {
  return {"13/0012345-6", "10012013", "1", "130012345001", "11012013", "MSKU1234567", "20012013",
          "01", "249", "25012013", "123", "09012013", "55", "1"};
}
std::vector<std::string> registro86() {
  return {"130012345001", "11012013", "07.351.962/0001-34", "647.381.200.112", "SP", "4521",
          "03012013", "55", "1", "CHOC001", "500,000", "12,50", "6250,00", "1"};
}

// "13/0012345-6" keeps its ten digits, zero-padded to 11. "249" appears as "0249" followed by
// eight zeros. Nineteen spaces bring the line to 126.
const std::string kLine85 = std::string("85") + "01300123456" + "20130110" + "1" + "130012345001" +
                            "20130111" + "MSKU1234567     " + "20130120" + "01" + "0249" +
                            "00000000" + "20130125" + "000123" + "20130109" + "55" + "001" +
                            std::string(19, ' ');
// The IE keeps its digits left-aligned in 14 characters. "500,000" becomes 11 digits, and "12,50"
// and "6250,00" become 12 digits each.
const std::string kLine86 = std::string("86") + "130012345001" + "20130111" + "07351962000134" +
                            "647381200112  " + "SP" + "004521" + "20130103" + "55" + "001" +
                            "CHOC001       " + "00000500000" + "000000001250" + "000000625000" +
                            "1" + std::string(5, ' ');

// No record 10 in this session: exports read nothing of it.
TEST_F(RecordTest, ExportLinesAreBuiltWhole) {
  Built b85 = run(Registro85, registro85());
  ASSERT_TRUE(b85.accepted) << b85.text;
  EXPECT_EQ(b85.text, kLine85);
  Built b86 = run(Registro86, registro86());
  ASSERT_TRUE(b86.accepted) << b86.text;
  EXPECT_EQ(b86.text, kLine86);
  EXPECT_EQ(b85.text.size(), 126u);
  EXPECT_EQ(b86.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R85), 1);
  EXPECT_EQ(s.count(Counter::R86), 1);
}

TEST_F(RecordTest, ExportDatesAreNotComparedWithThePeriod) {
  open_period();
  auto earlier = registro85();
  // Dates before the opened period (and, for record 86, after it) are accepted.
  for (std::size_t n : {2, 5, 7, 10, 12}) earlier = with(earlier, n, "15062012");
  EXPECT_TRUE(run(Registro85, earlier).accepted);
  EXPECT_TRUE(run(Registro86, with(with(registro86(), 2, "15062012"), 7, "01012014")).accepted);
  // Any country; an empty sender is fourteen zeros, which pass.
  Built b = run(Registro85, with(registro85(), 9, "9999"));
  ASSERT_TRUE(b.accepted) << b.text;
  // Column 68 is 2 + 11 + 8 + 1 + 12 + 8 + 16 + 8 + 2.
  EXPECT_EQ(b.text.substr(68, 12), "999900000000");
  Built empty_sender = run(Registro86, with(with(registro86(), 3, ""), 4, "ISENTO"));
  ASSERT_TRUE(empty_sender.accepted) << empty_sender.text;
  // Column 22 follows "86", the 12-character registration and the date. The fourteen-zero CNPJ is
  // followed by the left-aligned "ISENTO".
  EXPECT_EQ(empty_sender.text.substr(22, 28), "00000000000000ISENTO        ");
}

class ExportMessages : public RecordMessageTest {};
// Each case below gives a name, a layout, the arguments and the full expected message.
TEST_P(ExportMessages, AreGivenInFull) { expect_message(); }

auto r85 = [](std::size_t n, std::string v) { return with(registro85(), n, std::move(v)); };
auto r86 = [](std::size_t n, std::string v) { return with(registro86(), n, std::move(v)); };

// The quoted values are the formatted fields. A date of "1" is zero-padded to "00000001" and
// rearranged to "00010000". "29022013" becomes 20130229 and is refused. A model of "5" shows as
// "05". When two arguments are wrong, the earlier check wins: the endorsement date over the
// nature, the record 86 registration date over the empty invoice date, and the IE over a bad UF
// until the IE is "ISENTO".
INSTANTIATE_TEST_SUITE_P(
    Each, ExportMessages,
    ::testing::Values(
        RecordMessage{"r85_declaration_date", &Registro85, r85(2, "1"),
                      "-1   Data da Declaração de Exportação Inválida (AAAAMMDD) :: 00010000"},
        RecordMessage{"r85_registration_date", &Registro85, r85(5, "29022013"),
                      "-2   Data do Registro de Exportação Inválida (AAAAMMDD) :: 20130229"},
        RecordMessage{"r85_bill_of_lading_date", &Registro85, r85(7, ""),
                      "-3   Data do conhecimento de embarque Inválida (AAAAMMDD) :: 00000000"},
        // Every date comes before the codes.
        RecordMessage{"r85_endorsement_date_before_nature", &Registro85, with(r85(10, "00002013"), 3, "5"),
                      "-4   Data da Averbação da Declaração de Exportação Inválida (AAAAMMDD) :: 20130000"},
        RecordMessage{"r85_invoice_date", &Registro85, r85(12, "32012013"),
                      "-5   Data da emissão da Nota Fiscal de exportação/revenda Inválida (AAAAMMDD) :: 20130132"},
        RecordMessage{"r85_nature", &Registro85, r85(3, "5"), "-6   Natureza da Exportação Inválida :: 5"},
        RecordMessage{"r85_bill_of_lading_type", &Registro85, r85(8, "5"),
                      "-7   Tipo do Conhecimento Inválido :: 05"},
        RecordMessage{"r85_model", &Registro85, r85(13, "5"),
                      "-8   Código de Modelo de Documento Fiscal Inválido :: 05"},
        RecordMessage{"r85_invoice_number", &Registro85, r85(11, "0"),
                      "-10  Número de Nota Fiscal de Exportação emitida pela Comercial Exportadora ou "
                      "\"Trading Company\" Inválido :: 000000"},
        RecordMessage{"r86_registration_date", &Registro86, with(r86(2, "31112012"), 7, ""),
                      "-1   Data do Registro de Exportação Inválida (AAAAMMDD) :: 20121131"},
        RecordMessage{"r86_invoice_date", &Registro86, r86(7, "0"),
                      "-2   Data de emissão da Nota Fiscal da remessa com fim específico Inválida "
                      "(AAAAMMDD) :: 00000000"},
        RecordMessage{"r86_relationship", &Registro86, r86(14, "3"),
                      "-3   Código de relacionamento entre Registro de Exportação e Nota Fiscal de "
                      "remessa com fim específico Inválido :: 3"},
        RecordMessage{"r86_model", &Registro86, r86(8, "5"),
                      "-4   Código de Modelo de Documento Fiscal Inválido :: 05"},
        RecordMessage{"r86_cnpj", &Registro86, r86(3, "07.351.962/0001-43"),
                      "-5   CNPJ ou CPF do remetente Inválido :: 07351962000143"},
        // The registration comes before the state it is checked against.
        RecordMessage{"r86_ie_before_uf", &Registro86, r86(5, "XX"),
                      "-6   Inscrição Estadual do remetente Inválida :: 647381200112  "},
        RecordMessage{"r86_uf", &Registro86, with(r86(5, "XX"), 4, "ISENTO"),
                      "-7   Unidade da Federação Inválida :: XX"},
        RecordMessage{"r86_invoice_number", &Registro86, r86(6, ""),
                      "-8   Número da Nota Fiscal de remessa com fim específico de exportação recebida "
                      "Inválido :: 000000"}),
    message_case_name);

}  // namespace
}  // namespace esc::testing

// Paraíba's record 8850: one fiscal document with its other party, checked in seven steps.
#include <gtest/gtest.h>

#include "paraiba_lines.hpp"

namespace esc::testing::paraiba {
namespace {

using layouts::Registro8850_PB;

// Fields by position: 1 the other party's CNPJ or CPF, 2 registration, 3 date as DDMMYYYY, 4
// state, 5 model, 6 series, 7 number, 8 CFOP, 9 observation, 10 amount.
std::vector<std::string> r8850() {
  return {"11.222.333/0001-81", "16.000.000-9", "15012013", "PB", "55", "1", "123", "5102",
          "OBSERVACAO", "1.234,56"};
}
// Builds the expected accepted line from the four fields that the cases vary, with the other
// fields at their defaults. For example, 1.234,56 becomes 123456 in 15 digits, and
// 4+14+14+8+2+2+3+6+4+30+15+24 gives 126 characters.
std::string line(const std::string& party, const std::string& ie, const std::string& date,
                 const std::string& uf) {
  return "8850" + party + text(ie, 14) + date + uf + "55" + text("1", 3) + "000123" + "5102" +
         text("OBSERVACAO", 30) + digits("123456", 15) + blanks(24);
}

// Each *_before_* case makes two fields wrong and expects the earlier step's message. Together
// they fix the order: CNPJ or CPF, CFOP, number, date, state, model, registration. The
// registration is checked against the document's own state, so with state EX only ISENTO passes
// among these cases.
class Document : public RecordTest, public ::testing::WithParamInterface<LineCase> {};

// Expected text that starts with 8850 marks a case that must be accepted. Any other expected text
// is a refusal message, compared after ansi().
TEST_P(Document, IsBuiltWholeOrRefusedWithItsMessage) {
  const LineCase& c = GetParam();
  Built b = run(Registro8850_PB, c.args);
  if (c.expected.starts_with("8850")) {
    ASSERT_TRUE(b.accepted) << b.text;
    EXPECT_EQ(b.text, c.expected);
    EXPECT_EQ(b.text.size(), 126u);
    // Record 8850 is counted under R88, once per accepted line and not at all on a refusal.
    EXPECT_EQ(s.count(Counter::R88), 1);
  } else {
    EXPECT_FALSE(b.accepted);
    EXPECT_EQ(b.text, ansi(c.expected));
    EXPECT_EQ(s.count(Counter::R88), 0);
  }
}

// Replaces field n, counted from 1, of the valid default list.
auto args = [](std::size_t n, std::string v) { return with(r8850(), n, std::move(v)); };

// No record 10 is given: the date is not held against a period.
INSTANTIATE_TEST_SUITE_P(
    Paraiba, Document,
    ::testing::Values(
        LineCase{"accepted", &Registro8850_PB, r8850(), line("11222333000181", "160000009", "20130115", "PB")},
        LineCase{"date_of_another_year", &Registro8850_PB, args(3, "31121999"),
                 line("11222333000181", "160000009", "19991231", "PB")},
        // A CPF passed as its eleven digits is read as a CPF, not zero-filled first.
        LineCase{"cpf_eleven_digits", &Registro8850_PB, args(1, "12345678909"),
                 line("00012345678909", "160000009", "20130115", "PB")},
        LineCase{"cpf_punctuated", &Registro8850_PB, args(1, "123.456.789-09"),
                 line("00012345678909", "160000009", "20130115", "PB")},
        LineCase{"party_empty", &Registro8850_PB, args(1, ""),
                 line("00000000000000", "160000009", "20130115", "PB")},
        LineCase{"abroad_isento", &Registro8850_PB, with(args(4, "EX"), 2, "ISENTO"),
                 line("11222333000181", "ISENTO", "20130115", "EX")},
        LineCase{"cnpj", &Registro8850_PB, args(1, "11222333000100"), "-1   CNPJ ou CPF Inválido :: 11222333000100"},
        // Twelve digits whose first eleven make a valid CPF are no CPF.
        LineCase{"cpf_with_a_digit_more", &Registro8850_PB, args(1, "123456789091"),
                 "-1   CNPJ ou CPF Inválido :: 00123456789091"},
        LineCase{"cnpj_before_cfop", &Registro8850_PB, with(args(8, "5999"), 1, "1"),
                 "-1   CNPJ ou CPF Inválido :: 00000000000001"},
        LineCase{"cfop", &Registro8850_PB, args(8, "5999"),
                 "-2   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        LineCase{"cfop_before_number", &Registro8850_PB, with(args(8, "1"), 7, "0"),
                 "-2   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 0001"},
        LineCase{"number", &Registro8850_PB, args(7, "0"), "-3   Número da Nota Fiscal Inválido :: 000000"},
        LineCase{"number_before_date", &Registro8850_PB, with(args(7, ""), 3, "31022013"),
                 "-3   Número da Nota Fiscal Inválido :: 000000"},
        LineCase{"date", &Registro8850_PB, args(3, "31022013"),
                 "-4   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 20130231"},
        LineCase{"date_before_uf", &Registro8850_PB, with(args(3, ""), 4, "ZZ"),
                 "-4   Data de Emissão/Recebimento Inválida (AAAAMMDD) :: 00000000"},
        LineCase{"uf", &Registro8850_PB, args(4, "ZZ"), "-5   Unidade da Federação Inválida :: ZZ"},
        LineCase{"uf_before_model", &Registro8850_PB, with(args(4, "P"), 5, "99"),
                 "-5   Unidade da Federação Inválida :: P "},
        LineCase{"model", &Registro8850_PB, args(5, "99"),
                 "-6   Código de Modelo de Documento Fiscal Inválido :: 99"},
        LineCase{"model_before_ie", &Registro8850_PB, with(args(5, "5"), 2, "1"),
                 "-6   Código de Modelo de Documento Fiscal Inválido :: 05"},
        LineCase{"ie", &Registro8850_PB, args(2, "16.000.000-8"),
                 "-7   Inscrição Estadual Inválida :: 160000008     "},
        // The registration is tested for the document's state, not Paraíba's.
        LineCase{"ie_of_another_state", &Registro8850_PB, args(4, "SP"),
                 "-7   Inscrição Estadual Inválida :: 160000009     "},
        LineCase{"ie_abroad", &Registro8850_PB, args(4, "EX"),
                 "-7   Inscrição Estadual Inválida :: 160000009     "}),
    case_name);

}  // namespace
}  // namespace esc::testing::paraiba

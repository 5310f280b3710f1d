/*
 * Tests the goods records 88C, 88D and 88E, built from base argument lists that each layout
 * accepts. The whole-line test fixes every field's width, further tests show which states a
 * registration is checked against, and the table, run through RefusedLine, gives each refusal's
 * full message with nothing counted. Rows spoiling two fields fix which check runs first.
 */
#include <gtest/gtest.h>

#include "state88_second_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88C;
using layouts::Registro88D;
using layouts::Registro88E;

// Base 88C arguments: position 1 the CNPJ, 2 the model, 5 the CFOP, then the quantity and five
// values from 8 on.
std::vector<std::string> r88c() {
  return {"11222333000181", "02", "1", "123", "5102", "1", "CHOC-001", "10", "1", "2", "3", "4", "5"};
}
// Base 88D arguments: sender at 1 to 3, issuer at 7, dates at 8 and 9, place of exit at 10 to 12
// and place of receipt at 13 to 15.
std::vector<std::string> r88d() {
  return {"11222333000181", "110.042.490.114", "SP", "55", "1", "123", "P", "15012013", "16012013",
          "11222333000181", "SP", "110042490114", "111.444.777-35", "RJ", "ISENTO"};
}
// Base 88E arguments: position 2 the sender's registration, 4 the product code.
std::vector<std::string> r88e() { return {"11222333000181", "86423170", "LOTE 7", "1001"}; }

TEST_F(RecordTest, GoodsLinesAreBuiltWhole) {
  // Model 02, which records 50 and 53 refuse, is a model here.
  Built c = run(Registro88C, r88c());
  ASSERT_TRUE(c.accepted) << c.text;
  // The quantity "10" is zero-filled to eleven digits and each of the five values to twelve.
  EXPECT_EQ(c.text, "88C" + std::string("11222333000181") + "02" + "1  " + "000123" + "5102" + "001" +
                        "CHOC-001" + spaces(6) + zeros(9) + "10" + zeros(11) + "1" + zeros(11) + "2" +
                        zeros(11) + "3" + zeros(11) + "4" + zeros(11) + "5" + spaces(6));
  EXPECT_EQ(c.text.size(), 126u);

  Built d = run(Registro88D, r88d());
  ASSERT_TRUE(d.accepted) << d.text;
  // The CPF of the place of receipt is zero-filled to fourteen, and registrations are padded with
  // spaces to fourteen.
  EXPECT_EQ(d.text, "88D" + std::string("11222333000181") + "110042490114  " + "SP" + "55" + "1  " +
                        "000123" + "P" + "20130115" + "20130116" + "11222333000181" + "SP" +
                        "110042490114  " + "00011144477735" + "RJ" + "ISENTO        " + spaces(5));
  EXPECT_EQ(d.text.size(), 126u);

  Built e = run(Registro88E, r88e());
  ASSERT_TRUE(e.accepted) << e.text;
  // Registration, lot and code are each padded to fourteen characters.
  EXPECT_EQ(e.text, "88E" + std::string("11222333000181") + "86423170      " + "LOTE 7        " +
                        "1001          " + spaces(67));
  EXPECT_EQ(e.text.size(), 126u);
  // Three accepted lines in one session.
  EXPECT_EQ(s.count(Counter::R88), 3);
}

TEST_F(RecordTest, PlaceOfExitIsentoPassesInAnyState) {
  // ISENTO as the exit registration at position 12, with state AM at 11.
  EXPECT_TRUE(run(Registro88D, with(with(r88d(), 12, "ISENTO"), 11, "AM")).accepted);
}

// 88E has no state field: a registration passes when some state's rules take it.
TEST_F(RecordTest, SenderRegistrationOf88EIsTestedInEveryState) {
  // Four registrations of different forms are all accepted.
  for (const char* ie : {"86423170", "110.042.490.114", "9041728636", "ISENTO"})
    EXPECT_TRUE(run(Registro88E, with(r88e(), 2, ie)).accepted) << ie;
  // Fourteen zeros are a CNPJ that Verifica_CNPJ takes.
  EXPECT_TRUE(run(Registro88E, with(r88e(), 1, "")).accepted);
}

// RefusedLine runs the row, expects a refusal, the exact message after ansi() and a zero counter.
class GoodsRefusal : public RefusedLine {};
TEST_P(GoodsRefusal, AnswersOneMessage) { expect_refused(); }

auto rc = [](std::size_t n, std::string v) { return with(r88c(), n, std::move(v)); };
auto rd = [](std::size_t n, std::string v) { return with(r88d(), n, std::move(v)); };
auto re = [](std::size_t n, std::string v) { return with(r88e(), n, std::move(v)); };

// d_exit_ie moves the place of exit to MG while keeping its registration, which is then refused;
// d_receipt_ie_before_exit_ie puts that same registration under the receipt state RJ. The last
// argument names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Each, GoodsRefusal,
    ::testing::Values(
        Refusal{"c_cnpj", &Registro88C, rc(1, "11222333000182"), "-1   CNPJ ou CPF Inválido :: 11222333000182"},
        Refusal{"c_cfop_before_model", &Registro88C, with(rc(5, "5999"), 2, "05"),
                "-2   Código Fiscal de Operações e Prestações (CFOP) Inválido :: 5999"},
        Refusal{"c_model", &Registro88C, rc(2, "05"), "-3   Código de Modelo de Documento Fiscal Inválido :: 05"},
        Refusal{"d_all_three_parties", &Registro88D, with(with(rd(1, "1"), 10, "2"), 13, "3"),
                "-1   CNPJ ou CPF Inválido :: 00000000000001"},
        Refusal{"d_place_of_exit", &Registro88D, rd(10, "11222333000180"),
                "-2   CNPJ ou CPF do Local de Saída Inválido :: 11222333000180"},
        Refusal{"d_place_of_receipt", &Registro88D, rd(13, "111.444.777-36"),
                "-3   CNPJ ou CPF do Local de Recebimento/Entrega Inválido :: 00011144477736"},
        Refusal{"d_issuer", &Registro88D, rd(7, "X"), "-4   Emitente Inválido :: X"},
        Refusal{"d_issue_date", &Registro88D, rd(8, "15002013"),
                "-5   Data de Emissão Inválida (AAAAMMDD) :: 20130015"},
        Refusal{"d_entry_date", &Registro88D, rd(9, ""),
                "-6   Data de Entrada e Saida de Produtos Inválida (AAAAMMDD) :: 00000000"},
        Refusal{"d_sender_uf", &Registro88D, rd(3, "XX"), "-7   Unidade da Federação do Remetente Inválida :: XX"},
        Refusal{"d_receipt_uf_before_exit_uf", &Registro88D, with(rd(14, "XX"), 11, "YY"),
                "-8   Unidade da Federação do Local de Recebimento/Entrega Inválida :: XX"},
        // States come before registrations.
        Refusal{"d_exit_uf_before_sender_ie", &Registro88D, with(rd(11, "XX"), 2, "123"),
                "-9   Unidade da Federação do Local de Saida Inválida :: XX"},
        Refusal{"d_sender_ie", &Registro88D, rd(2, "123"),
                "-10   Inscrição Estadual do Remetente Inválida :: 123           "},
        Refusal{"d_receipt_ie_before_exit_ie", &Registro88D, with(rd(15, "110042490114"), 12, "1"),
                "-11   Inscrição Estadual do Local de Recebimento/Entrega Inválida :: 110042490114  "},
        Refusal{"d_exit_ie", &Registro88D, rd(11, "MG"),
                "-12   Inscrição Estadual do Local de Saída Inválida :: 110042490114  "},
        Refusal{"e_cnpj", &Registro88E, re(1, "11144477734"), "-1   CNPJ ou CPF Inválido :: 00011144477734"},
        Refusal{"e_ie_before_code", &Registro88E, with(re(2, "123"), 4, "9999"),
                "-2   Inscrição Estadual do remetente Inválida :: 123           "},
        Refusal{"e_code", &Registro88E, re(4, "9999"),
                "-3   Código do Produto ou Serviço da tabela SEFAZ inválido :: 9999          "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace esc::testing

/*
 * Checks the 88A builder (Registro88A_PR) and 88T. Valid lists must build exact 126-character
 * lines, blank plates and plate states are allowed, and refusal cases pin one message and the
 * order of checks. Both lines hold three plate pairs of a 7-character plate and a 2-character
 * state, and a pair left empty becomes nine blanks.
 */
#include <gtest/gtest.h>

#include "state88_second_cases.hpp"

namespace esc::testing {
namespace {

using layouts::Registro88A_PR;
using layouts::Registro88T;

std::vector<std::string> r88a() {
  // The refusal cases show argument 5 as the carrier's CNPJ, 7 as the sender's state, 8 as the
  // means of transport, 9 to 14 as the three plate pairs and 16 as the exit date.
  return {"01", "1", "123", "0", "11222333000181", "TRANSPORTES SERRA LTDA", "SP", "1", "ABC1234", "SP",
          "", "", "", "", "OBS", "15012013"};
}
std::vector<std::string> r88t() {
  // Argument 3 is the sender's state, 9 the place of exit, 10 the carrier's state, 11 the sender's
  // registration and 13 to 18 the plate pairs.
  return {"11222333000181", "15012013", "SP", "01", "1", "123", "P", "1", "11222333000181", "SP",
          "110.042.490.114", "1", "ABC1234", "SP", "", "", "", ""};
}

const std::string kNoPlate = spaces(7 + 2);

TEST_F(RecordTest, TransportLinesAreBuiltWhole) {
  Built a = run(Registro88A_PR, r88a());
  ASSERT_TRUE(a.accepted) << a.text;
  // 3 + 2 + 3 + 6 + 10 + 14 + 34 + 2 + 1 + 7 + 2 + 9 + 9 + 16 + 8 = 126; the date comes last
  // although it is written in DDMMYYYY.
  EXPECT_EQ(a.text, "88A" + std::string("01") + "1  " + "000123" + zeros(10) + "11222333000181" +
                        "TRANSPORTES SERRA LTDA" + spaces(12) + "SP" + "1" + "ABC1234" + "SP" +
                        kNoPlate + kNoPlate + "OBS" + spaces(13) + "20130115");
  EXPECT_EQ(a.text.size(), 126u);

  Built t = run(Registro88T, r88t());
  ASSERT_TRUE(t.accepted) << t.text;
  // The registration is written without its dots, left-aligned in 14, and 28 blanks close the line
  // at 126.
  EXPECT_EQ(t.text, "88T" + std::string("11222333000181") + "20130115" + "SP" + "01" + "1  " + "000123" +
                        "P" + "1" + "11222333000181" + "SP" + "110042490114  " + "1" + "ABC1234" + "SP" +
                        kNoPlate + kNoPlate + spaces(28));
  EXPECT_EQ(t.text.size(), 126u);
  EXPECT_EQ(s.count(Counter::R88), 2);
}

// A blank plate state passes with or without its plate; a filled one must be a state.
TEST_F(RecordTest, PlateStatesMayBeBlank) {
  // Blanks six arguments from `first`, which covers all three plates with their states.
  auto no_plates = [](std::vector<std::string> args, std::size_t first) {
    for (std::size_t n = first; n < first + 6; ++n) args = with(args, n, "");
    return args;
  };
  Built a = run(Registro88A_PR, no_plates(r88a(), 9));
  ASSERT_TRUE(a.accepted) << a.text;
  // In 88A the plate pairs start at column 75 (3 + 2 + 3 + 6 + 10 + 14 + 34 + 2 + 1) and take 27
  // characters; in 88T they start at 71.
  EXPECT_EQ(a.text.substr(75, 27), spaces(27));
  Built t = run(Registro88T, no_plates(r88t(), 13));
  ASSERT_TRUE(t.accepted) << t.text;
  EXPECT_EQ(t.text.substr(71, 27), spaces(27));
  // A second plate with a blank state passes, and so does a lowercase state for plate 3.
  EXPECT_TRUE(run(Registro88T, with(r88t(), 15, "ABC1234")).accepted);
  EXPECT_TRUE(run(Registro88A_PR, with(with(r88a(), 13, "XYZ9876"), 14, "pr")).accepted);
}

// The carrier of 88A is a text field: a CPF stays left-aligned.
TEST_F(RecordTest, CarrierCpfIsWrittenLeftAligned) {
  Built a = run(Registro88A_PR, with(r88a(), 5, "11144477735"));
  ASSERT_TRUE(a.accepted) << a.text;
  // Column 24 is the carrier field; the 11-digit CPF is neither zero-filled nor cleaned, only
  // padded with blanks.
  EXPECT_EQ(a.text.substr(24, 14), "11144477735   ");
}

TEST_F(RecordTest, SenderRegistrationIsTestedInTheCarriersState) {
  // The registration is tested against argument 10, not argument 3: ISENTO passes with carrier
  // state RJ, and the SP registration passes with sender RJ while the carrier is SP.
  EXPECT_TRUE(run(Registro88T, with(with(r88t(), 11, "ISENTO"), 10, "RJ")).accepted);
  EXPECT_TRUE(run(Registro88T, with(with(r88t(), 3, "RJ"), 10, "SP")).accepted);
}

class TransportRefusal : public RefusedLine {};
TEST_P(TransportRefusal, AnswersOneMessage) { expect_refused(); }

auto ra = [](std::size_t n, std::string v) { return with(r88a(), n, std::move(v)); };
auto rt = [](std::size_t n, std::string v) { return with(r88t(), n, std::move(v)); };

// In 88A the carrier's CNPJ is checked before the date, the sender's state before the plate
// states, and the model before the means; a plate state is checked even with no plate ("S" is
// echoed as "S "). In 88T the freight mode beats the date, a bad carrier state gives -11 before
// the registration is tried, and the model "5" is echoed as "05".
INSTANTIATE_TEST_SUITE_P(
    Each, TransportRefusal,
    ::testing::Values(
        Refusal{"a_carrier_before_date", &Registro88A_PR, with(ra(5, "11222333000180"), 16, ""),
                "-1   CNPJ ou CPF do Transportador Inválido :: 11222333000180"},
        // Punctuation is kept and the fourteen characters no longer hold the number.
        Refusal{"a_carrier_punctuated", &Registro88A_PR, ra(5, "11.222.333/0001-81"),
                "-1   CNPJ ou CPF do Transportador Inválido :: 11.222.333/000"},
        Refusal{"a_date", &Registro88A_PR, ra(16, "29022013"), "-2   Data de Saída Inválida (AAAAMMDD) :: 20130229"},
        Refusal{"a_uf_before_plates", &Registro88A_PR, with(ra(7, "PX"), 10, "XX"),
                "-3   Unidade da Federação do Remetente Inválida :: PX"},
        Refusal{"a_plate_1", &Registro88A_PR, ra(10, "XX"),
                "-4   Unidade da Federação correspondente à placa 1 Inválida :: XX"},
        Refusal{"a_plate_2_without_plate", &Registro88A_PR, ra(12, "S"),
                "-5   Unidade da Federação correspondente à placa 2 Inválida :: S "},
        Refusal{"a_plate_3", &Registro88A_PR, with(ra(13, "DEF5678"), 14, "BR"),
                "-6   Unidade da Federação correspondente à placa 3 Inválida :: BR"},
        Refusal{"a_model_before_means", &Registro88A_PR, with(ra(1, "05"), 8, "9"),
                "-8   Código do modelo do documento fiscal Inválido :: 05"},
        Refusal{"a_means", &Registro88A_PR, ra(8, ""), "-9   Meio de Transporte Inválido :: 0"},
        Refusal{"t_sender", &Registro88T, rt(1, "1"), "-1   CNPJ ou CPF Inválido :: 00000000000001"},
        Refusal{"t_place_of_exit", &Registro88T, rt(9, "11222333000199"),
                "-2   CNPJ ou CPF do Local de Saída Inválido :: 11222333000199"},
        Refusal{"t_freight_before_date", &Registro88T, with(rt(8, "3"), 2, "32012013"),
                "-3   Modalidade do Frete (CIF/FOB) Inválida :: 3"},
        Refusal{"t_date", &Registro88T, rt(2, "32012013"), "-5   Data de Emissão Inválida (AAAAMMDD) :: 20130132"},
        Refusal{"t_sender_uf", &Registro88T, rt(3, "XX"), "-7   Unidade da Federação do Remetente Inválida :: XX"},
        Refusal{"t_plate_1", &Registro88T, rt(14, "XX"),
                "-8   Unidade da Federação correspondente à placa 1 Inválida :: XX"},
        Refusal{"t_plate_2_without_plate", &Registro88T, rt(16, "XX"),
                "-9   Unidade da Federação correspondente à placa 2 Inválida :: XX"},
        Refusal{"t_plate_3", &Registro88T, rt(18, "00"),
                "-10  Unidade da Federação correspondente à placa 3 Inválida :: 00"},
        Refusal{"t_carrier_uf_before_ie", &Registro88T, rt(10, "XX"),
                "-11  Unidade da Federação do Transportador inválida :: XX"},
        Refusal{"t_ie_in_carrier_state", &Registro88T, rt(10, "RJ"),
                "-12  Inscrição Estadual do remetente Inválida :: 110042490114  "},
        Refusal{"t_model", &Registro88T, rt(4, "5"), "-13  Código do modelo do documento fiscal Inválido :: 05"},
        Refusal{"t_modal", &Registro88T, rt(12, "8"), "-15  Modal de Transporte Inválida :: 8"},
        Refusal{"t_issuer", &Registro88T, rt(7, "X"), "-16  Emitente Inválido :: X"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace esc::testing

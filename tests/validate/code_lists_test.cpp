/*
 * Checks the fixed-code validators. Rows() pairs each list name with its Verifica_ function and
 * hand-picked samples it must accept or refuse. One test runs those samples, and another requires
 * the row names to equal the CodeLists() names as sets. A third requires each validator to agree
 * with Accepts on its CodeList over every string of up to two bytes, plus near misses of each
 * listed item. Verifica_CST and whole-item matching have their own tests.
 */
#include "validate/code_lists.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace esc {
namespace {

// name must equal a CodeList name, because the tests find the list by it.
struct Row {
  std::string_view name;
  // Any validator listed here must take a std::string_view and return bool.
  bool (*validator)(std::string_view);
  std::vector<std::string_view> accepted;
  std::vector<std::string_view> refused;
};

const std::vector<Row>& Rows() {
  // Built on the first call and shared by all tests. The samples pin edges: Convenio takes a
  // leading blank, a sign and a leading zero, but refuses a trailing blank and 4294967298 (2^32 +
  // 2). Codigo_Sefaz takes surrounding blanks, tabs and line ends, but not an inner blank.
  // Situacao, Natureza_Exportacao and Antecipacao take text after a valid first code. Pais has no
  // refused sample.
  static const std::vector<Row> rows = {
      {"Convenio", Verifica_Convenio, {"1", "2", "3", " 2", "+3", "03"},
       {"0", "4", "2 ", "-1", "", "  ", "a", "1.0", "4294967298"}},
      {"Conhecimento", Verifica_Conhecimento,
       {"01", "02", "03", "04", "06", "07", "08", "09", "10", "11", "12", "13", "14", "16",
        "17", "18", "19", "20", "91", "92", "93", "99", "9", "1"},
       {" 9", "9 ", "05", "15", "21", "00", "001", "0", "", " "}},
      {"Relacionamento", Verifica_Relacionamento, {"0", "1", "2", "-0"}, {"3", "-1", "", "x"}},
      {"Operacao", Verifica_Operacao, {"1", "2", "3"}, {"0", "4", ""}},
      {"Finalidade", Verifica_Finalidade, {"1", "2", "3", "5", "6"}, {"0", "4", "7", ""}},
      {"Modelo", Verifica_Modelo,
       {"24", "14", "15", "16", "13", "10", "11", "09", "08", "17", "25", "01", "06", "03",
        "21", "04", "22", "07", "02", "20", "18", "2B", "2C", "2D", "26", "27", "33", "55",
        "57", "59", "60", "65"},
       {"1", "99", "2b", "02 ", " 02", "05", "", "  "}},
      {"Pais", Verifica_Pais, {"", " ", "1058", "BRASIL"}, {}},
      {"Tipo_Operacao", Verifica_Tipo_Operacao, {"0", "1", "2", "3"}, {"4", "-1", ""}},
      {"Situacao", Verifica_Situacao, {"2", "4", "E", "N", "S", "X", "N anything"},
       {" N", "n", "1", "3", ""}},
      {"Natureza_Exportacao", Verifica_Natureza_Exportacao, {"1", "2", "3", "4", "1x"},
       {"0", "5", "", " 1"}},
      {"Emitente", Verifica_Emitente, {"P", "T"}, {"p", " P", "X", ""}},
      {"CIF_FOB", Verifica_CIF_FOB, {"0", "1", "2"}, {"3", ""}},
      {"NumeroItem", Verifica_NumeroItem, {"1", "999", "050"},
       {"0", "1000", "1a", "", "4294967297"}},
      {"Posse", Verifica_Posse, {"1", "2", "3"}, {"0", "4", ""}},
      {"Tipo_Receita", Verifica_Tipo_Receita, {"1", "2"}, {"0", "3", ""}},
      {"Tipo_Informacao", Verifica_Tipo_Informacao, {"A", "B", "C"}, {"D", "a", ""}},
      {"Antecipacao", Verifica_Antecipacao, {" ", "1", "2", "3", "4", "5", " x"},
       {"0", "6", ""}},
      {"Incentivo", Verifica_Incentivo, {"N", "S"}, {"n", "X", ""}},
      {"Motivo_Intervencao", Verifica_Motivo_Intervencao,
       {"1", "2", "3", "4", "5", "6", "7", "8"}, {"0", "9", ""}},
      {"Equipamento", Verifica_Equipamento, {"1", "2", "3"}, {"0", "4", ""}},
      {"Beneficio", Verifica_Beneficio, {"0", "1", "2"}, {"3", ""}},
      {"ME_EPP", Verifica_ME_EPP, {"0", "1", "2"}, {"3", "-1", ""}},
      {"Ressarcimento", Verifica_Ressarcimento, {"0", "1"}, {"2", ""}},
      {"Codigo_Sefaz", Verifica_Codigo_Sefaz,
       {"0000", "1001", "1002", "2107", "2113", "2115", "3001", "2201", "2202", "2203",
        "2212", "2213", "2214", "2217", "2306", "2408", "2410", "2412", "2413", "2414",
        "2415", "2416", "2417", "2418", "2423", "2504", "2506", "2507", "2508", "8888",
        " 2107", "2107  ", "\t2107\r\n"},
       {"", "    ", "2108", "21 07", "0"}},
      {"Modal_Transporte", Verifica_Modal_Transporte, {"1", "2", "3", "4", "5", "6", "7"},
       {"0", "8", ""}},
      {"Comando_Geracao", Verifica_Comando_Geracao, {"RFD", "APL", "ALT"},
       {"", "rfd", "RFD ", "RF"}},
      {"Desconto", Verifica_Desconto, {"N", "S"}, {"n", ""}},
      {"Tipo_Desconto", Verifica_Tipo_Desconto, {"P", "V"}, {"p", "X", ""}},
      {"Tipo_Acrescimo", Verifica_Tipo_Acrescimo, {"P", "V"}, {"v", "X", ""}},
      {"Indicador_Cancelamento", Verifica_Indicador_Cancelamento, {"N", "S"}, {"s", "X", ""}},
      {"Regra_de_Calculo", Verifica_Regra_de_Calculo, {"A", "T"}, {"a", "X", ""}},
      {"Denominacao", Verifica_Denominacao,
       {"MF", "RZ", "LX", "CM", "RV", "CC", "CN", "NC", "RG"}, {"", "mf", "MF ", "M"}},
      {"Indicador_Estorno", Verifica_Indicador_Estorno, {"N", "P", "S"}, {"X", "n", ""}},
      {"Versao_Cod_EAN", Verifica_Versao_Cod_EAN, {"08", "12", "13", "14", "8"},
       {"", " 8", "9", "1", "008"}},
  };
  return rows;
}

// EXPECT, not ASSERT, so every wrong sample of every row is reported in one run.
TEST(CodeLists, EachValidatorAcceptsItsCodesOnly) {
  for (const Row& row : Rows()) {
    for (std::string_view v : row.accepted)
      EXPECT_TRUE(row.validator(v)) << "Verifica_" << row.name << " refuses \"" << v << "\"";
    for (std::string_view v : row.refused)
      EXPECT_FALSE(row.validator(v)) << "Verifica_" << row.name << " accepts \"" << v << "\"";
  }
}

TEST(CodeLists, EveryListIsTested) {
  std::set<std::string_view> tested, listed;
  // Sets ignore order and duplicates, so the test fails only when a row has no list of that name
  // or a list has no row.
  for (const Row& row : Rows()) tested.insert(row.name);
  for (const CodeList& list : CodeLists()) listed.insert(list.name);
  EXPECT_EQ(tested, listed);
}

// Each validator answers as Accepts does for its list row, which it may answer from
// tables made of the row: every code, every value of up to two bytes, and near misses.
TEST(CodeLists, EachValidatorAnswersAsItsRow) {
  // The empty string, all 256 one-byte strings and all 65536 two-byte strings make 65793 values;
  // bytes above 127 come in through the char cast.
  std::vector<std::string> values = {""};
  for (int a = 0; a < 256; ++a) {
    values.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) values.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (const Row& row : Rows()) {
    const CodeList* list = nullptr;
    for (const CodeList& l : CodeLists())
      if (l.name == row.name) list = &l;
    // Stops the test before list is dereferenced when no CodeList carries the row's name.
    ASSERT_NE(list, nullptr) << row.name;
    std::vector<std::string> near = values;
    // values holds the list's items separated by commas, read here one item at a time.
    std::string_view items = list->values;
    while (!items.empty()) {
      const std::string item(items.substr(0, items.find(',')));
      // The min keeps the last item, which has no comma after it, from removing past the end. For
      // "01,02" the first pass takes "01" and drops 3 characters; the second takes "02" and drops
      // min(2, 3) = 2, leaving the view empty.
      items.remove_prefix(std::min(items.size(), item.size() + 1));
      // Near misses of an item; for "55" they are " 55", "55 ", "055", "550", "5" twice and
      // "5555".
      for (const std::string& v : {item, " " + item, item + " ", "0" + item, item + "0",
                                   item.substr(1), item.substr(0, item.size() - 1), item + item})
        near.push_back(v);
    }
    // ASSERT stops at the first disagreement, so a wrong validator yields one message rather than
    // thousands.
    for (const std::string& v : near)
      ASSERT_EQ(row.validator(v), Accepts(*list, v)) << "Verifica_" << row.name << " on \"" << v << "\"";
  }
}

// Unlike Codigo_Sefaz, CST codes tolerate no blank, padding or extra digit.
TEST(CodeLists, Cst) {
  for (std::string_view v : {"000", "041", "790", "010", "251", "690", "101", "102", "103",
                             "201", "202", "203", "300", "400", "500", "900"})
    EXPECT_TRUE(Verifica_CST(v)) << v;
  for (std::string_view v : {"800", "011", "042", "890", "101 ", "0101", "0000", " 00",
                             "000 ", "00", "0", "", "   ", "104", "A00"})
    EXPECT_FALSE(Verifica_CST(v)) << v;
}

// The listed codes are compared whole: no part, join or longer run of them is one.
TEST(CodeLists, AnItemIsMatchedWhole) {
  using namespace std::string_view_literals;
  // The sv literals keep the NUL in "55\0" as part of the value; a plain string literal would end
  // before it.
  for (std::string_view v : {"5"sv, "555"sv, "55,57"sv, ",55"sv, "55,"sv, "5555555555"sv, "55\0"sv, "2B2C"sv})
    EXPECT_FALSE(Verifica_Modelo(v)) << v;
  // Blanks around a Codigo_Sefaz code are ignored, but two codes, a cut code or an extra digit do
  // not count as one code.
  EXPECT_TRUE(Verifica_Codigo_Sefaz(" 1001 "));
  for (std::string_view v : {"1001,1002", "100", "10011", "8888 8"})
    EXPECT_FALSE(Verifica_Codigo_Sefaz(v)) << v;
  // Comando_Geracao is matched exactly: case and trailing blanks count.
  EXPECT_TRUE(Verifica_Comando_Geracao("RFD"));
  for (std::string_view v : {"RF", "RFDAPL", "rfd", "RFD "}) EXPECT_FALSE(Verifica_Comando_Geracao(v)) << v;
}

}  // namespace
}  // namespace esc

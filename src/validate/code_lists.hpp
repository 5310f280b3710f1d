// Closed code lists and small ranges of single record fields. Each list is one row of a
// table read by the function of its form; Verifica_<name> is that row as a plain
// validator, so that a record can name it by pointer.
#pragma once

#include <span>
#include <string_view>

namespace esc {

enum class ListForm {
  Integer,       // the whole value reads as a 32-bit integer listed in `values` ("1-3,5")
  FirstChar,     // the first character is one of the characters of `values`
  Exact,         // the whole value, untrimmed, is one of the comma-separated `values`
  ExactPadded,   // as Exact, after a "0" is put in front of a one-character value
  ExactTrimmed,  // as Exact, on the value trimmed of blanks
  Any,           // every value, the empty one included
};

// Yes: a value that is empty after trimming blanks is refused before its form is tried.
enum class EmptyTest : bool { No, Yes };

struct CodeList {
  std::string_view name;
  EmptyTest empty_test;
  ListForm form;
  std::string_view values;
};

// name, empty test, form, accepted values (searched in this order)
#define ESC_CODE_LISTS(X)                                                                   \
  X(Convenio,                  Yes, Integer,      "1-3")                                    \
  X(Conhecimento,              Yes, ExactPadded,  "01,02,03,04,06,07,08,09,10,11,12,13,14," \
                                                  "16,17,18,19,20,91,92,93,99")             \
  X(Relacionamento,            Yes, Integer,      "0-2")                                    \
  X(Operacao,                  Yes, Integer,      "1-3")                                    \
  X(Finalidade,                Yes, Integer,      "1,2,3,5,6")                              \
  X(Modelo,                    Yes, Exact,        "24,14,15,16,13,10,11,09,08,17,25,01,06," \
                                                  "03,21,04,22,07,02,20,18,2B,2C,2D,26,27," \
                                                  "33,55,57,59,60,65")                      \
  X(Pais,                      No,  Any,          "")                                       \
  X(Tipo_Operacao,             Yes, Integer,      "0-3")                                    \
  X(Situacao,                  Yes, FirstChar,    "24ENSX")                                 \
  X(Natureza_Exportacao,       Yes, FirstChar,    "1234")                                   \
  X(Emitente,                  Yes, FirstChar,    "PT")                                     \
  X(CIF_FOB,                   Yes, FirstChar,    "012")                                    \
  X(NumeroItem,                Yes, Integer,      "1-999")                                  \
  X(Posse,                     Yes, Integer,      "1-3")                                    \
  X(Tipo_Receita,              Yes, Integer,      "1-2")                                    \
  X(Tipo_Informacao,           Yes, FirstChar,    "ABC")                                    \
  X(Antecipacao,               No,  FirstChar,    " 12345")                                 \
  X(Incentivo,                 No,  FirstChar,    "NS")                                     \
  X(Motivo_Intervencao,        No,  FirstChar,    "12345678")                               \
  X(Equipamento,               Yes, Integer,      "1-3")                                    \
  X(Beneficio,                 Yes, Integer,      "0-2")                                    \
  X(ME_EPP,                    Yes, Integer,      "0-2")                                    \
  X(Ressarcimento,             Yes, Integer,      "0-1")                                    \
  X(Codigo_Sefaz,              Yes, ExactTrimmed, "0000,1001,1002,2107,2113,2115,3001,2201," \
                                                  "2202,2203,2212,2213,2214,2217,2306,2408," \
                                                  "2410,2412,2413,2414,2415,2416,2417,2418," \
                                                  "2423,2504,2506,2507,2508,8888")          \
  X(Modal_Transporte,          Yes, Integer,      "1-7")                                    \
  X(Comando_Geracao,           No,  Exact,        "RFD,APL,ALT")                            \
  X(Desconto,                  No,  FirstChar,    "NS")                                     \
  X(Tipo_Desconto,             No,  FirstChar,    "PV")                                     \
  X(Tipo_Acrescimo,            No,  FirstChar,    "PV")                                     \
  X(Indicador_Cancelamento,    No,  FirstChar,    "NS")                                     \
  X(Regra_de_Calculo,          No,  FirstChar,    "AT")                                     \
  X(Denominacao,               No,  Exact,        "MF,RZ,LX,CM,RV,CC,CN,NC,RG")             \
  X(Indicador_Estorno,         No,  FirstChar,    "NPS")                                    \
  X(Versao_Cod_EAN,            Yes, ExactPadded,  "08,12,13,14")

#define ESC_DECLARE_CODE_LIST_VALIDATOR(name, ...) bool Verifica_##name(std::string_view value);
ESC_CODE_LISTS(ESC_DECLARE_CODE_LIST_VALIDATOR)
#undef ESC_DECLARE_CODE_LIST_VALIDATOR

// Whether `list` accepts `value`. The first-character forms refuse an empty value.
bool Accepts(const CodeList& list, std::string_view value);

// Every list of the table, in its order.
std::span<const CodeList> CodeLists();

// Tax situation code: an origin 0-7 and a two-digit situation, or a three-digit code of
// the simplified regime. Values of any other length are refused.
bool Verifica_CST(std::string_view cst);

}  // namespace esc

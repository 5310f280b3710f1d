/*
 * Holds the table of automatic repairs, the table of advice for findings a person must settle, and
 * the lookups over both. Each Fix joins an id to the rule of its finding, a text of what it
 * changes, a text of what must hold first, and a Plant entry naming a kind of change to a line of
 * a record type. Ids are proved unique at compile time, and fix() finds one by id and aborts on
 * any other. decision() answers a rule and field name from the first matching row of kDecisions.
 * fact() reduces a field's raw columns to their content by the field's form.
 */
#include <algorithm>
#include <cstdlib>

#include "repair/repair.hpp"

namespace esc {

namespace {

// The two texts shared by the five record-90 fixes: what is written, and what must hold before it
// is: one accepted record 10, one record 11 and every line recognized as a record.
constexpr std::string_view kTotals = "o registro 90, refeito das linhas do arquivo corrigido, no arranjo do Escriturador";
constexpr std::string_view kTotalsSafe =
    "um registro 10 aceito e um registro 11, cada um uma vez, e toda linha reconhecida como um registro: as contagens "
    "vêm das linhas, CNPJ e inscrição estadual do registro 10";
// The item of record 54 whose CST is planted: an expense item (991), as its prefix.
constexpr std::string_view kFreightItem = "5407351962000134011  0045211101   991";

// Ids must be distinct, but rules may repeat: LINHA-EM-BRANCO, LINHA-LONGA and LINHA-CURTA all
// report under LINHA. A trailing true, as in 90-ARRANJO, goes with a text that begins
// "(--estrito)". CST-ITEM-DESPESA, CONVENIO and PERIODO-FIM add false and the name of the field
// their Plant entry writes.
constexpr Fix kFixes[] = {
    {"90-TOTAL", "R90-TOTAL", kTotals, kTotalsSafe, {Plant::Columns, "90", "", "5000000009", 31}},
    {"90-99", "R90-99", kTotals, kTotalsSafe, {Plant::Columns, "90", "", "9900000099", 111}},
    {"90-LINHAS", "R90-LINHAS", kTotals, kTotalsSafe, {Plant::Columns, "90", "", "2", 126}},
    {"90-10", "R90-10", kTotals, kTotalsSafe, {Plant::Columns, "90", "", "48391726000130", 3}},
    {"90-FIM", "R90-FIM", kTotals, kTotalsSafe, {Plant::Remove, "90"}},
    {"LINHA-EM-BRANCO", "LINHA", "a linha em branco (vazia ou só de espaços), tirada",
     "a linha não tem nenhum caractere além de espaços", {Plant::BlankLineAfter, "50"}},
    {"FIM-DE-LINHA", "CRLF", "o fim de cada linha, escrito CR LF, o da última também",
     "só o fim de linha muda; o texto das linhas fica", {Plant::LfEnds}},
    {"LINHA-LONGA", "LINHA", "os espaços depois do tamanho do registro, tirados",
     "tudo o que passa do tamanho do registro é espaço", {Plant::Append, "60A", "", "   "}},
    {"LINHA-CURTA", "LINHA", "as colunas que faltam no fim da linha, completadas com espaços",
     "toda coluna que falta é de um campo em branco do leiaute ou do fim de um campo de texto",
     {Plant::CutEnd, "60A", "", "     "}},
    {"TEXTO-A-ESQUERDA", "FORMA", "o texto do campo alfanumérico levado à esquerda, os espaços à direita",
     "os mesmos caracteres, na mesma ordem", {Plant::Field, "75", "Descrição", "  AZEITE DE OLIVA EXTRA VIRGEM VIDRO 500 ML"}},
    {"NUMERO-A-DIREITA", "FORMA",
     "o código, contagem ou número escrito com espaços, alinhado à direita e completado com zeros",
     "campo numérico que não é valor (sem casas decimais) e só algarismos entre os espaços; um valor nunca (\"17  \" "
     "pode ser 17,00 ou 0,17)",
     {Plant::Field, "50", "Número", "4521  "}},
    {"BRANCOS", "FORMA", "o campo em branco do leiaute escrito com zeros, posto em branco",
     "o campo só tem zeros e espaços e não leva nenhum dado", {Plant::Field, "60A", "Brancos", "000000"}},
    {"CST-ITEM-DESPESA", "R54-ITEM", "a situação tributária dos itens 991 a 999 do registro 54, posta em branco",
     "o item é 991, 992, 993 ou 999 (frete, seguro, PIS/COFINS, outras despesas), que não levam situação tributária",
     {Plant::Field, kFreightItem, "CST", "000"}, false, "CST"},
    {"ORDEM", "ORDEM", "as linhas, postas na ordem crescente dos tipos sem mudar a ordem dentro de um tipo",
     "toda linha reconhecida como um registro e um só registro 10; cada 60M fica com os seus 60A, 60D e 60I",
     {Plant::MoveToEnd, "53"}},
    {"ORDEM-10-11", "ORDEM-10-11", "os registros 10 e 11, levados à primeira e à segunda linha",
     "um só registro 10 e no máximo um registro 11, e toda linha reconhecida como um registro", {Plant::MoveToEnd, "11"}},
    {"CONVENIO", "R10-CONVENIO", "o código de convênio 1 ou 2 do registro 10 de um período a partir de 2004, escrito 3",
     "toda linha do arquivo tem o tamanho do seu registro no leiaute do Convênio ICMS 76/03, que é o do código 3",
     {Plant::Field, "10", "Código de Convênio", "2"}, false, "Código de Convênio"},
    {"PERIODO-FIM", "R10-PERIODO", "a data final do registro 10, escrita como o último dia do mês",
     "a data inicial é o dia 01 e a final é de um dia antes do último do mesmo mês e ano: o arquivo é desse mês",
     {Plant::Field, "10", "Data Final", "20130130"}, false, "Data Final"},
    {"90-ARRANJO", "ESCRITA", "(--estrito) o registro 90 num outro arranjo aceito, escrito no do Escriturador",
     "as contagens são as mesmas; só a ordem e a distribuição das linhas mudam",
     {Plant::Columns, "90", "", "51000000015000000003", 31}, true},
};

// Compares every pair of ids, 153 comparisons for the 18 fixes; it is constexpr and evaluated by
// the static_assert below.
constexpr bool ids_unique() {
  for (std::size_t i = 0; i < std::size(kFixes); ++i)
    for (std::size_t k = i + 1; k < std::size(kFixes); ++k)
      if (kFixes[i].id == kFixes[k].id) return false;
  return true;
}
// A repeated id fails the build, so the first match fix() finds is the only one.
static_assert(ids_unique());

// What a person decides, by the rule of the finding and, for the field checks, by the
// start of the field's name; the first row that matches answers.
struct Decision {
  // Matched with starts_with against the finding's rule, so "R60-" answers every R60 rule that the
  // "R60-VENDA" row above it did not, and the empty rule of the last row answers any.
  std::string_view rule;
  std::string_view field;  // start of the field's name; empty: any
  std::string_view text;
};
// Row order decides. Within CAMPO, "CNPJ" comes before "CPF", so a field named "CNPJ ou CPF do
// remetente" gets the CNPJ advice. "Data de Saída" passes CNPJ, CPF and Inscrição and stops at
// Data. The CAMPO row with an empty field takes every other field name. A row placed below a
// shorter prefix of the same rule would never be reached.
constexpr Decision kDecisions[] = {
    {"CAMPO", "CNPJ",
     "confira o CNPJ/CPF no documento e no cadastro do participante; recalcular os dígitos daria o número de outra "
     "empresa ou pessoa"},
    {"CAMPO", "CPF", "confira o CPF no documento e no cadastro; recalcular os dígitos daria o número de outra pessoa"},
    {"CAMPO", "Inscrição",
     "confira a inscrição estadual do participante para a UF (consulta pública do SINTEGRA) e corrija o cadastro"},
    {"CAMPO", "Data",
     "a data é de outro mês ou não existe: o documento é deste arquivo? a entrada foi lançada pela data de emissão?"},
    {"CAMPO", "CFOP", "confira o CFOP da operação no documento (entrada ou saída, dentro ou fora do estado)"},
    {"CAMPO", "Alíquota", "confira a alíquota no documento"},
    {"CAMPO", "", "confira o valor no documento e no sistema que gerou o arquivo"},
    {"R51-50", "", "o registro 51 ou o 50 da nota está errado: confira CNPJ, data, UF, série, número e CFOP nos dois"},
    {"R53-50", "", "o registro 53 ou o 50 da nota está errado: confira CNPJ, data, UF, modelo, série, número e CFOP nos dois"},
    {"R54-50", "", "o item ou o registro 50 da nota está errado: confira CNPJ, modelo, série, número e CFOP nos dois"},
    {"R71-70", "", "falta o registro 70 do conhecimento, ou a chave difere: confira tomador, modelo, série e número"},
    {"R75-PRODUTO", "",
     "falta o registro 75 do produto: descrição, NCM, unidade e alíquotas vêm do cadastro de produtos"},
    {"R75-SOBRA", "", "o registro 75 não descreve produto movimentado: sobra, ou o código do item está diferente?"},
    {"R50-CANCELADA", "", "a nota cancelada tem valores: confirme o cancelamento e zere os valores, ou corrija a situação"},
    {"R50-SITUACAO", "", "os registros 50 da nota têm situações diferentes: qual é a certa?"},
    {"R50-MODELO", "", "notas de modelo 06 e 22 vão só no registro 50: tire os registros 53 e 54 delas ou confira o modelo"},
    {"R54-ITEM", "", "confira o número de ordem do item na nota"},
    {"R60-VENDA", "", "a venda bruta do 60M difere da soma dos 60A do dia: confira a redução Z"},
    {"R60-", "", "confira a redução Z do dia e equipamento"},
    {"R88-UF", "", "o registro é próprio de outro estado: tire-o do arquivo ou confira a UF do registro 10"},
    {"R10-PERIODO", "", "o período não é um mês inteiro e não se sabe qual mês é: gere um arquivo por mês"},
    {"R10-CONVENIO", "", "confira o código de convênio e o leiaute em que o arquivo foi escrito"},
    {"R10-CNPJ", "", "o registro 10 dá o CNPJ do declarante"},
    {"R90-", "",
     "o registro 90 só é refeito com um registro 10 aceito, um registro 11 e toda linha reconhecida: resolva antes "
     "essas linhas"},
    {"ORDEM", "", "a ordem só é refeita com toda linha reconhecida como um registro e um só registro 10"},
    {"LINHA", "",
     "a linha não tem o tamanho do registro e não se sabe que campo sobra ou falta: confira-a campo a campo "
     "(escriturador ler)"},
    {"FORMA", "",
     "o campo está fora da sua forma e pô-lo na forma mudaria um valor (um valor sem vírgula, um campo em branco): "
     "decida o valor"},
    {"TEXTO", "", "a linha tem caracteres que não são texto: confira-a no sistema que a escreveu"},
    {"TIPO", "", "nenhum registro começa assim: tire a linha ou corrija o tipo"},
    {"ESCRITA", "", "o campo é aceito como está; o Escriturador o escreveria de outro modo, mudando o seu conteúdo"},
    {"", "", "confira no sistema que gerou o arquivo"},
};

}  // namespace

// A view over the static table, in the order written.
std::span<const Fix> all_fixes() { return kFixes; }

// Linear search by exact id; uniqueness leaves at most one entry to match.
const Fix& fix(std::string_view id) {
  for (const Fix& f : kFixes)
    if (f.id == id) return f;
  std::abort();  // a programming error: every id used is in the table
}

// Reduces the raw columns in have to the content of field f, choosing by f's form.
std::string fact(const Field& f, std::string_view have) {
  // Strips only spaces, first from the end and then from the start: "  AB  " gives "AB", and a run
  // of spaces gives an empty string.
  auto trimmed = [](std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
  };
  switch (f.form) {
    // Fillers and literals carry no datum, so their content is empty whatever the columns hold.
    case Form::Filler:
    case Form::Literal: return {};
    case Form::Date: return std::string(have);
    case Form::Number: {
      // A number field marked layout_text keeps its leading zeros and inner characters; only the
      // outer spaces go.
      if (f.layout_text) return trimmed(have);
      // A field with decimals is kept as written, since "17  " could be read as 17,00 or as 0,17.
      if (f.decimals != 0) return std::string(have);
      std::string digits = trimmed(have);
      // Anything besides digits between the spaces, as in "12 3", returns the columns untouched.
      if (digits.find_first_not_of("0123456789") != std::string::npos) return std::string(have);
      // Drops leading zeros. "  0045 " trims to "0045" and becomes "45". For "000", no other digit
      // is found, min caps npos at 3 and all is erased, so a zero reads as empty.
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
      return digits;
    }
    case Form::Text:
    case Form::TextOrNumber:
    case Form::InscEst: return trimmed(have);
  }
  // Reached only for a form no case names; the columns come back unchanged.
  return std::string(have);
}

// Returns the advice of the first row whose rule and field are prefixes of the arguments.
// ("R60-VENDA", "") gives the Z-reduction sale row, while any other rule starting "R60-" gets the
// general R60 row.
std::string_view decision(std::string_view rule, std::string_view field) {
  for (const Decision& d : kDecisions)
    if (rule.starts_with(d.rule) && field.starts_with(d.field)) return d.text;
  // With the catch-all row last, every search returns inside the loop; the empty view is returned
  // only if that row is absent.
  return {};
}

}  // namespace esc
